#pragma once
// The program's one top-level window: menus, the "Standard" and "Cache
// Browser" toolbars, user toolbars, the status bar and the ten panes.

#include "app/ProgramSettings.h"
#include "app/UserToolbars.h"
#include "base/Notifier.h"
#include "frame/Menus.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QToolBar;

namespace sondar::gui {

class CActions;
class CDocumentRouter;
class CMessageNotifier;
class CDocumentArea;
class CPaneSet;
class CSettingsStore;

class CMainFrame final : public QMainWindow {
    Q_OBJECT
public:
    // Creates bars and panes, applies the look of `settings` and restores the
    // saved layout (the default one at a first start or when it cannot be
    // restored). `settings` must outlive the frame, which follows them.
    CMainFrame(CSettingsStore& store, CProgramSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QAction* Action(int commandId) const;
    CPaneSet& Panes() const { return *m_panes; }
    CDocumentArea& Documents() const { return *m_documents; }
    QToolBar* StandardToolbar() const { return m_standard; }
    QToolBar* CacheToolbar() const { return m_cacheBar; }
    QList<QToolBar*> UserToolbarWidgets() const;
    const UserToolbars& UserToolbarDefinitions() const { return m_userDefs; }
    const QList<QPixmap>& UserImages() const { return m_userImages; }

    void SetDocumentKind(DocumentKind kind);
    DocumentKind ActiveDocumentKind() const { return m_kind; }
    // The caption: "<document title> - Sondar", or "Sondar" with no document.
    void SetDocumentTitle(const QString& title);
    void ClearAnalysisPanes();

    // Commands 205 to 219: the look of the program's settings, its style and
    // palette now, the id in ApplicationLook.
    void SetLook(int look);
    int Look() const { return m_look; }

    void SetUserToolbars(const UserToolbars& toolbars);
    // Opens the customise dialog; OK applies and saves the new toolbars.
    void Customize();

    void ApplyDefaultLayout();
    void SaveLayout();
    // The width a document's thread tree takes: the one the user chose last, 0 for none.
    int ThreadTreeWidth() const;
    void SetThreadTreeWidth(int width);
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);
    CMenus& Menus() const { return *m_menus; }
    CDocumentRouter& Router() const { return *m_router; }
    CProgramSettings& ProgramSettings() const { return m_settings; }

    // Who shows the documents' messages; the frame's own message boxes unless set.
    void SetNotifier(INotifier* notifier);
    INotifier& OwnNotifier() const;

    static constexpr int kLayoutVersion = 2;  // 2: the Timeline

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    QToolBar* MakeToolbar(const QString& title, const QString& objectName);
    void AddCustomizeButton(QToolBar& toolbar);
    void CreateStatusBar();
    void FillDockingMenu(QMenu& menu);
    bool RestoreLayout();
    void UpdateLookMarks();
    // Applies a look the settings name when it is not the one shown.
    void FollowSettings(const CSondarSettings& settings);
    // Floating panes the layout brought back come up in front of the frame.
    void RaiseFloatingPanes();

    CSettingsStore& m_store;
    CProgramSettings& m_settings;
    std::unique_ptr<CMessageNotifier> m_ownNotifier;
    CDocumentRouter* m_router = nullptr;
    std::unique_ptr<CActions> m_actions;
    std::unique_ptr<CPaneSet> m_panes;
    CMenus* m_menus = nullptr;
    CDocumentArea* m_documents = nullptr;
    QToolBar* m_standard = nullptr;
    QToolBar* m_cacheBar = nullptr;
    QList<QToolBar*> m_userBars;
    UserToolbars m_userDefs;
    QList<QPixmap> m_userImages;
    DocumentKind m_kind = DocumentKind::None;
    int m_look = 210;           // the look applied
    bool m_raisePanes = false;  // until the frame is first shown and active
};

}  // namespace sondar::gui
