// What one search keeps for each of its threads besides the core's counts (SearchState), in a
// type of its own: the main search's at index 0, one for each helper after it. Sized with the
// thread count, only between searches; a search finds its thread's through a pointer it sets
// as the thread starts, so the nodes reach it as cheaply as the core's state.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

template <class T>
class PerThread {
 public:
  constexpr T& main() { return main_; }
  T& operator[](int index) { return index == 0 ? main_ : helpers_[static_cast<size_t>(index)]; }
  // `threads` in all, the main search's included. False, with the main search's alone, when the
  // storage cannot be had. The helpers' start empty.
  bool resize(int threads) {
    if (threads == count_) return true;
    helpers_.reset();
    count_ = 1;
    if (threads <= 1) return true;
    helpers_.reset(new (std::nothrow) T[static_cast<size_t>(threads)]);
    if (!helpers_) return false;
    count_ = threads;
    return true;
  }

 private:
  T main_{};
  std::unique_ptr<T[]> helpers_;  // index 0 unused
  int count_ = 1;
};
