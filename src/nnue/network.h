// The learned evaluation's weights: a (768 -> 256) x 2 -> 1 perspective network with a
// squared clipped activation, its file format, and the network the engine evaluates with.
//
// File format (little endian), NNUE_FILE_BYTES in all:
//   8 bytes   magic "TVNNUE01"
//   u32       format version (1)
//   u32 x 5   inputs (768), hidden (256), QA (255), QB (256), output scale (400)
//   i16       feature weights [768][256], input-major
//   i16       feature biases [256]
//   i16       output weights [512]: the side to move's half, then the other side's
//   i16       output bias
// Input index, seen from a perspective: (own piece ? 0 : 6) + kind (pawn 0 .. king 5), times 64,
// plus the square (a1 = 0), mirrored top to bottom (square ^ 56) for Black's perspective.
// Score = (sum over both halves of clamp(acc, 0, QA)^2 * w / QA + bias) * SCALE / (QA * QB),
// each product clamp * w kept to 16 bits first, divisions rounding toward zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int NNUE_INPUTS = 768;
constexpr int NNUE_HIDDEN = 256;
constexpr int NNUE_QA = 255;
constexpr int NNUE_QB = 256;
constexpr int NNUE_SCALE = 400;
constexpr uint32_t NNUE_VERSION = 1;
constexpr char NNUE_MAGIC[9] = "TVNNUE01";
constexpr size_t NNUE_HEADER_BYTES = 8 + 6 * 4;
constexpr size_t NNUE_FILE_BYTES =
    NNUE_HEADER_BYTES + 2 * (size_t{NNUE_INPUTS} * NNUE_HIDDEN + NNUE_HIDDEN + 2 * NNUE_HIDDEN + 1);

struct alignas(64) Network {
  int16_t feature_weights[NNUE_INPUTS][NNUE_HIDDEN];
  int16_t feature_bias[NNUE_HIDDEN];
  int16_t output_weights[2 * NNUE_HIDDEN];
  int16_t output_bias;
};

// Reads a network from the bytes of a file into `net`: an empty text, or what is wrong with
// them (and `net` may then be partly written).
std::string nnue_parse(const unsigned char* data, size_t size, Network& net);

// The network the evaluation uses: the built-in one unless a file was loaded.
const Network& nnue_network();
// The built-in network's name, the EvalFile default.
const char* nnue_builtin_name();
// The name of the network in use.
const std::string& nnue_network_name();

// Loads the network file `path` (the built-in name selects the built-in network). Returns an
// empty text, or what is wrong, and then the network in use stays. Only between searches.
std::string nnue_load(const std::string& path);
