# Test programs of text/.
lorvane_tests(lorvane_text test_str test_danx)
