# Test programs of runtime/.
lorvane_test(test_runloop lorvane_runtime)
lorvane_test(test_keyscript lorvane_runtime)
if(NOT LORVANE_CORE_ONLY)
  # Paced and scripted runs of the whole program.
  lorvane_test(test_pacer lorvane_startup)
  lorvane_test(test_scripted lorvane_startup GIF::GIF PNG::PNG)
  add_dependencies(test_scripted lorvane_rom picture)
endif()
