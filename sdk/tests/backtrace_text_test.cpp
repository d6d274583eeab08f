// The error state's backtrace is made into text only when it is printed:
// store rebuilds, a group read and a user rename that succeed (on their way
// they meet keys that are not stored, which is no failure) make no text at
// all, and a real failure still prints the lines of its own frames.
#include <execinfo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "store_body.h"
#include "account_calls.h"
#include "velt/account.h"
#include "velt/group.h"
#include "velt/share.h"

namespace {

int gSymbolised = 0;

}  // namespace

// Every backtrace made into text in this program is counted here.
extern "C" char **backtrace_symbols(void *const *frames, int count) noexcept {
  ++gSymbolised;
  using Real = char **(*)(void *const *, int);
  static auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "backtrace_symbols"));
  return real(frames, count);
}

namespace {

constexpr const char *kGroups = "root:x:0:\nusers:x:100:\nstaff:x:65536:user0000,user0010\nsales:x:65537:user0000\n";
constexpr const char *kSmbConf =
    "[global]\n\tworkgroup = VELTDOM\n\tsecurity = user\n[docs]\n\tpath = /volume1/docs\n"
    "\tinvalid users = user0010\n\twrite list = user0000,@staff\n\tread list = user0000\n"
    "\tguest ok = no\n\twriteable = no\n[media]\n\tpath = /volume1/media\n\tread list = user0000,@sales\n"
    "\tguest ok = yes\n\twriteable = no\n";

int GetGroup(const char *name) {
  VELTGROUP *group = nullptr;
  int result = VELTGroupGet(name, &group);
  VELTGroupFree(group);
  return result;
}

TEST(BacktraceText, IsMadeOnlyWhenPrinted) {
  approot::ApplianceRoot root;
  InstallUserFiles(root, userfixture::Generate(20, 0, false));
  root.writeFile("/etc/group", kGroups);
  root.writeFile("/etc/group_desc", "staff:Staff members\n");
  root.writeFile("/usr/velt/etc/smb.conf", kSmbConf);
  root.makeFolder("/var/services/homes");
  auto result = root.runBody([] {
    struct Step {
      const char *name;
      std::function<int()> run;
    };
    const Step steps[] = {
        {"user store rebuild", [] { return VELTUserDBRebuild(); }},
        {"group store rebuild", [] { return VELTGroupDBRebuild(); }},
        {"share store rebuild",
         [] {
           unlink("/tmp/.db.veltshare.0957");
           VELTSHAREDB *store = VELTShareDBOpen();
           VELTShareDBClose(store);
           return store != nullptr ? 0 : -1;
         }},
        {"group get", [] { return GetGroup("staff"); }},
        {"user rename", [] { return RenameUser("user0000", "mover"); }},
    };
    for (const Step &step : steps) {
      gSymbolised = 0;
      int stepResult = step.run();
      printf("%s: %d, %d symbolised\n", step.name, stepResult, gSymbolised);
    }
    // A real failure: the set records its frames, the print makes their text.
    gSymbolised = 0;
    STORE_CHECK(GetGroup("nosuchgroup") == -1 && VLIBErrGet() == VLIB_ERR_GROUP_NOT_FOUND);
    printf("failure: %d symbolised\n", gSymbolised);
    void *here[VLIB_BACKTRACE_MAX_FRAMES];
    int framesHere = backtrace(here, VLIB_BACKTRACE_MAX_FRAMES);
    fflush(stdout);
    testing::internal::CaptureStdout();
    VLIBErrBacktracePrint();
    std::string printed = testing::internal::GetCapturedStdout();
    int lines = 0;
    for (char c : printed) lines += c == '\n' ? 1 : 0;
    // The failing set lies below this body: its frames outnumber ours.
    printf("print: %d symbolised, deeper than the print: %s\n", gSymbolised, lines > framesHere ? "yes" : "no");
    fflush(stdout);
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput,
            "user store rebuild: 0, 0 symbolised\n"
            "group store rebuild: 0, 0 symbolised\n"
            "share store rebuild: 0, 0 symbolised\n"
            "group get: 0, 0 symbolised\n"
            "user rename: 0, 0 symbolised\n"
            "failure: 0 symbolised\n"
            "print: 1 symbolised, deeper than the print: yes\n");
}

}  // namespace
