// The book switch: on, it opens the store and loads the book lines; off, it empties the store.
#include "book/book.h"

#include <cstdlib>
#include <ctime>

namespace {

bool enabled = false;

}  // namespace

void opening_set_enabled(bool on) {
  if (on && !enabled) {
    opening_store_open();
    enabled = true;
    srand(static_cast<unsigned>(time(nullptr)));
    opening_whitebook();
    opening_blackbook();
  } else if (!on && enabled) {
    opening_release();
  }
}

bool opening_is_enabled() { return enabled; }

void opening_release() {
  opening_store_close();
  enabled = false;
}
