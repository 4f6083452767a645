#include "FuzzSupport.h"

#include <cstdlib>

#include "model/LineReader.h"

namespace sondar::fuzz {
namespace {

// Keeps the sums alive so reading the texts is not optimised away.
volatile std::uint64_t g_sink = 0;

std::uint64_t Touch(std::string_view s) {
    std::uint64_t sum = s.size();
    for (char c : s)
        sum += static_cast<unsigned char>(c);
    return sum;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Every list of the model holds entries of this document, at their own index.
void CheckEntry(const CSondarDoc& doc, const CLogDetail* e) {
    Check(e != nullptr);
    Check(e->m_index < doc.m_entries.size());
    Check(doc.m_entries[e->m_index] == e);
    Check(e->m_document == &doc);
}

}  // namespace

bool ReadInput(const std::uint8_t* data, std::size_t size, FuzzInput& in) {
    if (size < kPrefix) return false;
    in.tabCount = data[0] % 4;
    // Odd values set a message column, some of them beyond the longest raw line.
    in.messageColumn = (data[1] & 1) != 0 ? data[1] * 37 : 0;
    in.headerStyle = data[2] & 1;
    in.pidFilter = (data[2] & 2) != 0 ? data[3] : 0;
    static constexpr float kThresholds[] = {1.0f, 0.0f, 0.5f, 2.0f};
    in.settings.m_threshold = kThresholds[(data[2] >> 2) & 3];
    in.settings.m_cacheAnalysis = (data[2] & 0x10) == 0;
    in.log = std::string_view(reinterpret_cast<const char*>(data) + kPrefix, size - kPrefix);
    return true;
}

void Prepare(CSondarDoc& doc, const FuzzInput& in) {
    doc.m_tabCount = in.tabCount;
    doc.m_messageColumn = in.messageColumn;
    doc.m_headerStyle = in.headerStyle;
    doc.m_pidFilter = in.pidFilter;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != '\r' && text[i] != '\n' && i - start < LineReader::kMaxLine)
            continue;
        if (!end || i > start) lines.push_back(text.substr(start, i - start));
        start = (!end && (text[i] == '\r' || text[i] == '\n')) ? i + 1 : i;
    }
    return lines;
}

void WalkModel(CSondarDoc& doc) {
    std::uint64_t sum = 0;
    for (const CLogDetail* e : doc.m_entries) {
        CheckEntry(doc, e);
        sum += Touch(e->m_message) + Touch(e->m_threadName) + Touch(e->m_eventText) +
               Touch(e->m_sqlTable) + Touch(e->m_jasLevel) + Touch(e->m_jasUser) +
               Touch(e->m_jasComponent) + Touch(e->m_month.view());
        Check(e->m_returnValue >= 0 && e->m_returnValue <= 9);
    }
    for (const auto& process : doc.m_processes) {
        Check(process->m_threads.size() == process->m_threadMap.size());
        for (const CLogDetail* e : process->m_errors)
            CheckEntry(doc, e);
        for (const auto& thread : process->m_threads) {
            Check(thread->m_pid == process->m_pid);
            for (const CLogDetail* e : thread->m_entries) {
                CheckEntry(doc, e);
                Check(e->m_pid == process->m_pid && e->m_tid == thread->m_tid);
            }
            for (const CLogDetail* e : thread->m_errors)
                CheckEntry(doc, e);
            if (thread->m_lastSql != nullptr) CheckEntry(doc, thread->m_lastSql);
        }
    }
    for (const CLogDetail* e : doc.m_timingGaps) {
        CheckEntry(doc, e);
        Check(e->m_gap > 0.0f);
    }
    for (const auto& [name, user] : doc.m_jasUsers) {
        sum += Touch(name);
        for (const CLogDetail* e : user->m_entries)
            CheckEntry(doc, e);
        for (const CLogDetail* e : user->m_errors)
            CheckEntry(doc, e);
        if (user->m_pendingSql != nullptr) CheckEntry(doc, user->m_pendingSql);
        if (user->m_pendingCall != nullptr) CheckEntry(doc, user->m_pendingCall);
    }
    g_sink = g_sink + sum;
}

}  // namespace sondar::fuzz
