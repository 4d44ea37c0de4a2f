# Test programs of debugger/.
