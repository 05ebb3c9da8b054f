# Whole games against a peer engine under a clock (2 s + 50 ms a move), refereed by chess.js:
# some with Ponder, some with OwnBook. Any illegal move, crash, hang or loss on time fails.
# The optimised build plays 20 games, the sanitizer build 12; two run at a time, so each test
# takes two processors' worth of ctest's -j budget.
set(GAMES ${CMAKE_CURRENT_SOURCE_DIR}/games/run.sh)
if(TAVREL_SANITIZE)
  add_test(NAME games_sanitizer COMMAND ${GAMES} ${ENGINE} --games 12 --sanitizer)
  set_tests_properties(games_sanitizer PROPERTIES TIMEOUT 480 PROCESSORS 2)
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME games COMMAND ${GAMES} ${ENGINE} --games 20)
  set_tests_properties(games PROPERTIES TIMEOUT 480 PROCESSORS 2)
endif()

# Games at 20,000 nodes a move ("go nodes") against the peer, through the match harness: the
# node limit must end every search, never a stall or a depth-3 answer to an unread limit.
set(ARENA ${CMAKE_CURRENT_SOURCE_DIR}/games/arena.sh)
set(ARENA_NODES --engine1 ${ENGINE} --engine2 /usr/games/glaurung
    --options2 Threads=1,OwnBook=false --nodes 20000 --quiet)
if(TAVREL_SANITIZE)
  add_test(NAME games_nodes_sanitizer COMMAND ${ARENA} ${ARENA_NODES} --games 2 --sanitizer)
  set_tests_properties(games_nodes_sanitizer PROPERTIES TIMEOUT 300)
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME games_nodes COMMAND ${ARENA} ${ARENA_NODES} --games 6)
  set_tests_properties(games_nodes PROPERTIES TIMEOUT 300)
endif()
