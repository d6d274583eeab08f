// Lays a list out over as few lines as fit a width, breaking between items,
// so that a long list reads in a terminal without being cut.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The items joined by separator after lead, broken into lines of at most
// width columns; each further line starts with indent spaces. An item wider
// than a line is broken between its words (a word wider than a line stands
// alone). Lines carry no trailing blanks.
std::vector<std::string> WrapItems(const std::string &lead, const std::vector<std::string> &items,
                                   const std::string &separator, size_t width, size_t indent);
