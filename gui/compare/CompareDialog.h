#pragma once
// "Compare With...": the log to compare with (another open log, the same one,
// or one to open) and the node of each side, the whole log by default.

#include "model/CompareScope.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;

namespace sondar::gui {

// What the dialog starts from: the open logs (the first is side A) and the node of A.
struct CompareRequest {
    QStringList titles;  // of the open logs, A first
    // The same logs' models, held while the dialog runs: a read that ends
    // meanwhile replaces a log's model but not these.
    std::vector<std::shared_ptr<const CLogModel>> models;
    ComparedNode nodeA;
};

struct CompareChoice {
    int logB = 0;  // index into the request's logs; -1: open another log
    ComparedNode nodeA;
    ComparedNode nodeB;  // the whole log when another log is to be opened
};

class CCompareDialog final : public QDialog {
    Q_OBJECT
public:
    CCompareDialog(const CompareRequest& request, QWidget* parent = nullptr);

    // What OK takes; also while the dialog is not shown.
    CompareChoice Choice() const;
    QComboBox* LogB() const { return m_logB; }
    QComboBox* NodeA() const { return m_nodeA; }
    QComboBox* NodeB() const { return m_nodeB; }

    // The nodes a log offers: the whole log, then its processes each followed
    // by its threads, or its users.
    static std::vector<ComparedNode> NodesOf(const CLogModel& model);
    static QString NodeLabel(const ComparedNode& node);

private:
    void FillNodes(QComboBox& box, const CLogModel* model, const ComparedNode& chosen);

    const CompareRequest& m_request;
    QComboBox* m_logB;
    QComboBox* m_nodeA;
    QComboBox* m_nodeB;
    std::vector<ComparedNode> m_nodesA;
    std::vector<ComparedNode> m_nodesB;
};

}  // namespace sondar::gui
