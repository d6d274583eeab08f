// Test helpers around the flash simulator in an appliance root: installing
// a chip and the "/bin/dd" stand-in, running a probe in the root that
// reports a text, and building FIS directory bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "flash_sim.h"

namespace flashtest {

// The chip's folder inside the root as the host sees it.
inline std::filesystem::path SimulatorFolder(const approot::ApplianceRoot &root) {
  return root.hostPath(flashsim::kFolder);
}

// A new erased, locked chip in root and the "/bin/dd" that serves it.
inline flashsim::Chip InstallFlashSimulator(approot::ApplianceRoot &root, const flashsim::Geometry &geometry) {
  root.remove("/bin/dd");
  root.installProgram(FLASH_DD_PATH, "/bin/dd");
  return flashsim::Chip::create(SimulatorFolder(root), geometry);
}

// Runs body chrooted in root and gives back the text it returned, or
// "exit <status>" / "signal <number>" when it did not get that far.
inline std::string Probe(approot::ApplianceRoot &root, const std::function<std::string()> &body,
                         const approot::RunOptions &options = {}) {
  constexpr const char *kAnswer = "/.approot/probe-answer";
  root.remove(kAnswer);
  approot::RunResult result = root.runBody(
      [&] {
        std::string answer = body();
        FILE *file = std::fopen(kAnswer, "w");
        if (file == nullptr) return 3;
        std::fwrite(answer.data(), 1, answer.size(), file);
        return std::fclose(file) == 0 ? 0 : 3;
      },
      options);
  if (result.signal != 0) return "signal " + std::to_string(result.signal);
  if (result.exitStatus != 0) return "exit " + std::to_string(result.exitStatus) + " " + result.standardError;
  return root.readFile(kAnswer);
}

// Runs body chrooted in root, prints what it wrote to standard output and
// error, and gives back its exit status (for benchmark programs, whose
// simulator only runs inside a test root).
inline int RunPrintingOutput(approot::ApplianceRoot &root, const std::function<int()> &body) {
  approot::RunResult result = root.runBody(body);
  std::fputs(result.standardOutput.c_str(), stdout);
  std::fputs(result.standardError.c_str(), stderr);
  return result.exitStatus;
}

// One 256-byte FIS directory entry, little-endian, other bytes 0.
inline std::vector<uint8_t> FisEntryBytes(const std::string &name, uint32_t base, uint32_t size, uint32_t dataLength) {
  std::vector<uint8_t> entry(256, 0);
  std::memcpy(entry.data(), name.data(), std::min<size_t>(name.size(), 15));
  auto put = [&](size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) entry[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(16, base);
  put(20, base);
  put(24, size);
  put(32, dataLength);
  return entry;
}

// Bytes of length filled with a pattern that differs per seed and offset.
inline std::vector<uint8_t> Pattern(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed * 31 + i * 7 + (i >> 8));
  return bytes;
}

}  // namespace flashtest
