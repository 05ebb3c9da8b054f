#include "search/searchstate.h"

constinit SearchState search_state;
