# The bench node totals pinned by the newest "Bench: N" and "Bench strong: N" commit lines.
if(NOT TAVREL_SANITIZE)
  add_test(NAME suite_bench_signature
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/bench_signature.sh ${ENGINE} ${CMAKE_SOURCE_DIR})
  set_tests_properties(suite_bench_signature PROPERTIES TIMEOUT 600)
endif()
