# Test programs of host/.
lorvane_tests(lorvane_host test_conio test_graphhl test_pcx test_graphics)
lorvane_tests(lorvane_hostcore test_vectors test_timer test_keyboard test_set1_keys)
if(NOT LORVANE_CORE_ONLY)
  lorvane_test(test_window lorvane_host_sdl lorvane_host_png PkgConfig::SDL2 PNG::PNG)
endif()
