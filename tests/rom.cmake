# Test programs of rom/.
