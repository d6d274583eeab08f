// Line edits of the text files a rename reaches, made on the files
// themselves (never through the stores, see account_rename_complete.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

// Rewrites the lines of a file through change, which edits a line (without
// its line break) and says whether it did; the file is replaced, synced,
// only when a line changed. A missing file holds nothing to rename. 0 or -1.
int AccountRenameRewriteLines(const char *path, const std::function<bool(std::string &line)> &change);

// The line's fields, parted by ":" as in the account files, and the line
// they make.
std::vector<std::string> AccountRenameFields(const std::string &line, char separator = ':');
std::string AccountRenameJoin(const std::vector<std::string> &fields);
