# Test programs of rom/: whole runs of the emulator on the project's own ROM,
# which need the assembled image and the calculator picture in the run folder.
if(NOT LORVANE_CORE_ONLY)
  lorvane_test(test_rom lorvane_startup PkgConfig::SDL2 PNG::PNG)
  add_dependencies(test_rom lorvane_rom picture)
  lorvane_test(test_rom_link lorvane_startup PkgConfig::SDL2)
  add_dependencies(test_rom_link lorvane_rom picture)
endif()
