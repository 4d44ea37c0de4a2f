# Test programs of host/.
lorvane_test(test_conio lorvane_host)
