# Whole games against a peer engine under a clock (2 s + 50 ms a move), refereed by chess.js:
# some with Ponder, some with OwnBook. Any illegal move, crash, hang or loss on time fails.
# The optimised build plays 20 games, the sanitizer build 12, and 4 more with the Strong search
# (both builds); two run at a time, so each test takes two processors' worth of ctest's -j budget.
# Then Chess960 games, refereed by chessops, from two starts whose castling moves king and rook
# past each other (#959 RKRNNQBB, #250 NRKQBBNR): 4 games on the optimised build, 2 on the
# sanitizer build. Any fault of the engine fails (arena.sh exits 1; 2 when it cannot run).
set(GAMES ${CMAKE_CURRENT_SOURCE_DIR}/games/run.sh)
set(ARENA ${CMAKE_CURRENT_SOURCE_DIR}/games/arena.sh)
set(CHESS960_GAMES --engine1 ${ENGINE} --engine2 /usr/games/glaurung --options2 Threads=1
                   --chess960 --positions 959,250 --tc 2+0.05 --concurrency 2)
if(TAVREL_SANITIZE)
  add_test(NAME games_sanitizer COMMAND ${GAMES} ${ENGINE} --games 12 --sanitizer)
  set_tests_properties(games_sanitizer PROPERTIES TIMEOUT 480 PROCESSORS 2)
  add_test(NAME games_strong_sanitizer COMMAND ${GAMES} ${ENGINE} --games 4 --sanitizer
                                               --option Search=Strong)
  set_tests_properties(games_strong_sanitizer PROPERTIES TIMEOUT 300 PROCESSORS 2)
  add_test(NAME games_chess960_sanitizer COMMAND ${ARENA} ${CHESS960_GAMES} --games 2 --sanitizer)
  set_tests_properties(games_chess960_sanitizer PROPERTIES TIMEOUT 240 PROCESSORS 2)
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME games COMMAND ${GAMES} ${ENGINE} --games 20)
  set_tests_properties(games PROPERTIES TIMEOUT 480 PROCESSORS 2)
  add_test(NAME games_chess960 COMMAND ${ARENA} ${CHESS960_GAMES} --games 4)
  set_tests_properties(games_chess960 PROPERTIES TIMEOUT 240 PROCESSORS 2)
  # The Strong search, a few games of every Ponder and OwnBook setting.
  add_test(NAME games_strong COMMAND ${GAMES} ${ENGINE} --games 4 --option Search=Strong)
  set_tests_properties(games_strong PROPERTIES TIMEOUT 300 PROCESSORS 2)
endif()

# Games at 20,000 nodes a move ("go nodes") against the peer, through the match harness: the
# node limit must end every search, never a stall or a depth-3 answer to an unread limit.
set(ARENA_NODES --engine1 ${ENGINE} --engine2 /usr/games/glaurung
    --options2 Threads=1,OwnBook=false --nodes 20000 --quiet)
if(TAVREL_SANITIZE)
  add_test(NAME games_nodes_sanitizer COMMAND ${ARENA} ${ARENA_NODES} --games 2 --sanitizer)
  set_tests_properties(games_nodes_sanitizer PROPERTIES TIMEOUT 300)
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME games_nodes COMMAND ${ARENA} ${ARENA_NODES} --games 6)
  set_tests_properties(games_nodes PROPERTIES TIMEOUT 300)
endif()
