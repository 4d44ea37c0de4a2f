# Test programs of machine/.
lorvane_test(test_memory lorvane_machine)
lorvane_test(test_ports lorvane_machine)
lorvane_test(test_lcd lorvane_machine)
lorvane_test(test_files lorvane_machine)
lorvane_test(test_runloop lorvane_machine)
lorvane_test(test_startup lorvane_startup PNG::PNG)
