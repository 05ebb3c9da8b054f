# Whole-engine protocol checks through the command loop.
add_test(NAME suite_uci_identity COMMAND ${SUITE} ${ENGINE} "uci" "uciok")
add_test(NAME suite_uci_book COMMAND ${SUITE} ${ENGINE}
         "setoption name OwnBook value true\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\ngo infinite"
         "bestmove a7a6")
add_test(NAME suite_uci_single_move COMMAND ${SUITE} ${ENGINE}
         "position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1\ngo wtime 60000 btime 60000"
         "bestmove a1b2")
add_test(NAME suite_uci_illegal_position_move COMMAND ${SUITE} ${ENGINE}
         "position startpos moves e2e4 e7e4 g8f6\nd"
         "info string illegal move: e7e4")
# "bench" runs search list 3 (its score belongs to the search; here only that it runs through).
if(NOT TAVREL_SANITIZE)
  add_test(NAME suite_uci_bench COMMAND sh -c "printf 'bench\\nquit\\n' | \"$1\"" sh ${ENGINE})
  set_tests_properties(suite_uci_bench PROPERTIES PASS_REGULAR_EXPRESSION "SEARCH TESTS [0-9]+/20 "
                                                  TIMEOUT 300)
endif()
