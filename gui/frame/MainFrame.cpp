/*
 * Builds the main window and keeps its bars, menus, panes, look and layout in step with the active
 * document and the settings. Construction makes the actions first, since menus and toolbars are
 * filled from them, and restores the layout last, when the bars it refers to exist. A document
 * change comes in through SetDocumentKind, which switches menus and enables commands; a look
 * change goes out to the settings and comes back by their signal. User toolbars are held twice: as
 * definitions that are edited and saved, and as widgets rebuilt from them.
 */
#include "frame/MainFrame.h"

#include "app/Commands.h"
#include "dialogs/CustomizeDialog.h"
#include "documents/DocumentArea.h"
#include "frame/Actions.h"
#include "frame/DocumentRouter.h"
#include "frame/Looks.h"
#include "frame/MessageNotifier.h"
#include "frame/SettingsStore.h"
#include "panes/Pane.h"
#include "panes/PaneSet.h"
#include "resources/ImageStrips.h"
#include "views/ViewSetup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace sondar::gui {

namespace {

// Toolbar order from left to right; a 0 stands for a separator.
constexpr int kStandardButtons[] = {ID_FILE_OPEN,
                                    ID_ANALYZE,
                                    ID_FOLLOW,
                                    ID_CLEAR_DEBUG_FILE,
                                    ID_OPEN_AS_TEXT,
                                    0,
                                    ID_GLOBAL_TABLES,
                                    ID_CONVERT_DATES,
                                    ID_OPTIONS,
                                    ID_JDE_SETTINGS,
                                    0,
                                    ID_APP_ABOUT};
constexpr int kCacheButtons[] = {ID_DEFINE_STRUCTURE, ID_REFRESH_DATA};

// Commands of documents: off until one is active.
constexpr int kDocumentCommands[] = {
    ID_FILE_CLOSE, ID_ANALYZE,   ID_CLEAR_DEBUG_FILE, ID_OPEN_AS_TEXT, ID_WINDOW_MANAGER,
    ID_CLOSE_ALL,  ID_NEXT_PANE, ID_PREV_PANE,        ID_COMPARE_WITH, ID_FOLLOW};

// Qt matches toolbars to a saved state by object name, so the name is built from the definition's
// id, which stays the same when the user renames the bar.
QString UserToolbarObjectName(int id) {
    return QStringLiteral("UserToolbar%1").arg(id);
}

}  // namespace

CMainFrame::CMainFrame(CSettingsStore& store, CProgramSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      m_store(store),
      m_settings(settings),
      m_ownNotifier(std::make_unique<CMessageNotifier>()) {
    m_ownNotifier->SetWindow(this);
    setWindowTitle(QStringLiteral("Sondar"));
    setWindowIcon(ToolbarIcon(QStringLiteral(":/toolbar/sondar.svg")));
    setDockOptions(AnimatedDocks | AllowTabbedDocks | AllowNestedDocks);
    setDocumentMode(false);
    resize(1200, 800);
    m_documents = new CDocumentArea(this);
    setCentralWidget(m_documents);

    m_actions = std::make_unique<CActions>(*this);
    // CMenus calls this callback inside its own constructor, before m_panes is set, which is why
    // FillDockingMenu tests that pointer.
    m_menus = new CMenus(*this, *m_actions, [this](QMenu& menu) { FillDockingMenu(menu); });

    m_standard = MakeToolbar(QStringLiteral("Standard"), QStringLiteral("Standard"));
    for (int id : kStandardButtons) {
        if (id == 0)
            m_standard->addSeparator();
        else
            m_standard->addAction(Action(id));
    }
    AddCustomizeButton(*m_standard);
    m_cacheBar = MakeToolbar(QStringLiteral("Cache Browser"), QStringLiteral("CacheBrowser"));
    for (int id : kCacheButtons)
        m_cacheBar->addAction(Action(id));
    AddCustomizeButton(*m_cacheBar);

    CreateStatusBar();
    m_panes = std::make_unique<CPaneSet>(*this, m_settings, *m_ownNotifier);
    for (int id : kDocumentCommands)
        Action(id)->setEnabled(false);
    for (int id : {ID_DEFINE_STRUCTURE, ID_REFRESH_DATA})
        Action(id)->setEnabled(false);

    // The first look is applied directly, before SettingsChanged is connected; later changes
    // arrive through FollowSettings.
    m_look = m_settings.Settings().m_applicationLook;
    ApplyLook(m_look);
    UpdateLookMarks();
    // The looks are connected to triggered, which setChecked does not emit, so UpdateLookMarks can
    // move the check mark without calling SetLook again.
    for (QAction* look : m_actions->Looks()->actions())
        connect(look, &QAction::triggered, this, [this, look] { SetLook(CommandIdOf(look)); });
    connect(&m_settings, &CProgramSettings::SettingsChanged, this, &CMainFrame::FollowSettings);

    // Must be loaded before RestoreLayout, which builds user toolbars whose buttons index into
    // this list.
    m_userImages = LoadUserImages(QStringLiteral("./UserImages.bmp"));
    m_menus->SetRecentFiles(m_store.RecentFiles());

    connect(Action(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
    connect(Action(ID_VIEW_STATUS_BAR), &QAction::toggled, statusBar(), &QWidget::setVisible);
    connect(Action(ID_VIEW_CUSTOMIZE), &QAction::triggered, this, &CMainFrame::Customize);

    m_router = new CDocumentRouter(*this, m_settings);
    if (!RestoreLayout()) ApplyDefaultLayout();
}

// Null brings back the frame's own message boxes. Router and panes are switched together so that
// both report to the same place.
void CMainFrame::SetNotifier(INotifier* notifier) {
    m_router->SetNotifier(notifier ? notifier : m_ownNotifier.get());
    m_panes->SetNotifier(notifier ? notifier : m_ownNotifier.get());
}

INotifier& CMainFrame::OwnNotifier() const {
    return *m_ownNotifier;
}

CMainFrame::~CMainFrame() {
    // The documents go first, and quietly: the tabs they leave must not steer
    // menus that are already gone.
    m_documents->disconnect(this);
    m_documents->disconnect(m_router);
    // Deleted by hand while the actions, menus and panes still exist; the members holding actions
    // and panes are destroyed once this body ends.
    delete m_router;
}

QAction* CMainFrame::Action(int commandId) const {
    return m_actions->Get(commandId);
}

QToolBar* CMainFrame::MakeToolbar(const QString& title, const QString& objectName) {
    auto* toolbar = new QToolBar(title, this);
    // saveState and restoreState identify the bar by this name, so changing it loses the bar's
    // saved position.
    toolbar->setObjectName(objectName);
    toolbar->setIconSize(kImageSize);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, toolbar);
    return toolbar;
}

// The small drop-down at a toolbar's end that offers "Customize...".
void CMainFrame::AddCustomizeButton(QToolBar& toolbar) {
    QToolButton* button =
        MenuButton(toolbar, QStringLiteral("CustomizeButton"), QStringLiteral("Customize"));
    button->menu()->addAction(Action(ID_VIEW_CUSTOMIZE));
    toolbar.addWidget(button);
}

void CMainFrame::CreateStatusBar() {
    auto* ready = new QLabel(QStringLiteral("Ready"), statusBar());
    ready->setObjectName(QStringLiteral("ReadyPane"));
    statusBar()->addWidget(ready, 1);
    // Pointer size in bits: 8 bytes give "64 bit", 4 bytes give "32 bit".
    auto* bitness = new QLabel(QStringLiteral("%1 bit").arg(sizeof(void*) * 8), statusBar());
    bitness->setObjectName(QStringLiteral("BitnessIndicator"));
    bitness->setProperty("commandId", int(ID_INDICATOR_BITNESS));
    bitness->setAlignment(Qt::AlignCenter);
    bitness->setMinimumWidth(
        bitness->fontMetrics().horizontalAdvance(QStringLiteral("Bitness ...")) + 8);
    statusBar()->addPermanentWidget(bitness);
}

QList<QToolBar*> CMainFrame::UserToolbarWidgets() const {
    return m_userBars;
}

// The order of the loops matters, because the close commands are also in kDocumentCommands. With a
// cache browser the first loop turns ID_FILE_CLOSE off as not being a log command, and the second
// turns it on again.
void CMainFrame::SetDocumentKind(DocumentKind kind) {
    m_kind = kind;
    m_menus->SetDocumentKind(kind);
    const bool log = kind == DocumentKind::Log;
    for (int id : kDocumentCommands)
        Action(id)->setEnabled(log);
    // Every document window can be closed; the Cache commands need a browser.
    for (int id : {ID_FILE_CLOSE, ID_CLOSE_ALL})
        Action(id)->setEnabled(kind != DocumentKind::None);
    for (int id : {ID_DEFINE_STRUCTURE, ID_REFRESH_DATA})
        Action(id)->setEnabled(kind == DocumentKind::Cache);
    if (kind == DocumentKind::None) SetDocumentTitle(QString());
}

void CMainFrame::SetDocumentTitle(const QString& title) {
    setWindowTitle(title.isEmpty() ? QStringLiteral("Sondar")
                                   : title + QStringLiteral(" - Sondar"));
}

void CMainFrame::ClearAnalysisPanes() {
    m_panes->ClearAnalysisPanes();
}

// For a new look this only changes the settings; FollowSettings does the applying when
// SettingsChanged arrives. The id is also written to the store at once, so it does not wait for
// the layout to be saved at closing.
void CMainFrame::SetLook(int look) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // FollowSettings ignores a look equal to m_look, so choosing the current one again has to be
    // handled here. The marks are set again too, since the click may have changed them.
    if (look == m_look) {  // chosen again: applied again
        ApplyLook(look);
        UpdateLookMarks();
    }
    // The settings are replaced as a whole, so the change is made on a copy that keeps the other
    // values.
    CSondarSettings settings = m_settings.Settings();
    settings.m_applicationLook = look;
    m_settings.SetSettings(std::move(settings));
    m_store.SetApplicationLook(look);
    m_store.Sync();
    QApplication::restoreOverrideCursor();
}

void CMainFrame::FollowSettings(const CSondarSettings& settings) {
    // Other settings raise the same signal; without this test each such change would restyle the
    // application.
    if (settings.m_applicationLook == m_look) return;
    m_look = settings.m_applicationLook;
    ApplyLook(m_look);
    UpdateLookMarks();
}

void CMainFrame::UpdateLookMarks() {
    for (QAction* action : m_actions->Looks()->actions())
        action->setChecked(CommandIdOf(action) == m_look);
}

// Rebuilds the user toolbars from scratch: the old widgets are deleted, then one bar is made per
// definition. The definitions are kept as given, for the customise dialog and SaveLayout.
void CMainFrame::SetUserToolbars(const UserToolbars& toolbars) {
    for (QToolBar* bar : m_userBars) {
        removeToolBar(bar);
        delete bar;
    }
    m_userBars.clear();
    m_userDefs = toolbars;
    for (const UserToolbar& definition : m_userDefs) {
        QToolBar* bar = MakeToolbar(definition.m_name, UserToolbarObjectName(definition.m_id));
        bar->setProperty("commandId", definition.m_id);
        for (const UserButton& button : definition.m_buttons) {
            QAction* command = Action(button.m_command);
            // A command without an action gets no button, but stays in the definition and is saved
            // with it.
            if (command == nullptr) continue;
            // With three pictures, indexes 0 to 2 take this branch; a negative or larger index
            // falls back to the command's own action and icon.
            if (button.m_image >= 0 && button.m_image < m_userImages.size()) {
                // A user picture: a button of its own that runs the command.
                QAction* pictured =
                    bar->addAction(QIcon(m_userImages[button.m_image]), command->text());
                pictured->setProperty("commandId", button.m_command);
                pictured->setToolTip(command->toolTip());
                pictured->setStatusTip(command->statusTip());
                pictured->setEnabled(command->isEnabled());
                // Text and tips are copied once, while the enabled state is followed. The pictured
                // action is the connection's context, so the connection ends when its toolbar is
                // deleted and the lambda cannot touch a dead action.
                connect(command, &QAction::changed, pictured,
                        [pictured, command] { pictured->setEnabled(command->isEnabled()); });
                // Clicking triggers the real command, so whatever is connected to that one runs
                // without knowing about the copy.
                connect(pictured, &QAction::triggered, command, &QAction::trigger);
            } else {
                bar->addAction(command);
            }
        }
        AddCustomizeButton(*bar);
        m_userBars.append(bar);
    }
}

void CMainFrame::Customize() {
    CCustomizeDialog dialog(m_userDefs, m_userImages, this);
    // Cancelling leaves both the toolbars and the stored layout as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    SetUserToolbars(dialog.Toolbars());
    SaveLayout();
}

void CMainFrame::FillDockingMenu(QMenu& menu) {
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        // findChildren also descends into documents and panes; the parent test keeps their
        // toolbars out of this menu.
        if (bar->parentWidget() == this) menu.addAction(bar->toggleViewAction());
    }
    menu.addSeparator();
    for (CPane* pane : m_panes ? m_panes->All() : QList<CPane*>())
        menu.addAction(pane->toggleViewAction());
    menu.addSeparator();
    menu.addAction(Action(ID_VIEW_CUSTOMIZE));
    QAction* reset = menu.addAction(QStringLiteral("Reset Layout"));
    connect(reset, &QAction::triggered, this, &CMainFrame::ApplyDefaultLayout);
}

// Qt calls this for a right click on the bars or dock areas, and the caller takes ownership, so a
// new menu is made per call.
QMenu* CMainFrame::createPopupMenu() {
    auto* menu = new QMenu(this);
    FillDockingMenu(*menu);
    return menu;
}

// Adding a toolbar that is already in the window moves it, so this serves as first placement and
// as "Reset Layout" alike. User toolbars are placed again, not removed.
void CMainFrame::ApplyDefaultLayout() {
    for (QToolBar* bar : {m_standard, m_cacheBar}) {
        addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
    }
    for (QToolBar* bar : m_userBars) {
        addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
    }
    m_panes->ApplyDefaultLayout();
}

// Returns false when the caller should apply the default layout: nothing saved, another layout
// version, or a state Qt rejects.
bool CMainFrame::RestoreLayout() {
    const auto saved = m_store.ReadLayout();
    if (!saved) return false;
    // Done before the version check, so a layout from another version still gives the window its
    // size and position.
    if (!saved->m_geometry.isEmpty()) restoreGeometry(saved->m_geometry);
    if (saved->m_version != kLayoutVersion) return false;
    // The user toolbars must exist before restoreState, which can only place bars it finds by
    // name.
    SetUserToolbars(ParseUserToolbars(saved->m_userToolbars));
    // The default places every pane first, so whatever the saved state does
    // not mention still has a place.
    ApplyDefaultLayout();
    if (!restoreState(saved->m_state, kLayoutVersion)) return false;
    m_raisePanes = true;
    return true;
}

void CMainFrame::RaiseFloatingPanes() {
    for (CPane* pane : m_panes->All())
        if (pane->isFloating() && pane->isVisible()) pane->raise();
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The zero timer runs the raise once control is back in the event loop, after the show has
    // been handled. The flag stays set, because the first activation may restack the windows once
    // more.
    if (m_raisePanes) QTimer::singleShot(0, this, &CMainFrame::RaiseFloatingPanes);
}

// The window manager stacks the frame when it maps it, above what came before.
void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // ActivationChange also comes when the window loses focus, hence the isActiveWindow test.
    // Clearing the flag makes this happen once, so later activations leave the user's stacking
    // alone.
    if (event->type() == QEvent::ActivationChange && m_raisePanes && isActiveWindow()) {
        m_raisePanes = false;
        RaiseFloatingPanes();
    }
}

int CMainFrame::ThreadTreeWidth() const {
    return m_store.ThreadTreeWidth();
}

void CMainFrame::SetThreadTreeWidth(int width) {
    m_store.SetThreadTreeWidth(width);
}

void CMainFrame::SaveLayout() {
    // The version is stored beside the state and inside it; RestoreLayout checks the first itself
    // and restoreState checks the second.
    m_store.WriteLayout({kLayoutVersion, saveGeometry(), saveState(kLayoutVersion),
                         SerializeUserToolbars(m_userDefs)});
    m_store.Sync();
}

// Moves the path to the front without duplicates: with A, B, C stored, opening C gives C, A, B.
// The oldest entries drop off beyond kRecentFileCount.
void CMainFrame::AddRecentFile(const QString& path) {
    QStringList files = m_store.RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFileCount)
        files.removeLast();
    m_store.SetRecentFiles(files);
    m_menus->SetRecentFiles(files);
}

void CMainFrame::RemoveRecentFile(const QString& path) {
    QStringList files = m_store.RecentFiles();
    // A path that is not listed changes nothing, so neither store nor menu is touched.
    if (files.removeAll(path) == 0) return;
    m_store.SetRecentFiles(files);
    m_menus->SetRecentFiles(files);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Saved before the base class handles the close, while bars and panes are still shown as the
    // user left them.
    SaveLayout();
    QMainWindow::closeEvent(event);
}

}  // namespace sondar::gui
