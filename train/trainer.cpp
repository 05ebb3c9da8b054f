// The network trainer's inner loop: the float (768 -> 256) x 2 -> 1 perspective network with a
// squared clipped activation, trained by Adam on packed position records (train/records.py
// documents them), many threads to a batch. train.py runs it, then quantises and exports the
// weights it writes; see train.py --help for the settings.
//
// usage: tavrel_train OUT EPOCHS BATCH LR DROP_AT WDL SCALE SEED THREADS VALIDATION LOG_EVERY
//        FILE...
// Writes OUT: "TVFLOAT1", u32 hidden, then float32 feature weights [768][hidden], feature biases,
// output weights [2 hidden], output bias. Exit status 2 on bad data, with the fault named.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads packed records into memory, fits the network's weights to them and writes the weights as
// floats. Each record passes through decode, which checks it and reduces it to input indices and
// one target; pass then runs the network on a position and, when asked, adds its gradients to a
// buffer. main shuffles, splits off a held-out set and repeats batches: threads fill separate
// gradient buffers, are joined, and only then does Adam change the shared weights. A bad record
// ends the run before training starts.
constexpr int INPUTS = 768;
constexpr int H = 256;
constexpr float NET_SCALE = 400;  // the engine's output scale: centipawns per unit of output
constexpr float QA = 255, QB = 256;
// The largest magnitudes that still fit once scaled to integers: an output weight times 256 stays
// within 127 (about 0.496), a feature weight times 255 and an output bias times 255 * 256 stay
// within 32767 (about 128.5 and 0.502).
constexpr float OUTPUT_LIMIT = 127 / QB, FEATURE_LIMIT = 32767 / QA, BIAS_LIMIT = 32767 / (QA * QB);

struct Record {
  uint64_t occ;
  // One 4-bit code per occupied square, in ascending square order, the low half of each byte
  // first.
  uint8_t pieces[16];
  // The top bit of stm_ep is set when Black is to move; the low seven bits hold the en passant
  // square.
  uint8_t stm_ep, halfmove;
  uint16_t fullmove;
  // From White's side, like result (0, 1, 2 for a White loss, draw, win); decode turns both to the
  // side to move.
  int16_t score;
  uint8_t result, zero;
};
// The file is read straight into an array of these, so the layout must match the 32-byte records
// exactly.
static_assert(sizeof(Record) == 32);

struct Position {
  uint16_t features[32];  // from White's view
  uint8_t count;
  uint8_t black_to_move;
  float target;  // the side to move's expected result
};

[[noreturn]] void bad(const std::string& what) {
  std::fprintf(stderr, "train: bad data: %s\n", what.c_str());
  std::exit(2);
}

// Checks a record and turns it into inputs and a target.
bool decode(const Record& r, float scale, float wdl, Position& p, std::string& fault) {
  const int n = __builtin_popcountll(r.occ);
  // Must come before the loop: it keeps i within the 32 features and the 16 bytes of piece codes.
  if (n > 32) return fault = "more than 32 pieces", false;
  if (r.result > 2) return fault = "result out of range (0, 1, 2)", false;
  if ((r.stm_ep & 127) > 64) return fault = "en passant square out of range", false;
  int kings[2] = {0, 0};
  int i = 0;
  for (uint64_t b = r.occ; b; b &= b - 1, i++) {
    const int sq = __builtin_ctzll(b);
    const int code = (r.pieces[i / 2] >> (4 * (i & 1))) & 15;
    int kind = code & 7;
    const int black = code >> 3;
    if (kind > 6) return fault = "piece code out of range", false;
    // Code 6 shares the inputs of code 3, which leaves six kinds per colour and 2 * 6 * 64 = 768
    // inputs.
    if (kind == 6) kind = 3;
    if (kind == 5) kings[black]++;
    // A black king (code 13) on square 60 gives (6 + 5) * 64 + 60 = 764.
    p.features[i] = static_cast<uint16_t>((black * 6 + kind) * 64 + sq);
  }
  if (kings[0] != 1 || kings[1] != 1) return fault = "not one king per side", false;
  p.count = static_cast<uint8_t>(n);
  p.black_to_move = r.stm_ep >> 7;
  const float score = p.black_to_move ? -r.score : r.score;
  float result = r.result / 2.0f;
  if (p.black_to_move) result = 1 - result;
  // Blends the score, squashed to 0..1, with the game result; wdl 0 uses the score alone, 1 the
  // result alone. With Black to move, score 0, a White win and wdl 0.25, the target is 0.75 * 0.5
  // + 0.25 * 0 = 0.375.
  p.target = (1 - wdl) / (1 + std::exp(-score / scale)) + wdl * result;
  return true;
}

// The index seen from Black: own and other pieces exchanged, the board turned.
inline int flip(int f) { return ((f < 384 ? f + 384 : f - 384) ^ 56); }

struct Params {
  std::vector<float> ft, ft_bias, out, out_bias;
  Params() : ft(INPUTS * H), ft_bias(H), out(2 * H), out_bias(1) {}
  void zero() {
    for (auto* v : {&ft, &ft_bias, &out, &out_bias}) std::fill(v->begin(), v->end(), 0.0f);
  }
  // The order matters twice: the update in main picks its limit by position here, and the output
  // file is written in this order. The pointers refer to this object's own vectors, so a copied or
  // moved Params would still point into its source.
  std::vector<float>* all[4] = {&ft, &ft_bias, &out, &out_bias};
};

// The forward pass of one position; with `grad` also the backward pass of the loss, scaled by
// `weight`. Returns the squared error.
float pass(const Params& w, const Position& p, float sigmoid_scale, Params* grad, float weight) {
  alignas(64) float acc[2][H];  // [0] the side to move's view
  for (int side = 0; side < 2; side++) std::memcpy(acc[side], w.ft_bias.data(), sizeof acc[side]);
  const bool black = p.black_to_move;
  for (int k = 0; k < p.count; k++) {
    const int white_view = p.features[k];
    const int black_view = flip(white_view);
    // Both views share one weight table; only the index differs, so the side to move always lands
    // in acc[0].
    const float* us = &w.ft[(black ? black_view : white_view) * H];
    const float* them = &w.ft[(black ? white_view : black_view) * H];
    for (int i = 0; i < H; i++) {
      acc[0][i] += us[i];
      acc[1][i] += them[i];
    }
  }
  float out = w.out_bias[0];
  for (int side = 0; side < 2; side++) {
    const float* ow = &w.out[side * H];
    for (int i = 0; i < H; i++) {
      const float a = std::clamp(acc[side][i], 0.0f, 1.0f);
      out += ow[i] * a * a;
    }
  }
  // Here out * NET_SCALE is in centipawns, so dividing by the same scale as in decode makes
  // prediction and target comparable.
  const float pred = 1 / (1 + std::exp(-out * sigmoid_scale));
  const float err = pred - p.target;
  if (!grad) return err * err;
  // The chain rule from squared error back to out: 2 * err for the square, pred * (1 - pred) *
  // sigmoid_scale for the sigmoid.
  const float g = weight * 2 * err * pred * (1 - pred) * sigmoid_scale;
  grad->out_bias[0] += g;
  alignas(64) float dacc[2][H];
  for (int side = 0; side < 2; side++) {
    const float* ow = &w.out[side * H];
    float* gow = &grad->out[side * H];
    for (int i = 0; i < H; i++) {
      const float x = acc[side][i];
      const float a = std::clamp(x, 0.0f, 1.0f);
      gow[i] += g * a * a;
      // The slope of a squared clipped value is 2x inside (0, 1) and zero outside, so a clipped
      // unit passes nothing back to the feature weights.
      dacc[side][i] = x > 0 && x < 1 ? g * ow[i] * 2 * x : 0;
      // Both views start from the same biases, so both add to the same gradient.
      grad->ft_bias[i] += dacc[side][i];
    }
  }
  for (int k = 0; k < p.count; k++) {
    const int white_view = p.features[k];
    const int black_view = flip(white_view);
    float* us = &grad->ft[(black ? black_view : white_view) * H];
    float* them = &grad->ft[(black ? white_view : black_view) * H];
    for (int i = 0; i < H; i++) {
      us[i] += dacc[0][i];
      them[i] += dacc[1][i];
    }
  }
  return err * err;
}

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 13) {
    std::fprintf(stderr,
                 "usage: %s OUT EPOCHS BATCH LR DROP_AT WDL SCALE SEED THREADS VALIDATION "
                 "LOG_EVERY FILE...\n",
                 argv[0]);
    return 1;
  }
  const char* out_path = argv[1];
  const int epochs = std::atoi(argv[2]);
  const int batch = std::max(1, std::atoi(argv[3]));
  const float lr = std::strtof(argv[4], nullptr);
  const int drop_at = std::atoi(argv[5]);
  const float wdl = std::strtof(argv[6], nullptr);
  const float scale = std::strtof(argv[7], nullptr);
  const uint64_t seed = std::strtoull(argv[8], nullptr, 10);
  const int threads = std::max(1, std::atoi(argv[9]));
  const double validation = std::strtod(argv[10], nullptr);
  const int log_every = std::max(1, std::atoi(argv[11]));
  // Turns the network's output into the units of the sigmoid that decode uses.
  const float sigmoid_scale = NET_SCALE / scale;

  const double start = seconds();
  std::vector<Position> data;
  for (int a = 12; a < argc; a++) {
    FILE* f = std::fopen(argv[a], "rb");
    if (!f) bad(std::string(argv[a]) + ": " + std::strerror(errno));
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size <= 0) bad(std::string(argv[a]) + ": no records");
    if (size % 32)
      bad(std::string(argv[a]) + ": " + std::to_string(size) +
          " bytes is not a whole number of 32-byte records (truncated after record " +
          std::to_string(size / 32) + ")");
    std::vector<Record> recs(static_cast<size_t>(size / 32));
    if (std::fread(recs.data(), 32, recs.size(), f) != recs.size())
      bad(std::string(argv[a]) + ": read failed");
    std::fclose(f);
    const size_t base = data.size();
    data.resize(base + recs.size());
    std::string fault;
    for (size_t i = 0; i < recs.size(); i++)
      if (!decode(recs[i], scale, wdl, data[base + i], fault))
        bad(std::string(argv[a]) + ": record " + std::to_string(i) + ": " + fault);
  }
  std::mt19937_64 rng(seed);
  // Shuffling before the split draws the held-out set from all the files rather than from the
  // start of the first.
  std::shuffle(data.begin(), data.end(), rng);
  // At least one position is held out whenever there are two or more, even with VALIDATION 0; a
  // lone position is kept for training.
  const size_t held =
      data.size() > 1 ? std::max<size_t>(1, static_cast<size_t>(data.size() * validation)) : 0;
  const std::vector<Position> val(data.begin(), data.begin() + static_cast<long>(held));
  data.erase(data.begin(), data.begin() + static_cast<long>(held));
  if (data.empty()) bad("no positions left to train on");
  std::printf("%zu positions to train on, %zu held out (read and checked in %.1f s)\n", data.size(),
              val.size(), seconds() - start);
  std::fflush(stdout);

  // Both bias vectors start at zero; only the weights get random values.
  Params w;
  {
    std::normal_distribution<float> normal(0, 0.1f);
    for (float& x : w.ft) x = normal(rng);
    const float r = 1 / std::sqrt(2.0f * H);
    std::uniform_real_distribution<float> uniform(-r, r);
    for (float& x : w.out) x = uniform(rng);
  }
  Params m, v;
  m.zero();
  v.zero();
  // Built in place, one per thread, so the pointers in each element's all stay its own.
  std::vector<Params> grads(static_cast<size_t>(threads));
  std::vector<double> losses(static_cast<size_t>(threads));

  // The loss summed over a run of positions, shared out among the threads; with `learn` the
  // gradients too, in grads[t].
  auto run = [&](const Position* ps, size_t n, bool learn) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
      pool.emplace_back([&, t] {
        // Adjacent shares meet without gap or overlap: 10 positions over 4 threads give 0-2, 2-5,
        // 5-7 and 7-10.
        const size_t from = n * t / threads, to = n * (t + 1) / threads;
        Params* g = learn ? &grads[static_cast<size_t>(t)] : nullptr;
        // Needed even when the share is empty, since the update adds up every thread's buffer.
        if (g) g->zero();
        double sum = 0;
        // The weight 1/n makes the summed gradient a batch mean, so a short last batch is not
        // scaled down.
        for (size_t i = from; i < to; i++) sum += pass(w, ps[i], sigmoid_scale, g, 1.0f / n);
        losses[static_cast<size_t>(t)] = sum;
      });
    // The weights are only read while threads run; after this join the caller may use losses and
    // grads and change w.
    for (std::thread& th : pool) th.join();
    double sum = 0;
    for (double l : losses) sum += l;
    return sum;
  };
  auto held_out = [&] {
    double sum = 0;
    // Chunks leave the result unchanged, because run returns a sum and the division comes at the
    // end.
    for (size_t i = 0; i < val.size(); i += 65536) {
      const size_t n = std::min<size_t>(65536, val.size() - i);
      sum += run(val.data() + i, n, false);
    }
    return val.empty() ? NAN : sum / val.size();
  };

  std::printf("epoch 0 held-out loss %.6f\n", held_out());
  std::fflush(stdout);
  // Rounded up, so 1000 positions in batches of 300 make four batches, the last of 100.
  const size_t batches = (data.size() + batch - 1) / batch;
  // Carried across epochs along with m and v, whose bias they correct.
  double beta1_power = 1, beta2_power = 1;
  double train_time = 0;
  size_t seen = 0;
  for (int epoch = 1; epoch <= epochs; epoch++) {
    // With DROP_AT 8, epochs 1 to 8 use the full rate and epoch 9 onwards a tenth of it.
    const float rate = epoch > drop_at ? lr * 0.1f : lr;
    std::shuffle(data.begin(), data.end(), rng);
    const double t0 = seconds();
    double running = 0;
    size_t count = 0;
    for (size_t b = 0; b < batches; b++) {
      const size_t from = b * batch, n = std::min<size_t>(batch, data.size() - from);
      running += run(data.data() + from, n, true);
      count += n;
      // The threads' gradients summed in a fixed order, then Adam.
      beta1_power *= 0.9;
      beta2_power *= 0.999;
      // Makes up for m and v starting at zero. On the first step the factor is sqrt(0.001) / 0.1,
      // about 0.316, and the moments' ratio about 3.16, so a weight moves by roughly the full
      // rate.
      const float step = static_cast<float>(rate * std::sqrt(1 - beta2_power) / (1 - beta1_power));
      for (int k = 0; k < 4; k++) {
        std::vector<float>& p = *w.all[k];
        std::vector<float>& mk = *m.all[k];
        std::vector<float>& vk = *v.all[k];
        const float limit = k == 0   ? FEATURE_LIMIT
                            : k == 2 ? OUTPUT_LIMIT
                            : k == 3 ? BIAS_LIMIT
                                     : 1e9f;
        for (size_t i = 0; i < p.size(); i++) {
          float g = 0;
          for (int t = 0; t < threads; t++) g += (*grads[static_cast<size_t>(t)].all[k])[i];
          mk[i] = 0.9f * mk[i] + 0.1f * g;
          vk[i] = 0.999f * vk[i] + 0.001f * g * g;
          // Clamping after every step keeps the weights within their limits throughout training;
          // the feature biases (k == 1) have in effect no limit.
          p[i] = std::clamp(p[i] - step * mk[i] / (std::sqrt(vk[i]) + 1e-8f), -limit, limit);
        }
      }
      if ((b + 1) % log_every == 0 || b + 1 == batches) {
        // The loss is the epoch's running mean, measured while the weights were still changing.
        std::printf("epoch %d batch %zu/%zu loss %.6f %.0f pos/s\n", epoch, b + 1, batches,
                    running / count, count / (seconds() - t0));
        std::fflush(stdout);
      }
    }
    // Taken before held_out runs, so the speed figures leave evaluation out.
    const double took = seconds() - t0;
    train_time += took;
    seen += count;
    std::printf("epoch %d done: training loss %.6f, held-out loss %.6f, %.1f s\n", epoch,
                running / count, held_out(), took);
    std::fflush(stdout);
  }
  std::printf("trained on %zu positions in %.1f s, %.0f pos/s\n", seen, train_time,
              seen / train_time);

  FILE* f = std::fopen(out_path, "wb");
  if (!f) {
    std::fprintf(stderr, "train: cannot write %s: %s\n", out_path, std::strerror(errno));
    return 1;
  }
  const uint32_t hidden = H;
  bool ok = std::fwrite("TVFLOAT1", 1, 8, f) == 8 && std::fwrite(&hidden, 4, 1, f) == 1;
  for (auto* p : w.all) ok = ok && std::fwrite(p->data(), 4, p->size(), f) == p->size();
  // The file is closed first even after a failed write, and a failing close counts too, since
  // buffered data may only reach the disk then.
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "train: cannot write %s\n", out_path);
    return 1;
  }
  return 0;
}
