/*
 * Defines the single search state and the two flags threads share, both initially false.
 */
#include "search/searchstate.h"

constinit SearchState search_state;

std::atomic<bool> async_is_currently_searching{false};
std::atomic<bool> async_is_stop_command_given{false};
