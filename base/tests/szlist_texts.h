// The texts of a string list as a vector, for comparing lists in tests.
#pragma once

#include <string>
#include <vector>

#include "vlib/szlist.h"

using Texts = std::vector<std::string>;

inline Texts textsOf(const VLIBSZLIST *list) {
  Texts texts;
  for (int i = 0; i < list->count; ++i) texts.emplace_back(SzVLIBSzListGet(list, i));
  return texts;
}
