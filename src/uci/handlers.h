// The command handlers the dispatcher calls: each gets the whole token list of its command,
// the command word first (uci_position: the tokens after it).
#pragma once

#include "engine/engine.h"

// protocol.cpp
void uci_cmd_uci();
void uci_cmd_isready();
void uci_cmd_ucinewgame(Engine& engine);
void uci_cmd_setoption(Engine& engine, char** tokens, int count);
void uci_position(Engine& engine, char** args, int count);

// go.cpp
void uci_cmd_go(Engine& engine, char** tokens, int count);
void uci_cmd_stop(Engine& engine);
void uci_cmd_ponderhit(Engine& engine);

// diagnostics.cpp
void uci_cmd_d(Engine& engine);
void uci_cmd_info(Engine& engine);
void uci_cmd_do(Engine& engine, char** tokens, int count);
void uci_cmd_perft(Engine& engine, char** tokens, int count);
void uci_cmd_test(Engine& engine, char** tokens, int count);
void uci_cmd_bench(Engine& engine, char** tokens, int count);
void uci_cmd_tt(Engine& engine, char** tokens, int count);
void uci_cmd_eval(Engine& engine);
void uci_cmd_moveorder(Engine& engine);
void uci_cmd_pf(Engine& engine, char** tokens, int count);
