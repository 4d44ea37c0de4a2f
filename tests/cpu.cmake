# Test programs of cpu/.
lorvane_test(test_z80_step lorvane_cpu)
lorvane_test(test_z80_main lorvane_cpu)
lorvane_test(test_z80_interrupt lorvane_cpu)
lorvane_test(test_z80_cb lorvane_cpu)
lorvane_test(test_z80_ed lorvane_cpu)
lorvane_test(test_z80_index lorvane_cpu)
lorvane_test(test_z80_tstates lorvane_cpu)
lorvane_test(test_z80_peek lorvane_cpu)
