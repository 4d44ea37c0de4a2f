# Test programs of debugger/.
lorvane_test(test_commands lorvane_debugger)
lorvane_test(test_xdebug lorvane_debugger)
lorvane_test(test_dgets lorvane_debugger)
lorvane_test(test_monitor lorvane_debugger)
