# The install into a temporary prefix and the programs run from it, the
# manual page as man renders it, the .deb, and the set-up commands'
# package step.
foreach(part install manual deb)
  add_test(NAME install_${part}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/test_install.sh ${CMAKE_BINARY_DIR} ${part})
endforeach()
add_test(NAME setup_packages COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/test_setup.sh ${CMAKE_SOURCE_DIR})
