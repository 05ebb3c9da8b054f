// The command handlers the dispatcher calls: each gets the whole token list of its command,
// the command word first (uci_position: the tokens after it).
#pragma once

// protocol.cpp
void uci_cmd_uci();
void uci_cmd_isready();
void uci_cmd_ucinewgame();
void uci_cmd_setoption(char** tokens, int count);
void uci_position(char** args, int count);

// go.cpp
void uci_cmd_go(char** tokens, int count);
void uci_cmd_stop();
void uci_cmd_ponderhit();

// diagnostics.cpp
void uci_cmd_d();
void uci_cmd_info();
void uci_cmd_do(char** tokens, int count);
void uci_cmd_perft(char** tokens, int count);
void uci_cmd_test(char** tokens, int count);
void uci_cmd_bench(char** tokens, int count);
void uci_cmd_tt(char** tokens, int count);
void uci_cmd_eval();
void uci_cmd_moveorder();
void uci_cmd_pf(char** tokens, int count);
