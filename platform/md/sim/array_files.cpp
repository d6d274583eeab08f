/*
 * Test-side helpers for the md simulator. WriteArray lays down the record file that the backend
 * opens for "/dev/md<number>". Journal reads back the request lines that the backend appended.
 */
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "md_sim.h"

namespace mdsim {

void WriteArray(const std::filesystem::path &folder, int number, const ArrayRecord &record) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / ("md" + std::to_string(number)), std::ios::binary | std::ios::trunc);
  // The record goes out as its raw in-memory bytes, so the file layout is exactly ArrayRecord's
  // layout.
  out.write(reinterpret_cast<const char *>(&record), sizeof record);
  if (!out) throw std::runtime_error("md simulator: cannot write the array record");
}

std::vector<std::string> Journal(const std::filesystem::path &folder) {
  std::ifstream in(folder / "journal");
  std::vector<std::string> lines;
  // A missing journal reads no lines and gives an empty list.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace mdsim
