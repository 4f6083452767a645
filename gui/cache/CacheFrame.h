#pragma once
// A cache browser's window: the structure view on the left (250 pixels at
// first), the records on the right taking the rest, with a line under them
// saying how many there are.

#include <QWidget>

class QLabel;
class QSplitter;
class QTableView;

namespace sondar::gui {

class CCacheDSView;
class CCacheRecordsModel;

class CCacheFrame final : public QWidget {
    Q_OBJECT
public:
    CCacheFrame(CCacheRecordsModel& records, QWidget* parent = nullptr);

    CCacheDSView* StructureView() const { return m_structure; }
    QTableView* DataView() const { return m_data; }
    QLabel* RecordCount() const { return m_count; }
    void ShowRecordCount(const QString& text);
    // Every column at its initial width, after the structure changed.
    void ResetColumnWidths();

private:
    QSplitter* m_splitter;
    CCacheDSView* m_structure;
    QTableView* m_data;
    QLabel* m_count;
};

}  // namespace sondar::gui
