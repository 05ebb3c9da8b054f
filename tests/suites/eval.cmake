# The evaluation suite's summary: 20 of its 31 rows fall inside their target bounds.
if(NOT TAVREL_SANITIZE)
  add_test(NAME suite_eval COMMAND ${SUITE} ${ENGINE} "test e" "EVAL TESTS 20/31 (total dist = 2896) ")
endif()
