/*
 * Decodes network files into weights and holds the one network in use. The first call that needs
 * it builds a single static Active, which parses the embedded bytes; nnue_load later switches
 * between that built-in network and one read from disk. Both go through nnue_parse, which finishes
 * its checks before it writes a weight.
 */
#include "nnue/network.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "nnue/embedded.h"

namespace {

// Assembled byte by byte, so the result does not depend on the host's byte order or on alignment.
uint32_t read_u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int16_t read_i16(const unsigned char* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// Advances the caller's pointer, so consecutive calls walk through the file's sections in order.
void read_i16s(const unsigned char*& p, int16_t* out, size_t count) {
  for (size_t i = 0; i < count; i++, p += 2) out[i] = read_i16(p);
}

// The built-in network, read once; a file that fails to read leaves it untouched.
struct Active {
  std::unique_ptr<Network> builtin;
  std::unique_ptr<Network> loaded;  // from EvalFile, when one is in use
  // Points into builtin or loaded without owning either, so it must be moved whenever loaded is
  // replaced or freed.
  const Network* current = nullptr;
  std::string name;
  Active() : builtin(new Network) {
    const std::string error = nnue_parse(nnue_embedded_data(), nnue_embedded_size(), *builtin);
    if (!error.empty()) {
      std::fprintf(stderr, "built-in network: %s\n", error.c_str());
      std::abort();
    }
    current = builtin.get();
    name = nnue_builtin_name();
  }
};

Active& active() {
  static Active a;
  return a;
}

}  // namespace

std::string nnue_parse(const unsigned char* data, size_t size, Network& net) {
  if (size == 0) return "the file is empty";
  // The size test comes first, so the header reads below stay within the data.
  if (size < NNUE_HEADER_BYTES || memcmp(data, NNUE_MAGIC, 8) != 0)
    return "not a network file (no TVNNUE01 header)";
  const uint32_t version = read_u32(data + 8);
  if (version != NNUE_VERSION)
    return "format version " + std::to_string(version) + ", this engine reads " +
           std::to_string(NNUE_VERSION);
  const uint32_t want[5] = {NNUE_INPUTS, NNUE_HIDDEN, NNUE_QA, NNUE_QB, NNUE_SCALE};
  const char* const what[5] = {"inputs", "hidden", "QA", "QB", "scale"};
  for (int i = 0; i < 5; i++) {
    // The five values follow the magic and version: inputs at byte 12, scale at byte 28.
    const uint32_t got = read_u32(data + 12 + 4 * i);
    if (got != want[i])
      return std::string(what[i]) + " " + std::to_string(got) + ", this engine has " +
             std::to_string(want[i]);
  }
  // Tested after the header, so a smaller network of another shape is reported by its shape, not
  // as truncated.
  if (size < NNUE_FILE_BYTES)
    return "truncated: " + std::to_string(size) + " bytes of " + std::to_string(NNUE_FILE_BYTES);
  if (size > NNUE_FILE_BYTES)
    return "longer than a network (" + std::to_string(NNUE_FILE_BYTES) + " bytes)";
  const unsigned char* p = data + NNUE_HEADER_BYTES;
  read_i16s(p, &net.feature_weights[0][0], size_t{NNUE_INPUTS} * NNUE_HIDDEN);
  read_i16s(p, net.feature_bias, NNUE_HIDDEN);
  read_i16s(p, net.output_weights, 2 * NNUE_HIDDEN);
  read_i16s(p, &net.output_bias, 1);
  return "";
}

const Network& nnue_network() { return *active().current; }

const char* nnue_builtin_name() { return TAVREL_NETWORK_NAME; }

const std::string& nnue_network_name() { return active().name; }

std::string nnue_load(const std::string& path) {
  Active& a = active();
  if (path == nnue_builtin_name()) {
    // Switched before the reset, so current is not left pointing at a freed network.
    a.current = a.builtin.get();
    a.loaded.reset();
    a.name = path;
    return "";
  }
  if (path.empty()) return "no file named";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "cannot open " + path + ": " + std::strerror(errno);
  // One byte more than a network, to tell a file that is too long.
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[NNUE_FILE_BYTES + 1]);
  std::unique_ptr<Network> net(new (std::nothrow) Network);
  if (!bytes || !net) {
    std::fclose(f);
    return "out of memory";
  }
  const size_t size = std::fread(bytes.get(), 1, NNUE_FILE_BYTES + 1, f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return "cannot read " + path;
  // Parsed into a fresh Network, so a bad file leaves the one in use untouched.
  const std::string error = nnue_parse(bytes.get(), size, *net);
  if (!error.empty()) return path + ": " + error;
  // Frees the previously loaded network, ending references to it obtained from nnue_network; hence
  // no search may be running.
  a.loaded = std::move(net);
  a.current = a.loaded.get();
  a.name = path;
  return "";
}
