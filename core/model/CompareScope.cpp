#include "model/CompareScope.h"

namespace sondar {
namespace {

void Take(ComparisonScope& scope, const CProcess& p) {
    scope.m_functions.push_back(&p.m_bsfnAnalysis);
    scope.m_tables.push_back(&p.m_sqlAnalysis);
    scope.CountErrors(p.m_errors);
}

void Take(ComparisonScope& scope, const CThread& t) {
    scope.m_functions.push_back(&t.m_bsfnAnalysis);
    scope.m_tables.push_back(&t.m_sqlAnalysis);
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
    scope = {};
    const bool jas = model.m_format == 1;
    const bool wantsUser = node.m_kind == ComparedNode::Kind::User;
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
            const auto thread = process->m_threadMap.find(node.m_tid);
            if (thread == process->m_threadMap.end()) {
                error = model.m_logPath + " has no thread " + std::to_string(node.m_tid) +
                        " in process " + std::to_string(node.m_pid);
                return false;
            }
            Take(scope, *thread->second);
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
