# Test programs of debugger/.
lorvane_test(test_commands lorvane_debugger)
