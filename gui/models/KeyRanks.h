#pragma once
// Dense ranks of many byte strings, for sorting a list by a text key: the
// keys are ordered once by an MSD radix pass over 8-byte chunks, so a row
// sort afterwards compares two small numbers instead of two far-apart texts.

#include <cstdint>
#include <string_view>
#include <vector>

namespace sondar::gui {

// Key k is bytes[starts[k], starts[k + 1]); `starts` holds one offset more
// than there are keys. The answer holds a rank per key: equal keys share
// one, and a key ordered before another by unsigned byte order (a prefix
// before its extensions) has the smaller rank. Ranks run from 0 without gaps.
std::vector<std::uint32_t> RankKeys(std::string_view bytes,
                                    const std::vector<std::uint32_t>& starts);

}  // namespace sondar::gui
