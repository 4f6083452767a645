#include "models/KeyRanks.h"

#include <algorithm>

namespace sondar::gui {

namespace {

// How many key bytes a chunk covers; a tail of kMore says the key goes on.
constexpr std::size_t kChunk = 8;
constexpr std::uint32_t kMore = kChunk + 1;

struct Item {
    std::uint64_t m_chunk;  // the key's bytes at the current depth, big-endian, zero-padded
    std::uint32_t m_tail;   // how many key bytes are left at that depth, at most kMore
    std::uint32_t m_key;
};

struct Range {
    std::size_t m_begin;
    std::size_t m_end;
    std::size_t m_depth;
};

void LoadChunk(Item& item, std::string_view bytes, const std::vector<std::uint32_t>& starts,
               std::size_t depth) {
    const std::size_t start = starts[item.m_key] + depth;
    const std::size_t left = starts[item.m_key + 1] - start;
    const std::size_t count = std::min(left, kChunk);
    std::uint64_t chunk = 0;
    for (std::size_t i = 0; i < kChunk; ++i)
        chunk = chunk << 8 | (i < count ? static_cast<unsigned char>(bytes[start + i]) : 0u);
    item.m_chunk = chunk;
    item.m_tail = std::uint32_t(std::min<std::size_t>(left, kMore));
}

// Padding cannot mix up "a" and "a\0": their chunks are equal, and the
// shorter tail, the prefix, comes first.
bool Before(const Item& a, const Item& b) {
    return a.m_chunk != b.m_chunk ? a.m_chunk < b.m_chunk : a.m_tail < b.m_tail;
}

bool Same(const Item& a, const Item& b) {
    return a.m_chunk == b.m_chunk && a.m_tail == b.m_tail;
}

}  // namespace

std::vector<std::uint32_t> RankKeys(std::string_view bytes,
                                    const std::vector<std::uint32_t>& starts) {
    const std::size_t keys = starts.empty() ? 0 : starts.size() - 1;
    std::vector<Item> items(keys);
    for (std::size_t k = 0; k < keys; ++k)
        items[k].m_key = std::uint32_t(k);
    // Marks the first item of every run of equal keys once the items are in order.
    std::vector<std::uint8_t> firstOfKey(keys, 0);
    // Runs still sharing all bytes so far wait here rather than on the call stack,
    // so a long run of equal keys cannot overflow it.
    std::vector<Range> pending;
    if (keys > 0) pending.push_back({0, keys, 0});
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        const auto begin = items.begin() + std::ptrdiff_t(range.m_begin);
        const auto end = items.begin() + std::ptrdiff_t(range.m_end);
        for (auto item = begin; item != end; ++item)
            LoadChunk(*item, bytes, starts, range.m_depth);
        std::sort(begin, end, Before);
        for (auto run = begin; run != end;) {
            const auto runEnd =
                std::find_if_not(run, end, [&](const Item& i) { return Same(i, *run); });
            firstOfKey[std::size_t(run - items.begin())] = 1;
            if (runEnd - run > 1 && run->m_tail == kMore)
                pending.push_back({std::size_t(run - items.begin()),
                                   std::size_t(runEnd - items.begin()), range.m_depth + kChunk});
            run = runEnd;
        }
    }
    std::vector<std::uint32_t> ranks(keys);
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < keys; ++i) {
        if (firstOfKey[i] && i > 0) ++rank;
        ranks[items[i].m_key] = rank;
    }
    return ranks;
}

}  // namespace sondar::gui
