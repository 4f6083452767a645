/*
 * Loads the two logs one after the other, narrows each to its chosen process or the whole log,
 * compares them and writes the result to standard output. The checks all come before the output is
 * opened, so a refused comparison writes nothing there.
 */
#include "CompareCommand.h"

#include <cstdio>
#include <memory>

#include "CompareWriter.h"
#include "Loading.h"
#include "model/LogModel.h"

namespace sondar::cli {
namespace {

constexpr int kFailed = 1;

// The loaded models, kept until the process ends: the system takes their
// memory back at once, where freeing their millions of pieces takes a while.
const CLogModel* g_kept[2] = {nullptr, nullptr};

ComparedNode NodeOf(std::optional<std::uint32_t> pid) {
    ComparedNode node;
    if (pid) {
        node.m_kind = ComparedNode::Kind::Process;
        node.m_pid = *pid;
    }
    return node;
}

std::unique_ptr<CLogModel> Load(const CliOptions& options, const std::string& file) {
    CliOptions one = options;
    one.file = file;
    // The whole log is loaded; NodeOf() and ScopeOf() pick the process of each side later.
    one.pid = 0;
    LoadStats stats;
    return LoadModel(one, stats);
}

void Refuse(const std::string& reason) {
    StderrNotifier().Notify(reason + ".", "");
}

}  // namespace

int RunCompare(const CliOptions& options) {
    std::unique_ptr<CLogModel> a = Load(options, options.file);
    if (!a) return kFailed;
    std::unique_ptr<CLogModel> b = Load(options, options.fileB);
    if (!b) return kFailed;
    if (const std::string refusal = ComparisonRefusal(*a, *b); !refusal.empty()) {
        Refuse(refusal);
        return kFailed;
    }
    const ComparedLog sideA{options.file, NodeOf(options.pidA)};
    const ComparedLog sideB{options.fileB, NodeOf(options.pidB)};
    ComparisonScope scopeA;
    ComparisonScope scopeB;
    std::string error;
    if (!ScopeOf(*a, sideA.node, scopeA, error) || !ScopeOf(*b, sideB.node, scopeB, error)) {
        Refuse(error);
        return kFailed;
    }
    const CLogComparison comparison(scopeA, scopeB);

    Output out(stdout);
    if (options.json) {
        JsonWriter json(out);
        WriteComparisonJson(comparison, sideA, sideB, options, json);
    } else {
        WriteComparisonText(comparison, sideA, sideB, options, out);
    }
    // Flushed before the status is decided, so that a failed write, as on a full disk, ends with
    // 1.
    if (!out.Flush()) {
        std::perror("sondar-cli: write error");
        return kFailed;
    }
    // Given up only now that the comparison and the writers are done with them; on the failure
    // paths the pointers still free the models.
    g_kept[0] = a.release();
    g_kept[1] = b.release();
    return 0;
}

}  // namespace sondar::cli
