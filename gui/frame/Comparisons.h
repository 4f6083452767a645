#pragma once
// The frame's comparison documents: "Compare With..." (the Session menu and
// a tree node's menu) asks for the other log and the node of each side and
// opens a tab "A ↔ B"; a double-click on one of its rows shows that row's
// entry on each side in its own document. A comparison holds copies of the
// figures, so it outlives the logs it was made from.

#include "compare/CompareDialog.h"
#include "compare/CompareListModel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace sondar {
class INotifier;
}

namespace sondar::gui {

class CComparisonView;
class CLogDocument;
class CMainFrame;

class CComparisons final : public QObject {
    Q_OBJECT
public:
    explicit CComparisons(CMainFrame& frame);
    ~CComparisons() override;

    void SetNotifier(INotifier* notifier) { m_notifier = notifier; }
    // Stand-ins for the dialog and the file dialog (tests).
    using Prompt = std::function<std::optional<CompareChoice>(const CompareRequest&)>;
    void SetPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    void SetFilePrompt(std::function<QString()> prompt) { m_filePrompt = std::move(prompt); }

    // Asks what to compare the document (its node `nodeA`) with, then opens the comparison.
    void CompareWith(CLogDocument* document, const ComparedNode& nodeA = {});
    // Opens the comparison of two documents' nodes; null (after saying why) when they
    // cannot be compared.
    CComparisonView* Compare(CLogDocument* a, const ComparedNode& nodeA, CLogDocument* b,
                             const ComparedNode& nodeB);

    struct Document {
        QPointer<CLogDocument> a;
        QPointer<CLogDocument> b;
        ComparedNode nodeA;
        ComparedNode nodeB;
        QString title;
        QPointer<CComparisonView> view;  // the document deletes it
        Document() = default;
        Document(const Document&) = delete;
        Document& operator=(const Document&) = delete;
        ~Document();
    };
    const std::vector<std::unique_ptr<Document>>& Documents() const { return m_documents; }
    void Close(const QWidget* window);
    Document* Active() const;

    // Shows the row's entry on both sides, each in its own document.
    void ShowRow(const Document& document, CCompareListModel::Table table, std::size_t row);

private slots:
    void TreeCompareRequested(const sondar::ComparedNode& node);

private:
    void ConnectTrees();
    void ActiveChanged();
    bool ShowOnSide(CLogDocument* document, const ComparedNode& node, const CLogDetail* entry);
    Document* DocumentOf(const QWidget* window) const;
    CLogDocument* LogOf(const QWidget* tree) const;

    CMainFrame& m_frame;
    INotifier* m_notifier;
    Prompt m_prompt;
    std::function<QString()> m_filePrompt;
    std::vector<std::unique_ptr<Document>> m_documents;
    // The tab that was current before the command now running: a close of
    // the log before it must not close the comparison that follows it.
    QPointer<QWidget> m_settled;
};

}  // namespace sondar::gui
