# Test programs of text/.
