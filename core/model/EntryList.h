#pragma once
// The model's owning list of entries: a list of chunks, so an entry's
// address never changes while the list grows and other lists can hold plain
// pointers. Readers build whole chunks on their own threads and hand them over.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "base/LogDetail.h"
#include "platform/ModelMemory.h"

namespace sondar {

// Entries in a run of neighbours, in the model's own memory.
using EntryVector = std::vector<CLogDetail, platform::ModelAllocator<CLogDetail>>;

class EntryList {
public:
    static constexpr std::size_t kChunk = 8192;

    // Appends a fresh entry (every field zero or empty) and returns it.
    CLogDetail* Append() {
        if (m_chunks.empty() || !m_chunks.back().open ||
            m_chunks.back().data.size() == m_chunks.back().data.capacity()) {
            m_starts.push_back(m_size);
            m_chunks.push_back({{}, true});
            // Small logs stay small: chunks grow with the list up to kChunk entries.
            // A chunk never grows past what it reserved, so its entries stay put.
            m_chunks.back().data.reserve(std::clamp<std::size_t>(m_size, 64, kChunk));
        }
        CLogDetail* e = &m_chunks.back().data.emplace_back();
        e->m_index = static_cast<std::uint32_t>(m_size++);
        return e;
    }
    // Takes over entries built elsewhere. Their m_index is left to the caller
    // (it is their position here, from size() before the call on), so a
    // thread that touches them anyway writes it.
    void Adopt(EntryVector entries) {
        if (entries.empty()) return;
        m_starts.push_back(m_size);
        m_size += entries.size();
        m_chunks.push_back({std::move(entries), false});
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The list owns the entries but hands them out for change, as a list of pointers would.
    CLogDetail* operator[](std::size_t i) const {
        auto it = std::upper_bound(m_starts.begin(), m_starts.end(), i);
        const std::size_t c = static_cast<std::size_t>(it - m_starts.begin()) - 1;
        return &m_chunks[c].data[i - m_starts[c]];
    }
    CLogDetail* back() const { return &m_chunks.back().data.back(); }
    // The entries as runs of neighbours in memory, in file order, for walks
    // that split the list into ranges.
    std::size_t ChunkCount() const { return m_chunks.size(); }
    std::span<CLogDetail> ChunkEntries(std::size_t c) const { return m_chunks[c].data; }
    void clear() {
        m_chunks.clear();
        m_starts.clear();
        m_size = 0;
    }

    class iterator {
    public:
        iterator(const EntryList* list, std::size_t chunk, std::size_t i)
            : m_list(list), m_chunk(chunk), m_i(i) {}
        CLogDetail* operator*() const { return &m_list->m_chunks[m_chunk].data[m_i]; }
        iterator& operator++() {
            if (++m_i == m_list->m_chunks[m_chunk].data.size()) {
                ++m_chunk;
                m_i = 0;
            }
            return *this;
        }
        bool operator==(const iterator& o) const { return m_chunk == o.m_chunk && m_i == o.m_i; }

    private:
        const EntryList* m_list;
        std::size_t m_chunk;
        std::size_t m_i;
    };
    iterator begin() const { return {this, 0, 0}; }
    iterator end() const { return {this, m_chunks.size(), 0}; }

private:
    struct Chunk {
        EntryVector data;
        bool open;  // Append may add to it
    };
    mutable std::vector<Chunk> m_chunks;
    std::vector<std::size_t> m_starts;  // index of each chunk's first entry
    std::size_t m_size = 0;
};

}  // namespace sondar
