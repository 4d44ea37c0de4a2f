# Test programs of text/.
lorvane_test(test_str lorvane_text)
lorvane_test(test_danx lorvane_text)
