// Text.cpp - a text field that may be absent, held in one pointer.
#include "data/Text.h"

void Text::detach() {
  Block* own = new Block{block()->value};
  release();
  bits_ = reinterpret_cast<std::uintptr_t>(own);
}
