/*
 * Counts SQL statements by table and verb, with one record for each table name whatever its case.
 * An entry goes from AddEntry to Find, which searches for the address of its table text among
 * those already met. Only a new address goes on to Lookup, which compares names, and then to
 * Remember. Records are passed around as indices because m_tables moves its elements as it grows;
 * this code only appends to it, so a remembered index stays good.
 */
#include "analysis/SQLAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "text/Cp1252.h"

namespace sondar {

namespace {

std::size_t StorageHash(const void* storage) {
    // The low bits of the product depend only on the low bits of the address, so the shift drops
    // 20 of them and leaves better mixed ones for the mask.
    const auto p = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(storage));
    return static_cast<std::size_t>(p * 0x9E3779B97F4A7C15ull >> 20);
}

}  // namespace

std::size_t CSQLAnalysis::Lookup(std::string_view table) {
    if (!m_byName) {
        for (std::size_t i = 0; i < m_tables.size(); ++i) {
            if (EqualsNoCase(m_tables[i].m_name, table)) return i;
        }
        // Up to eight names are compared one by one. The ninth puts those eight in the map and is
        // then added below as record 8.
        if (m_tables.size() < kScannedNames) {
            m_tables.push_back({std::string(table)});
            return m_tables.size() - 1;
        }
        m_byName = std::make_unique<std::unordered_map<std::string, std::size_t>>();
        for (std::size_t i = 0; i < m_tables.size(); ++i)
            m_byName->emplace(ToUpper(m_tables[i].m_name), i);
    }
    auto [byName, added] = m_byName->try_emplace(ToUpper(table), m_tables.size());
    if (added) m_tables.push_back({std::string(table)});
    return byName->second;
}

void CSQLAnalysis::Insert(const void* storage, std::size_t record) {
    const std::size_t mask = m_slots - 1;
    std::size_t i = StorageHash(storage) & mask;
    // A free slot is told by its record, not by its storage: null is a valid key, that of the
    // empty name.
    while (m_byStorage[i].record != kFree)
        i = (i + 1) & mask;
    m_byStorage[i] = {storage, record};
}

void CSQLAnalysis::Remember(const void* storage, std::size_t record) {
    if (!m_byStorage && m_storages < kInlineStorages) {
        m_inline[m_storages++] = {storage, record};
        return;
    }
    // At most half full, so a probe always ends at a free slot.
    if (2 * (static_cast<std::size_t>(m_storages) + 1) > m_slots) {
        // The third address makes 8 slots and moves the two inline ones in; the fifth makes 16.
        // Each one is inserted anew because its place depends on the mask.
        const std::uint32_t slots = std::max<std::uint32_t>(8, 2 * m_slots);
        std::unique_ptr<Slot[]> old = std::exchange(m_byStorage, std::make_unique<Slot[]>(slots));
        const std::uint32_t oldSlots = std::exchange(m_slots, slots);
        if (old) {
            for (std::uint32_t i = 0; i < oldSlots; ++i) {
                if (old[i].record != kFree) Insert(old[i].storage, old[i].record);
            }
        } else {
            for (const Slot& s : m_inline)
                Insert(s.storage, s.record);
        }
    }
    Insert(storage, record);
    ++m_storages;
}

std::size_t CSQLAnalysis::Find(const CLogDetail& statement) {
    // No record: the empty name, as is an empty text, whose storage is null too.
    const void* storage = statement.m_extra ? statement.m_extra->m_sqlTable.id() : nullptr;
    if (m_byStorage) {
        const std::size_t mask = m_slots - 1;
        for (std::size_t i = StorageHash(storage) & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_byStorage[i];
            if (slot.record == kFree) break;
            if (slot.storage == storage) return slot.record;
        }
    } else {
        for (std::uint32_t i = 0; i < m_storages; ++i) {
            if (m_inline[i].storage == storage) return m_inline[i].record;
        }
    }
    const std::size_t record = Lookup(statement.SqlTable());
    Remember(storage, record);
    return record;
}

void CSQLAnalysis::AddEntry(const CLogDetail* entry) {
    if (entry->m_kind != EntryKind::SqlStatement) return;
    // Names that differ only in case never both get a record, so at most one
    // record matches: the one filed under the upper-cased name.
    const std::size_t hit = Find(*entry);
    // The reference is taken after Find, which may move the records when it adds one.
    CSQLTable& record = m_tables[hit];
    switch (entry->m_sqlVerb) {
        case 1:
            ++record.m_selects;
            break;
        case 2:
            ++record.m_updates;
            break;
        case 3:
            ++record.m_inserts;
            break;
        case 4:
            ++record.m_deletes;
            break;
        // Any other verb counts nothing, though Find has already made a record for its table.
        default:
            break;
    }
}

}  // namespace sondar
