# Search list 1 through the command loop: mates, a stalemate defence, under-promotions, en passant
# and castling at the depths the list gives. A product check like the perft suite: optimised
# build only.
if(NOT TAVREL_SANITIZE)
  add_test(NAME suite_search COMMAND ${SUITE} ${ENGINE} "test s 1" "SEARCH TESTS 24/25 ")
  set_tests_properties(suite_search PROPERTIES TIMEOUT 600)
endif()
