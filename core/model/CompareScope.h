#pragma once
// Which part of a log a comparison takes: the whole log, a process, a thread
// or a JAS user, found again by its ids in any model of the log.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/LogComparison.h"
#include "model/LogModel.h"

namespace sondar {

struct ComparedNode {
    enum class Kind : std::uint8_t { Log, Process, Thread, User };
    Kind m_kind = Kind::Log;
    std::uint32_t m_pid = 0;
    std::uint32_t m_tid = 0;
    std::string m_user;  // Windows-1252, as the log spells it
};

// The analyses and errors of the node in the model. The whole log takes every
// process of a kernel log, every user of a JAS log. False, with the reason in
// `error`, when the model has no such node.
bool ScopeOf(const CLogModel& model, const ComparedNode& node, ComparisonScope& scope,
             std::string& error);

// Why the two logs cannot be compared, naming both files; empty when they can
// (both kernel debug logs, or both JAS logs).
std::string ComparisonRefusal(const CLogModel& a, const CLogModel& b);

// The entry a row of a comparison leads to on one side, or null when the
// node has none: the function's longest measured call (its first call when
// none was measured), the table's first statement (ignoring case), the first
// error entry of the type, each in log order.
const CLogDetail* CallOf(const CLogModel& model, const ComparedNode& node, std::string_view name);
const CLogDetail* StatementOf(const CLogModel& model, const ComparedNode& node,
                              std::string_view table);
const CLogDetail* ErrorOf(const CLogModel& model, const ComparedNode& node, ErrorType type);

// "whole log", "process 4576", "thread 4576/3268" or "user JDE" (Windows-1252).
std::string NodeText(const ComparedNode& node);

}  // namespace sondar
