// What the command handlers share: the engine's name and version, and the check that no search
// runs.
#pragma once

#include "engine/engine.h"

constexpr const char* TAVREL_VERSION = "3.0";
constexpr const char* TAVREL_AUTHOR = "the Tavrel developers";

// Commands that change the position, the options or the table must not run under a search.
// Returns true when no search runs; a search already told to stop is waited for (it ends at
// once); otherwise prints "info string <word> ignored: search running" and returns false.
bool uci_require_idle(Engine& engine, const char* word);
