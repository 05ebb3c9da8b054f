// The bytes of the built-in network, assembled into the binary.
#pragma once

#include <cstddef>

const unsigned char* nnue_embedded_data();
size_t nnue_embedded_size();
