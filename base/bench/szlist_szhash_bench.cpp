// The one-block string list and hash against std::vector + std::sort and
// std::unordered_map on the same 10,000 texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "vlib/szhash.h"
#include "vlib/szlist.h"

namespace {

constexpr int kEntries = 10000;

// Built once on first call and shared by all four benchmarks, so each works on the same 10,000
// texts in the same order.
const std::vector<std::string> &texts() {
  static const std::vector<std::string> shuffled = [] {
    std::vector<std::string> made;
    for (int i = 0; i < kEntries; ++i) {
      char text[32];
      // The five-digit field makes every text distinct (user00007@group7 for i 7), so each
      // benchmark should report found equal to kEntries.
      snprintf(text, sizeof text, "user%05d@group%d", i, i % 97);
      made.emplace_back(text);
    }
    // A fixed seed makes the shuffle, and so the insertion order, the same on every run.
    std::shuffle(made.begin(), made.end(), std::mt19937(42));
    return made;
  }();
  return shuffled;
}

void SzListInsertSortFind(benchmark::State &state) {
  for (auto _ : state) {
    // The list is built, sorted, searched and freed inside each iteration, so allocation counts in
    // the time.
    VLIBSZLIST *list = PslVLIBSzListAlloc(0);
    for (const std::string &text : texts()) VLIBSzListPush(&list, text.c_str());
    VLIBSzListSort(list, VLIB_SZLIST_SORT_BYTES);
    int found = 0;
    // A result of 0 or more from Find counts as a hit.
    for (const std::string &text : texts()) found += VLIBSzListFind(list, text.c_str()) >= 0;
    state.counters["found"] = found;
    VLIBSzListFree(list);
  }
}
BENCHMARK(SzListInsertSortFind);

void VectorInsertSortFind(benchmark::State &state) {
  for (auto _ : state) {
    std::vector<std::string> list;
    for (const std::string &text : texts()) list.push_back(text);
    std::sort(list.begin(), list.end());
    int found = 0;
    for (const std::string &text : texts()) found += std::binary_search(list.begin(), list.end(), text);
    state.counters["found"] = found;
  }
}
BENCHMARK(VectorInsertSortFind);

void SzHashSetGet(benchmark::State &state) {
  for (auto _ : state) {
    VLIBSZHASH *hash = VLIBSzHashAlloc(0);
    // The value is each text from its fifth character on, the same value that substr(4) gives
    // UnorderedMapSetGet.
    for (const std::string &text : texts()) VLIBSzHashSetValue(&hash, text.c_str(), text.c_str() + 4);
    int found = 0;
    for (const std::string &text : texts()) found += SzVLIBSzHashGetValue(hash, text.c_str()) != nullptr;
    state.counters["found"] = found;
    VLIBSzHashFree(hash);
  }
}
BENCHMARK(SzHashSetGet);

void UnorderedMapSetGet(benchmark::State &state) {
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> hash;
    // substr(4) drops the first four characters, matching the value the hash benchmark stores.
    for (const std::string &text : texts()) hash[text] = text.substr(4);
    int found = 0;
    for (const std::string &text : texts()) found += hash.find(text) != hash.end();
    state.counters["found"] = found;
  }
}
BENCHMARK(UnorderedMapSetGet);

}  // namespace
