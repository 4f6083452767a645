#pragma once
// The browser's left side: the process and the cache handle, both editable
// and read again at each Refresh Data, and the structure's member list.

#include "cache/CacheDS.h"

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QTreeView;

namespace sondar::gui {

class CMemberListModel;

class CCacheDSView final : public QWidget {
    Q_OBJECT
public:
    explicit CCacheDSView(QWidget* parent = nullptr);

    void SetProcess(std::uint32_t pid);
    void SetHandle(const QString& handle);
    QString ProcessText() const;
    QString HandleText() const;
    void FillMembers(const CCacheDS& structure);

    QLineEdit* ProcessEdit() const { return m_process; }
    QLineEdit* HandleEdit() const { return m_handle; }
    QTreeView* MemberList() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QGroupBox* m_group;
    QLineEdit* m_process;
    QLineEdit* m_handle;
    QTreeView* m_list;
    CMemberListModel* m_members;
};

}  // namespace sondar::gui
