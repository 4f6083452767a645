#pragma once
// The document's owning list of entries: chunks of fixed size, so an entry's
// address never changes while the list grows and other lists can hold plain pointers.

#include <cstddef>
#include <memory>
#include <vector>

#include "model/LogDetail.h"

namespace sondar {

class EntryList {
public:
    static constexpr std::size_t kChunk = 8192;

    // Appends a fresh entry (every field zero or empty) and returns it.
    CLogDetail* Append() {
        if (m_size % kChunk == 0) {
            m_chunks.push_back(std::make_unique_for_overwrite<CLogDetail[]>(kChunk));
        }
        // Constructed here rather than zeroed with the chunk: the entry is written while hot.
        CLogDetail* e = &m_chunks.back()[m_size % kChunk];
        *e = CLogDetail{};
        e->m_index = static_cast<std::uint32_t>(m_size);
        ++m_size;
        return e;
    }
    // Drops the entry appended last (used when a parsed line is filtered out).
    void RemoveLast() {
        --m_size;
        m_chunks.back()[m_size % kChunk] = CLogDetail{};
        if (m_size % kChunk == 0) m_chunks.pop_back();
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    CLogDetail* operator[](std::size_t i) const { return &m_chunks[i / kChunk][i % kChunk]; }
    CLogDetail* back() const { return (*this)[m_size - 1]; }
    void clear() {
        m_chunks.clear();
        m_size = 0;
    }

    class iterator {
    public:
        iterator(const EntryList* list, std::size_t i) : m_list(list), m_i(i) {}
        CLogDetail* operator*() const { return (*m_list)[m_i]; }
        iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator==(const iterator& o) const { return m_i == o.m_i; }

    private:
        const EntryList* m_list;
        std::size_t m_i;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, m_size}; }

private:
    std::vector<std::unique_ptr<CLogDetail[]>> m_chunks;
    std::size_t m_size = 0;
};

}  // namespace sondar
