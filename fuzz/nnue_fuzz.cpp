// The network file reader on arbitrary bytes, whole or written over the built-in network (so
// that short inputs reach the weights too). A network it accepts must evaluate, and the vector
// unit and the scalar code must agree on it.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "nnue/embedded.h"
#include "nnue/evaluate.h"
#include "nnue/network.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_init();
  return 0;
}

namespace {

const char* const FENS[] = {
    INITIAL_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1",
};

void check(const unsigned char* bytes, size_t size, const std::string& input) {
  static std::unique_ptr<Network> net(new Network);
  if (!nnue_parse(bytes, size, *net).empty()) return;
  for (const char* fen : FENS) {
    const Board b = parsing_from_fen_text(fen);
    Accumulator acc;
    nnue_refresh(*net, &b, acc);
    const int16_t* us = acc.sums[b.to_move];
    const int16_t* them = acc.sums[b.to_move ^ 1];
    if (nnue_output(*net, us, them) != nnue_output_scalar(*net, us, them))
      fuzz_fail("the vector unit and the scalar code disagree", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  check(data, size, input);
  // First byte odd: the rest is written over the built-in network at the offset the next three
  // bytes give, and the file cut where the one after says (255: not cut).
  if (size >= 5 && (data[0] & 1)) {
    std::vector<unsigned char> file(nnue_embedded_data(),
                                    nnue_embedded_data() + nnue_embedded_size());
    const size_t offset =
        (size_t{data[1]} | size_t{data[2]} << 8 | size_t{data[3]} << 16) % (file.size() + 1);
    const size_t n = std::min(size - 5, file.size() - offset);
    std::memcpy(file.data() + offset, data + 5, n);
    if (data[4] != 255) file.resize(file.size() * data[4] / 255);
    check(file.data(), file.size(), input);
  }
  return 0;
}
