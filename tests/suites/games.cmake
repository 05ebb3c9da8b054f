# Whole games against a peer engine under a clock (2 s + 50 ms a move), refereed by chess.js:
# some with Ponder, some with OwnBook. Any illegal move, crash, hang or loss on time fails.
# The optimised build plays 20 games, the sanitizer build 12, and 4 more with the Strong search
# (both builds); two run at a time, so each test takes two processors' worth of ctest's -j budget.
set(GAMES ${CMAKE_CURRENT_SOURCE_DIR}/games/run.sh)
if(TAVREL_SANITIZE)
  add_test(NAME games_sanitizer COMMAND ${GAMES} ${ENGINE} --games 12 --sanitizer)
  set_tests_properties(games_sanitizer PROPERTIES TIMEOUT 480 PROCESSORS 2)
  add_test(NAME games_strong_sanitizer COMMAND ${GAMES} ${ENGINE} --games 4 --sanitizer
                                               --option Search=Strong)
  set_tests_properties(games_strong_sanitizer PROPERTIES TIMEOUT 300 PROCESSORS 2)
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME games COMMAND ${GAMES} ${ENGINE} --games 20)
  set_tests_properties(games PROPERTIES TIMEOUT 480 PROCESSORS 2)
  # The Strong search, a few games of every Ponder and OwnBook setting.
  add_test(NAME games_strong COMMAND ${GAMES} ${ENGINE} --games 4 --option Search=Strong)
  set_tests_properties(games_strong PROPERTIES TIMEOUT 300 PROCESSORS 2)
endif()
