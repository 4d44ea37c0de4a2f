# Test programs of host/.
