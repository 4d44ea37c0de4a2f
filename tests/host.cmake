# Test programs of host/.
lorvane_test(test_conio lorvane_host)
lorvane_test(test_vectors lorvane_hostcore)
lorvane_test(test_timer lorvane_hostcore)
lorvane_test(test_keyboard lorvane_hostcore)
lorvane_test(test_graphhl lorvane_host)
lorvane_test(test_pcx lorvane_host)
lorvane_test(test_graphics lorvane_host)
lorvane_test(test_window lorvane_host_sdl lorvane_host_png PkgConfig::SDL2 PNG::PNG)
