#pragma once
// A log document's window: the thread tree on the left (200 pixels at first)
// and the entry detail view on the right, in one splitter.

#include <QSplitter>

namespace sondar::gui {

class CThreadView;
class CDetailView;

class CChildFrame final : public QSplitter {
    Q_OBJECT
public:
    explicit CChildFrame(const QFont& detailFont, QWidget* parent = nullptr);

    CThreadView* ThreadView() const { return m_threads; }
    CDetailView* DetailView() const { return m_detail; }

    // Gives the thread tree the width the user chose last (`chosen`, 0 for
    // none), or else the width its labels need; never more than `most`.
    void FitThreadTree(int chosen, int most);
    int ThreadTreeWidth() const;

signals:
    // The user dragged the splitter: the tree is now this wide.
    void ThreadTreeWidthChosen(int width);

private:
    CThreadView* m_threads;
    CDetailView* m_detail;
};

}  // namespace sondar::gui
