// The "datagen" command: self-play games written as training records (selfplay/packed.h),
// played by worker processes of this same program, one game stream each.
#pragma once

// The hidden first argument that makes the program a worker.
constexpr const char* DATAGEN_WORKER_ARGUMENT = "--datagen-worker";

// "datagen games N out PATH [nodes N] [threads N] [seed N] [plies N] [book PATH]
// [eval network|hand]" (the words after the command word): plays the games on `threads` worker
// processes, with the network in use or the hand-written evaluation, reports progress as info
// strings, and writes every record, in game order, to PATH. Returns when all is written.
void datagen_command(char** args, int count);

// A worker's whole life (the arguments after DATAGEN_WORKER_ARGUMENT); the process's status.
int datagen_worker_main(int argc, char** argv);
