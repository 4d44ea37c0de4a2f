# Test programs of runtime/.
lorvane_test(test_runloop lorvane_runtime)
lorvane_test(test_pacer lorvane_startup)
lorvane_test(test_keyscript lorvane_runtime)
lorvane_test(test_scripted lorvane_startup GIF::GIF PNG::PNG)
add_dependencies(test_scripted lorvane_rom picture)
