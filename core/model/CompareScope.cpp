/*
 * Resolves a node chosen for comparison to the data it covers in a given model, and leads from a
 * result row back to one log entry. ScopeOf is the gate: it checks that the node fits the log and
 * exists, then gathers pointers to the analyses and counts the errors through the Take overloads.
 * CallOf searches those analyses, while StatementOf and ErrorOf go through the raw entry and error
 * lists that ListsOf collects. Where several lists offer a candidate, Earlier settles it by
 * m_index.
 */
#include "model/CompareScope.h"

#include "text/Cp1252.h"

namespace sondar {
namespace {

// The scope receives pointers into the model, not copies, so it is usable while the model and its
// analyses stay in place. Both analyses are dereferenced here and must exist by then.
void Take(ComparisonScope& scope, const CProcess& p) {
    scope.m_functions.push_back(&*p.m_bsfnAnalysis);
    scope.m_tables.push_back(&*p.m_sqlAnalysis);
    scope.CountErrors(p.m_errors);
}

void Take(ComparisonScope& scope, const CThread& t) {
    scope.m_functions.push_back(&*t.m_bsfnAnalysis);
    scope.m_tables.push_back(&*t.m_sqlAnalysis);
    scope.CountErrors(t.m_errors);
}

void Take(ComparisonScope& scope, const CJASUser& u) {
    scope.m_functions.push_back(&u.m_bsfnAnalysis);
    scope.m_tables.push_back(&u.m_sqlAnalysis);
    scope.CountErrors(u.m_errors);
}

const char* KindText(const CLogModel& model) {
    return model.m_format == 1 ? "a JAS log" : "a kernel debug log";
}

}  // namespace

bool ScopeOf(const CLogModel& model, const ComparedNode& node, ComparisonScope& scope,
             std::string& error) {
    // Cleared first, so a failed call leaves an empty scope and not the one from before.
    scope = {};
    const bool jas = model.m_format == 1;
    const bool wantsUser = node.m_kind == ComparedNode::Kind::User;
    // Users belong to JAS logs, processes and threads to kernel logs. A thread asked of a JAS log
    // gives wantsUser false and jas true and is refused; the whole log fits either format.
    if (node.m_kind != ComparedNode::Kind::Log && wantsUser != jas) {
        error = model.m_logPath + " is " + KindText(model) + ": it has no " +
                (jas ? "processes or threads" : "JAS users");
        return false;
    }
    switch (node.m_kind) {
        case ComparedNode::Kind::Log:
            if (jas) {
                for (const auto& [name, user] : model.m_jasUsers)
                    Take(scope, *user);
            } else {
                for (const auto& process : model.m_processes)
                    Take(scope, *process);
            }
            return true;
        case ComparedNode::Kind::Process:
        case ComparedNode::Kind::Thread: {
            const CProcess* process = model.ProcessOf(node.m_pid);
            if (!process) {
                error = model.m_logPath + " has no process " + std::to_string(node.m_pid);
                return false;
            }
            if (node.m_kind == ComparedNode::Kind::Process) {
                Take(scope, *process);
                return true;
            }
            const CThread* thread = process->FindThread(node.m_tid);
            if (!thread) {
                error = model.m_logPath + " has no thread " + std::to_string(node.m_tid) +
                        " in process " + std::to_string(node.m_pid);
                return false;
            }
            Take(scope, *thread);
            return true;
        }
        case ComparedNode::Kind::User: {
            const auto user = model.m_jasUsers.find(node.m_user);
            if (user == model.m_jasUsers.end()) {
                error = model.m_logPath + " has no user " + node.m_user;
                return false;
            }
            Take(scope, *user->second);
            return true;
        }
    }
    return false;
}

std::string ComparisonRefusal(const CLogModel& a, const CLogModel& b) {
    if (a.m_format == b.m_format) return {};
    return std::string("Cannot compare ") + KindText(a) + " with " + KindText(b) + ": " +
           a.m_logPath + " is " + KindText(a) + ", " + b.m_logPath + " is " + KindText(b);
}

namespace {

// Every entry list the node shows, and every error list it keeps.
struct NodeLists {
    std::vector<const std::vector<CLogDetail*>*> entries;
    std::vector<const CLogDetail*> errors;
};

void AddProcess(NodeLists& lists, const CProcess& p) {
    for (const auto& thread : p.m_threads)
        lists.entries.push_back(&thread->m_entries);
    lists.errors.insert(lists.errors.end(), p.m_errors.begin(), p.m_errors.end());
}

// ScopeOf runs here for its checks alone and its scope is thrown away. Its success is what allows
// the lookups below to dereference the process, thread or user without testing for it again.
bool ListsOf(const CLogModel& model, const ComparedNode& node, NodeLists& lists) {
    ComparisonScope scope;
    std::string error;
    if (!ScopeOf(model, node, scope, error)) return false;
    auto addUser = [&lists](const CJASUser& u) {
        lists.entries.push_back(&u.m_entries);
        lists.errors.insert(lists.errors.end(), u.m_errors.begin(), u.m_errors.end());
    };
    switch (node.m_kind) {
        case ComparedNode::Kind::Log:
            for (const auto& process : model.m_processes)
                AddProcess(lists, *process);
            for (const auto& [name, user] : model.m_jasUsers)
                addUser(*user);
            break;
        case ComparedNode::Kind::Process:
            AddProcess(lists, *model.ProcessOf(node.m_pid));
            break;
        case ComparedNode::Kind::Thread: {
            const CThread& t = *model.ProcessOf(node.m_pid)->FindThread(node.m_tid);
            lists.entries.push_back(&t.m_entries);
            lists.errors.insert(lists.errors.end(), t.m_errors.begin(), t.m_errors.end());
            break;
        }
        case ComparedNode::Kind::User:
            addUser(*model.m_jasUsers.find(node.m_user)->second);
            break;
    }
    return true;
}

// Null stands for no candidate yet, so a search can start from null and fold entries in one by
// one.
const CLogDetail* Earlier(const CLogDetail* a, const CLogDetail* b) {
    if (!a) return b;
    if (!b) return a;
    return b->m_index < a->m_index ? b : a;
}

}  // namespace

const CLogDetail* CallOf(const CLogModel& model, const ComparedNode& node, std::string_view name) {
    ComparisonScope scope;
    std::string error;
    if (!ScopeOf(model, node, scope, error)) return nullptr;
    const CLogDetail* longest = nullptr;
    std::uint64_t longestMicros = 0;
    const CLogDetail* first = nullptr;
    for (const CBSFNAnalysis* analysis : scope.m_functions) {
        const auto it = analysis->m_functions.find(name);
        if (it == analysis->m_functions.end()) continue;
        const CBSFNAnalysis::CBSFN& f = it->second;
        // Kept as the fallback for when no measured call is found; the front instance stands for
        // its analysis, and Earlier chooses between analyses.
        if (!f.m_instances.empty()) first = Earlier(first, f.m_instances.front().m_callEntry);
        // Zero means that nothing was measured. A later analysis must beat the best so far: with
        // 900 microseconds held, another 900 is passed over and 901 goes on to the search.
        if (f.m_longest == 0 || (longest && f.m_longest <= longestMicros)) continue;
        for (const auto& instance : f.m_instances) {
            // m_longest is a time without its call, so the call is found by computing the times
            // again; the first instance that matches wins. An instance with a zero start or end
            // has no usable time and is skipped.
            if (instance.m_end != 0 && instance.m_start != 0 &&
                ElapsedMicros(instance.m_start, instance.m_end) == f.m_longest) {
                longest = instance.m_callEntry;
                longestMicros = f.m_longest;
                break;
            }
        }
    }
    return longest ? longest : first;
}

const CLogDetail* StatementOf(const CLogModel& model, const ComparedNode& node,
                              std::string_view table) {
    NodeLists lists;
    if (!ListsOf(model, node, lists)) return nullptr;
    const CLogDetail* found = nullptr;
    for (const auto* entries : lists.entries) {
        for (const CLogDetail* e : *entries) {
            // The first hit is enough for a list, since m_index rises along it; hits from several
            // lists still have to be compared. Hits at 40 and 12 give 12.
            if (e->m_kind == EntryKind::SqlStatement && EqualsNoCase(e->SqlTable(), table)) {
                found = Earlier(found, e);
                break;
            }
        }
    }
    return found;
}

const CLogDetail* ErrorOf(const CLogModel& model, const ComparedNode& node, ErrorType type) {
    NodeLists lists;
    if (!ListsOf(model, node, lists)) return nullptr;
    const CLogDetail* found = nullptr;
    // No early exit here: for the whole log the error lists of several processes or users are
    // joined one after another, so a later element may have a smaller m_index.
    for (const CLogDetail* e : lists.errors)
        if (ErrorTypeOf(*e) == type) found = Earlier(found, e);
    return found;
}

std::string NodeText(const ComparedNode& node) {
    switch (node.m_kind) {
        case ComparedNode::Kind::Log:
            break;
        case ComparedNode::Kind::Process:
            return "process " + std::to_string(node.m_pid);
        case ComparedNode::Kind::Thread:
            return "thread " + std::to_string(node.m_pid) + "/" + std::to_string(node.m_tid);
        case ComparedNode::Kind::User:
            return "user " + node.m_user;
    }
    return "whole log";
}

}  // namespace sondar
