# Test programs of cpu/.
