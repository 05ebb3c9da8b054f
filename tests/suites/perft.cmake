# The perft suite is a product check: it runs on the optimised build only.
if(NOT TAVREL_SANITIZE)
  add_test(NAME suite_perft COMMAND ${SUITE} ${ENGINE} "test p" "all test ok 183/183 ")
  set_tests_properties(suite_perft PROPERTIES TIMEOUT 900)
endif()
