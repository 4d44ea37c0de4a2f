# Test programs of machine/ (their fixture resets the run-time too).
lorvane_tests(lorvane_runtime test_memory test_ports test_files test_power_on)
# The core-only build draws no picture.
lorvane_test(test_lcd lorvane_runtime CORE_ONLY_EXCEPT "BuiltPicture.*")
if(NOT LORVANE_CORE_ONLY)
  lorvane_test(test_startup lorvane_startup PNG::PNG)
  # test_lcd checks the picture the build draws, and test_startup runs the
  # program itself; building either test alone must bring those up to date.
  add_dependencies(test_lcd picture)
  add_dependencies(test_startup lorvane)
  lorvane_test(test_picture_keys lorvane_runtime)
  # The key table comes with the picture.
  add_dependencies(test_picture_keys picture)
  # The picture tool refuses a command line it cannot read rather than take an
  # option for a file name and write a picture under it.
  foreach(args "x.pcx;-keys" "x.pcx;-h")
    string(REPLACE ";" "_" case "${args}")
    add_test(NAME mkpicture_usage${case} COMMAND mkpicture ${args}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(mkpicture_usage${case} PROPERTIES
      PASS_REGULAR_EXPRESSION "usage: mkpicture")
  endforeach()
endif()
lorvane_test(test_exact_ports lorvane_runtime)
lorvane_test(test_key_table lorvane_runtime)
target_compile_definitions(test_key_table PRIVATE LORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The README's table of keys is the one keytable prints from the key table.
add_test(NAME keytable_readme COMMAND keytable --check ${CMAKE_SOURCE_DIR}/README.md)
# The link tests' calculator, assembled from the tests' own source.
set(LORVANE_LINK_CALC ${CMAKE_CURRENT_BINARY_DIR}/link_calc.bin)
add_custom_command(
  OUTPUT ${LORVANE_LINK_CALC}
  COMMAND ${Z80ASM} -o ${LORVANE_LINK_CALC} ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/link_calc.asm
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/link_calc.asm
  COMMENT "Assembling the link tests' calculator"
  VERBATIM)
add_custom_target(link_calc DEPENDS ${LORVANE_LINK_CALC})
lorvane_test(test_link lorvane_runtime)
add_dependencies(test_link link_calc)
target_compile_definitions(test_link PRIVATE LORVANE_LINK_CALC="${LORVANE_LINK_CALC}")
lorvane_test(test_typed_keys lorvane_machine)
lorvane_test(test_exact_programs lorvane_runtime)
