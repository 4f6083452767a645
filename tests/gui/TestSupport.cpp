/*
 * Gives the desktop tests a main frame to drive without the user's settings, message boxes or real
 * libraries. CFrameFixture ties the parts together: a settings store in a temporary directory, a
 * shown frame on that store, and then a notifier that takes over the frame's messages. A log is
 * opened through the frame's router, and the test waits on the event loop until the outcome is
 * told. CFakeLoader serves tests of library loading: it answers from its lists and keeps every
 * name asked for.
 */
#include "TestSupport.h"

#include "documents/OpenOutcome.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "resources/ImageStrips.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>

#include <cstring>
#include <optional>

namespace sondar::gui::test {

QStringList PrintedTree(const QAbstractItemModel& model, const QModelIndex& parent, int depth) {
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Stays -1 when no strip image matches. The match is by cache key, so an equal picture
        // drawn anew would not be found.
        int icon = -1;
        const qint64 key = index.data(Qt::DecorationRole).value<QPixmap>().cacheKey();
        for (int i = 0; i < StripCount(Strip::Entries); ++i)
            if (StripImage(Strip::Entries, i).cacheKey() == key) icon = i;
        lines.append(QString(depth * 2, ' ') + QStringLiteral("[%1] ").arg(icon) +
                     index.data().toString());
        lines += PrintedTree(model, index, depth + 1);
    }
    return lines;
}

CTempSettings::CTempSettings() : m_previousDir(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
}

CTempSettings::~CTempSettings() {
    // Leave the directory before m_dir, destroyed after this body, removes it.
    QDir::setCurrent(m_previousDir);
}

std::unique_ptr<CSettingsStore> CTempSettings::Store() const {
    return std::make_unique<CSettingsStore>(IniPath());
}

void CRecordingNotifier::Notify(std::string_view text, std::string_view detail) {
    // A string_view need not end in a null, so the length goes along.
    m_texts.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
    m_details.append(QString::fromUtf8(detail.data(), qsizetype(detail.size())));
}

namespace {

// Stands in for the agent's process query when a test names it without an
// entry point of its own: the start-up refresh may meet a real JDE program of
// the machine (a simulator of another test) and must neither call into the
// fake library object nor tell of an error.
std::int32_t QuietProcInfo(std::uint32_t, char16_t*, char16_t*, char16_t*, void*, std::int32_t,
                           std::int32_t*) {
    return 0;
}

class CFakeLibrary final : public ILibrary {
public:
    CFakeLibrary(QStringList symbols, QHash<QString, void*> entryPoints)
        : m_symbols(std::move(symbols)), m_entryPoints(std::move(entryPoints)) {}
    void* Resolve(const char* symbol, int& error) override {
        if (void* entry = m_entryPoints.value(QLatin1String(symbol))) return entry;
        // A name without an entry point gets a non-null address that serves a presence check only:
        // `this` is not a function and must not be called.
        if (m_symbols.contains(QLatin1String(symbol)))
            return std::strcmp(symbol, "JDEGetSetProcInfo") == 0
                       ? reinterpret_cast<void*>(&QuietProcInfo)
                       : this;
        error = kProcNotFound;
        return nullptr;
    }

private:
    QStringList m_symbols;
    QHash<QString, void*> m_entryPoints;
};

}  // namespace

std::unique_ptr<ILibrary> CFakeLoader::Load(const QString& fileName, int& error, QString& reason) {
    // Noted before the check, so failed loads are in the list too.
    m_loaded.append(fileName);
    if (!m_present.contains(fileName)) {
        error = kModuleNotFound;
        reason = fileName + QStringLiteral(": cannot open shared object file");
        return nullptr;
    }
    // The library gets copies of the lists: changing the loader later does not affect a library
    // already loaded.
    return std::make_unique<CFakeLibrary>(m_symbols, m_entryPoints);
}

std::unique_ptr<CMainFrame> MakeFrame(CSettingsStore& store) {
    // The settings go with the frame: a child object is deleted after the
    // frame's own members and its panes.
    auto* settings = new CProgramSettings(store.LoadSettings());
    auto frame = std::make_unique<CMainFrame>(store, *settings);
    settings->setParent(frame.get());
    return frame;
}

std::unique_ptr<CMainFrame> ShownFrame(CSettingsStore& store) {
    auto frame = MakeFrame(store);
    frame->show();
    return frame;
}

// Members are built in the order of their declaration: the frame comes last and is destroyed
// first, while its store and notifier still exist.
CFrameFixture::CFrameFixture() : store(temp.Store()), frame(ShownFrame(*store)) {
    frame->SetNotifier(&notifier);
}

// Defined here because the header only forward declares CMainFrame, and unique_ptr needs the whole
// type to delete it.
CFrameFixture::~CFrameFixture() = default;

CLogDocument* CFrameFixture::Open(const QString& path) {
    std::optional<bool> shown;
    frame->Router().Open(path, [&shown](OpenOutcome o) { shown = o == OpenOutcome::Shown; });
    // Ten seconds without an outcome and an outcome other than Shown both give null.
    if (!QTest::qWaitFor([&shown] { return shown.has_value(); }, 10000) || !*shown) return nullptr;
    return frame->Router().Active();
}

QStringList CFrameFixture::Menus() const {
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions())
        if (action->isVisible()) titles.append(action->text());
    return titles;
}

}  // namespace sondar::gui::test
