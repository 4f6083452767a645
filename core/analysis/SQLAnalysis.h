#pragma once
// SQL statement counts per table and verb of one process, thread or JAS user.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/FrontList.h"
#include "base/LogDetail.h"

namespace sondar {

class CSQLAnalysis {
public:
    class CSQLTable {
    public:
        std::string m_name;  // as the first statement that named it spelled it
        std::int32_t m_selects = 0;
        std::int32_t m_inserts = 0;
        std::int32_t m_updates = 0;
        std::int32_t m_deletes = 0;
    };

    CSQLAnalysis() = default;
    CSQLAnalysis(const CSQLAnalysis&) = delete;
    CSQLAnalysis& operator=(const CSQLAnalysis&) = delete;

    // Counts one SqlStatement entry; any other kind is ignored.
    void AddEntry(const CLogDetail* entry);

    std::vector<CSQLTable> m_tables;  // in the order first seen
    // Filled by the log readers: statements longer than the threshold, newest first.
    FrontList<CLogDetail*> m_longStatements;

private:
    // The record of each upper-cased name, and of each name's storage: a text's
    // storage never holds another text, and interned names repeat theirs, so a
    // name seen before is found by its address alone, without reading it (each
    // reading thread interns a table once). Most threads name one or two tables,
    // and a log may have a million of them: the first storages stand in the
    // object and the first names are compared one by one; the flat storage table
    // and the name map are made only when a thread goes past those.
    struct Slot {
        const void* storage = nullptr;
        std::size_t record = kFree;
    };
    static constexpr std::size_t kFree = static_cast<std::size_t>(-1);
    static constexpr std::uint32_t kInlineStorages = 2;
    static constexpr std::size_t kScannedNames = 8;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> m_byName;
    std::unique_ptr<Slot[]> m_byStorage;  // open addressing, m_slots slots, or null
    std::uint32_t m_slots = 0;
    std::uint32_t m_storages = 0;  // storages remembered, inline or in the table
    Slot m_inline[kInlineStorages];
    std::size_t Find(const CLogDetail& statement);  // its table's record, made on first sight
    std::size_t Lookup(std::string_view table);     // by name
    void Remember(const void* storage, std::size_t record);
    void Insert(const void* storage, std::size_t record);  // into the flat table
};

}  // namespace sondar
