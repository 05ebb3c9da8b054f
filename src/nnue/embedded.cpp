// The built-in network file, taken in whole by the assembler (the build names the file).
#include "nnue/embedded.h"

#ifndef TAVREL_NETWORK_FILE
#error "the build names the built-in network file in TAVREL_NETWORK_FILE"
#endif

__asm__(
    ".section .rodata\n"
    ".balign 64\n"
    ".global tavrel_network_begin\n"
    "tavrel_network_begin:\n"
    ".incbin \"" TAVREL_NETWORK_FILE
    "\"\n"
    ".global tavrel_network_end\n"
    "tavrel_network_end:\n"
    ".previous\n");

extern "C" const unsigned char tavrel_network_begin[];
extern "C" const unsigned char tavrel_network_end[];

const unsigned char* nnue_embedded_data() { return tavrel_network_begin; }
size_t nnue_embedded_size() {
  return static_cast<size_t>(tavrel_network_end - tavrel_network_begin);
}
