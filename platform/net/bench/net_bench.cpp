// Listing eight running taps with VELTNetGetInterfaceInfo through the device
// backend, against the floor of one read of "/proc/net/dev" and the same
// requests (flags, hardware address, address of each name) issued directly
// on one socket. The listing looks at the first eight names of the text (lo
// and seven taps), so the floor does too. Both run in a private network
// namespace of the appliance root harness; the report is printed afterwards.
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "approot/run_benchmarks.h"
#include "velt/net.h"

namespace {

void BM_GetInterfaceInfo(benchmark::State &state) {
  VELTIFINFO infos[8];
  for (auto _ : state) {
    int count = VELTNetGetInterfaceInfo(infos, 8, VELT_IF_TYPE_ALL);
    if (count != 7) state.SkipWithError("not seven interfaces");
    benchmark::DoNotOptimize(infos);
  }
}
BENCHMARK(BM_GetInterfaceInfo);

// The floor: the text read once, the names taken, three requests each.
void BM_DirectRequestsFloor(benchmark::State &state) {
  char text[4096];
  for (auto _ : state) {
    std::FILE *dev = std::fopen("/proc/net/dev", "r");
    size_t length = std::fread(text, 1, sizeof text - 1, dev);
    std::fclose(dev);
    text[length] = '\0';
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int running = 0, names = 0;
    char *line = std::strchr(std::strchr(text, '\n') + 1, '\n');
    while (line != nullptr && *++line != '\0' && names++ < 8) {
      char *colon = std::strchr(line, ':');
      if (colon == nullptr) break;
      ifreq request{};
      const char *name = line + std::strspn(line, " ");
      std::memcpy(request.ifr_name, name, std::min<size_t>(colon - name, IFNAMSIZ - 1));
      if (ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP) &&
          !(request.ifr_flags & IFF_LOOPBACK)) {
        ++running;
        ioctl(fd, SIOCGIFHWADDR, &request);
        ioctl(fd, SIOCGIFADDR, &request);
      }
      line = std::strchr(colon, '\n');
    }
    close(fd);
    if (running != 7) state.SkipWithError("not seven interfaces");
  }
}
BENCHMARK(BM_DirectRequestsFloor);

}  // namespace

int main(int argc, char **argv) {
  approot::ApplianceRoot root;
  approot::RunOptions options;
  for (int i = 0; i < 8; ++i)
    options.links.push_back(
        {"eth" + std::to_string(i), true, 1000, 1, 1500, "10.0." + std::to_string(i) + ".1/24", true});
  approot::RunResult result = approot::RunBenchmarks(root, argc, argv, options);
  return result.exitStatus;
}
