// What the demo prints of the changes an update made: the short summary,
// the full listing (V=1) and the wrapping both rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "old_appliance.h"
#include "tree_changes.h"
#include "wrap_items.h"

namespace {

using old_appliance::Entry;
using old_appliance::Tree;
using testing::ElementsAreArray;

// Fields go in Entry order: kind, mode, uid, gid, content; files default to 0644 owned by 0:0.
Entry File(const std::string &content, mode_t mode = 0644, uid_t uid = 0, gid_t gid = 0) {
  return {'f', mode, uid, gid, content};
}
Entry Folder(mode_t mode = 0755, uid_t uid = 0, gid_t gid = 0) { return {'d', mode, uid, gid, ""}; }
// A link is always 0777 and owned by 0:0, so a new or replaced link lists "mode 0777, owner 0:0".
Entry Link(const std::string &target) { return {'l', 0777, 0, 0, target}; }

// lines are the exact lines WrapItems must return; name labels the case in a failure.
struct WrapCase {
  const char *name;
  std::vector<std::string> items;
  size_t width;
  std::vector<std::string> lines;
};

// Width counts a whole line: "   progress: [A:0:] [A:10:]" is 27 characters, so it fits at 27 and
// breaks at 26, with continuation lines indented six. An item wider than a line takes its own
// line, an item of several words breaks between its words, and an empty list gives the prefix
// without its trailing space.
TEST(UpdaterDemoWrap, BreaksBetweenItemsAndInsideOnlyTheTooWide) {
  const WrapCase cases[] = {
      {"all on one line", {"[A:0:]", "[A:10:]"}, 30, {"   progress: [A:0:] [A:10:]"}},
      {"exactly the width", {"[A:0:]", "[A:10:]"}, 27, {"   progress: [A:0:] [A:10:]"}},
      {"one column short", {"[A:0:]", "[A:10:]"}, 26, {"   progress: [A:0:]", "      [A:10:]"}},
      {"several lines",
       {"[P:0:]", "[P:10:]", "[P:20:]", "[P:30:]", "[P:40:]"},
       30,
       {"   progress: [P:0:] [P:10:]", "      [P:20:] [P:30:] [P:40:]"}},
      {"a word wider than a line",
       {"[A:0:]", "[a-very-long-entry:]", "[B:]"},
       20,
       {"   progress: [A:0:]", "      [a-very-long-entry:]", "      [B:]"}},
      {"an item of words wider than a line",
       {"[A:0:]", "now a link -> /usr/share/errmsg", "[B:]"},
       26,
       {"   progress: [A:0:] now a", "      link ->", "      /usr/share/errmsg", "      [B:]"}},
      {"nothing to list", {}, 30, {"   progress:"}},
  };
  for (const WrapCase &c : cases) {
    // All cases share one test, so the case name is attached to any failure inside the loop.
    SCOPED_TRACE(c.name);
    EXPECT_THAT(WrapItems("   progress: ", c.items, " ", c.width, 6), ElementsAreArray(c.lines));
  }
}

// "   new: /etc/a +1, b +2" would be 23 columns, over 22, so the line breaks after "+1" and keeps
// the comma but not the space that followed it.
TEST(UpdaterDemoWrap, KeepsTheSeparatorAtTheEndOfABrokenLine) {
  EXPECT_THAT(WrapItems("   new: ", {"/etc/a +1", "b +2", "c +3"}, ", ", 22, 6),
              ElementsAreArray({"   new: /etc/a +1,", "      b +2, c +3"}));
}

// summary and listing are the exact expected lines of each view; both stay empty when nothing
// changed.
struct ChangeCase {
  const char *name;
  Tree before;
  Tree after;
  std::vector<std::string> summary;
  std::vector<std::string> listing;
};

// Each case is checked through both views from the same two trees, at a width of 110 that only the
// case of new entries exceeds.
TEST(UpdaterDemoChanges, SummaryAndListingTellEachKindOfChange) {
  // Naming follows the item before: photo.sql is short because the folder .@pgsql_upgrade precedes
  // it, VeltUpgrade.tar.gz is named in full because the last folder was .@pgsql_upgrade, and flag
  // is short again because it shares /volume1 with the file before it. In the last case the
  // summary keeps its fixed kind order while the listing keeps the order of the changed paths.
  const ChangeCase cases[] = {
      {"nothing changed", {{"/etc/passwd", File("a\n")}}, {{"/etc/passwd", File("a\n")}}, {}, {}},
      {"lines lost and gained, files of one folder named by their last part",
       {{"/etc/group", File("a\n")}, {"/etc/passwd", File("a\nb\n")}, {"/etc/shadow", File("a\nb\n")}},
       {{"/etc/group", File("a\nc\n")}, {"/etc/passwd", File("a\n")}, {"/etc/shadow", File("c\nd\nb\n")}},
       {"   changed: /etc/group +1, passwd -1, shadow -1 +2"},
       {"   /etc/group:", "      + c", "   /etc/passwd:", "      - b", "   /etc/shadow:", "      - a", "      + c",
        "      + d"}},
      {"the same lines in another order",
       {{"/etc/sysconfig/ifcfg-eth0", File("a\nb\n")}},
       {{"/etc/sysconfig/ifcfg-eth0", File("b\na\n")}},
       {"   changed: /etc/sysconfig/ifcfg-eth0 reordered"},
       {"   /etc/sysconfig/ifcfg-eth0:", "      (the same lines in another order)"}},
      {"new folders, files, links and binary records",
       {},
       {{"/volume1", Folder()},
        {"/volume1/.@pgsql_upgrade", Folder(0755, 0, 0)},
        {"/volume1/.@pgsql_upgrade/photo.sql", File("-- dump\n")},
        {"/volume1/VeltUpgrade.tar.gz", File("system archive\n")},
        {"/volume1/flag", File("")},
        {"/volume1/ips.deny", File(std::string("\x01\x00\x02", 3))},
        {"/volume1/mysql", Link("/usr/mysql")}},
       {"   new: /volume1/, .@pgsql_upgrade/, photo.sql +1, /volume1/VeltUpgrade.tar.gz +1, flag empty,",
        "      ips.deny 3 bytes, mysql -> /usr/mysql"},
       {"   /volume1: new", "      mode 0755, owner 0:0", "   /volume1/.@pgsql_upgrade: new",
        "      mode 0755, owner 0:0", "   /volume1/.@pgsql_upgrade/photo.sql: new", "      mode 0644, owner 0:0",
        "      + -- dump", "   /volume1/VeltUpgrade.tar.gz: new", "      mode 0644, owner 0:0",
        "      + system archive", "   /volume1/flag: new", "      mode 0644, owner 0:0", "   /volume1/ips.deny: new",
        "      mode 0644, owner 0:0", "      (3 bytes of binary records)", "   /volume1/mysql: new",
        "      mode 0777, owner 0:0", "      link to /usr/mysql"}},
      {"removed files and folders",
       {{"/usr/velt/etc/manutil.conf", File("a\n")}, {"/usr/velt/etc/php.ini", File("b\n")}, {"/var/old", Folder()}},
       {},
       {"   removed: /usr/velt/etc/manutil.conf, php.ini, /var/old/"},
       {"   /usr/velt/etc/manutil.conf: removed", "   /usr/velt/etc/php.ini: removed", "   /var/old: removed"}},
      {"a file that became a link and a link that became a file",
       {{"/var/errmsg.sys", File("english\n")}, {"/var/index", Link("/tmp/index")}},
       {{"/var/errmsg.sys", Link("/usr/share/errmsg.sys")}, {"/var/index", File("a\nb\n", 0600)}},
       {"   replaced: /var/errmsg.sys now a link -> /usr/share/errmsg.sys, index now a file +2"},
       {"   /var/errmsg.sys:", "      mode 0777, owner 0:0", "      link to /usr/share/errmsg.sys",
        "   /var/index:", "      mode 0600, owner 0:0", "      + a", "      + b"}},
      {"a link led elsewhere",
       {{"/var/mysql", Link("/usr/old")}},
       {{"/var/mysql", Link("/usr/new")}},
       {"   changed: /var/mysql -> /usr/new"},
       {"   /var/mysql:", "      link to /usr/new"}},
      {"mode and owner only, and together with the content",
       {{"/etc/shadow", File("a\n", 0644)}, {"/photo/@eaDir", Folder(0755)}, {"/photo/@eaDir/thumb.jpg", File("x")}},
       {{"/etc/shadow", File("b\n", 0600)},
        {"/photo/@eaDir", Folder(0777, 1024, 100)},
        {"/photo/@eaDir/thumb.jpg", File("x", 0777, 1024, 100)}},
       {"   changed: /etc/shadow -1 +1",
        "   mode or owner: /etc/shadow 0600 0:0, /photo/@eaDir/ 0777 1024:100, thumb.jpg 0777 1024:100"},
       {"   /etc/shadow:", "      mode 0600, owner 0:0", "      - a", "      + b", "   /photo/@eaDir:",
        "      mode 0777, owner 1024:100", "   /photo/@eaDir/thumb.jpg:", "      mode 0777, owner 1024:100"}},
      {"every kind in the summary's order",
       {{"/a/gone", File("x\n")}, {"/a/owned", File("x\n")}, {"/a/text", File("x\n")}, {"/a/link", File("x\n")}},
       {{"/a/owned", File("x\n", 0600)}, {"/a/text", File("y\n")}, {"/a/link", Link("/b")}, {"/a/new", Folder()}},
       {"   changed: /a/text -1 +1", "   new: /a/new/", "   removed: /a/gone", "   replaced: /a/link now a link -> /b",
        "   mode or owner: /a/owned 0600 0:0"},
       {"   /a/gone: removed", "   /a/link:", "      mode 0777, owner 0:0", "      link to /b",
        "   /a/owned:", "      mode 0600, owner 0:0", "   /a/text:", "      - x", "      + y", "   /a/new: new",
        "      mode 0755, owner 0:0"}},
  };
  for (const ChangeCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The width of 110 is passed explicitly; Listing takes no width and never wraps.
    EXPECT_THAT(tree_changes::Summary(c.before, c.after, 110), ElementsAreArray(c.summary));
    EXPECT_THAT(tree_changes::Listing(c.before, c.after), ElementsAreArray(c.listing));
  }
}

}  // namespace
