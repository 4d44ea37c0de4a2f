# Test programs of machine/.
