# Fails the build unless the assembled image has exactly SIZE bytes.
file(SIZE ${IMAGE} actual)
if(NOT actual EQUAL SIZE)
  file(REMOVE ${IMAGE})
  message(FATAL_ERROR "ROM image is ${actual} bytes, expected ${SIZE}")
endif()
