#pragma once
// Which part of a log a comparison takes: the whole log, a process, a thread
// or a JAS user, found again by its ids in any model of the log.

#include <cstdint>
#include <string>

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

// "whole log", "process 4576", "thread 4576/3268" or "user JDE" (Windows-1252).
std::string NodeText(const ComparedNode& node);

}  // namespace sondar
