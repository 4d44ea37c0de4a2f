# Test programs of debugger/.
lorvane_tests(lorvane_debugger test_commands test_dgets test_monitor test_disasm test_listing test_breakpoints)
# The core-only build has no program for the batch runs.
lorvane_test(test_xdebug lorvane_debugger CORE_ONLY_EXCEPT "XdebugRun.*")
if(NOT LORVANE_CORE_ONLY)
  lorvane_test(test_monitor_run lorvane_startup PNG::PNG)
  # The end-to-end runs start the program from the run folder.
  add_dependencies(test_xdebug lorvane picture)
  add_dependencies(test_monitor_run picture)
endif()
