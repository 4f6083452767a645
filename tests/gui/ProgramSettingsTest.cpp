// The program's settings have one owner: a change is announced once and the
// frame, the log documents and the JDE Processes pane follow it; a load keeps
// the analysis settings it started with.
#include "TestSupport.h"
#include "app/ProgramSettings.h"
#include "documents/LogDocument.h"
#include "frame/MainFrame.h"
#include "model/LogModel.h"
#include "models/ProcessRowsModel.h"
#include "panes/PaneSet.h"
#include "panes/ProcessesPane.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QSignalSpy>
#include <QTest>

using namespace sondar;
using namespace sondar::gui;

namespace {

const QString kPanesLog = QStringLiteral(SONDAR_GUI_FIXTURES "/panes-kernel.log");

void Select(CLogDocument& document, int process, int thread) {
    const CThreadTreeModel& tree = document.Frame()->ThreadView()->Tree();
    document.Frame()->ThreadView()->selectionModel()->select(
        tree.index(thread, 0, tree.index(process, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QStringList ProcessIds(const CProcessesPane& pane) {
    QStringList ids;
    for (int r = 0; r < pane.Rows().rowCount(); ++r)
        ids.append(pane.Rows().index(r, 0).data().toString());
    return ids;
}

// Reads the log again and waits until the new model is shown.
bool Analyze(CLogDocument& document) {
    QSignalSpy analyzed(&document, &CLogDocument::Analyzed);
    document.Analyze();
    return analyzed.wait(10000);
}

}  // namespace

class ProgramSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void oneChangeReachesEveryFollower();
    void aLookChosenIsTheSettingsLook();
    void aLoadKeepsTheAnalysisSettingsItStartedWith();
};

void ProgramSettingsTest::oneChangeReachesEveryFollower() {
    test::CFrameFixture f;
    CLogDocument* document = f.Open(kPanesLog);
    QVERIFY(document);
    Select(*document, 0, 0);
    CDetailView& detail = *document->Frame()->DetailView();
    QCOMPARE(detail.font().family(), QStringLiteral("Courier New"));
    CProcessesPane& pane = *f.frame->Panes().Processes();
    QCOMPARE(pane.Timer().interval(), 10000);
    pane.SetEnumerator([] { return std::vector<ProcessImage>{{11, "fda.exe"}, {12, "bash"}}; });
    pane.Refresh();
    QCOMPARE(ProcessIds(pane), QStringList({"11"}));

    CProgramSettings& settings = f.frame->ProgramSettings();
    QSignalSpy changed(&settings, &CProgramSettings::SettingsChanged);
    CSondarSettings chosen = settings.Settings();
    chosen.m_fontName = "DejaVu Sans Mono";
    chosen.m_fontHeight = 20;
    chosen.m_rate = 30;
    chosen.m_jdeApps = {{"bash", true}};
    settings.SetSettings(chosen);
    QCOMPARE(changed.count(), 1);

    // The timer runs at the new rate at once; the next refresh watches the new list.
    QVERIFY(pane.Timer().isActive());
    QCOMPARE(pane.Timer().interval(), 30000);
    pane.Refresh();
    QCOMPARE(ProcessIds(pane), QStringList({"12"}));
    // The detail view takes the font at its next fill.
    QCOMPARE(detail.font().family(), QStringLiteral("Courier New"));
    Select(*document, 0, 1);
    QCOMPARE(detail.font().family(), QStringLiteral("DejaVu Sans Mono"));
    QVERIFY(detail.font().pixelSize() > 0 && detail.font().pixelSize() <= 20);

    // Auto refresh off stops the timer; the same refresh again leaves it running as it ran.
    chosen.m_autoRefresh = false;
    settings.SetSettings(chosen);
    QVERIFY(!pane.Timer().isActive());
    chosen.m_autoRefresh = true;
    settings.SetSettings(chosen);
    QCOMPARE(pane.Timer().interval(), 30000);
    QCOMPARE(changed.count(), 3);
}

void ProgramSettingsTest::aLookChosenIsTheSettingsLook() {
    test::CFrameFixture f;
    CProgramSettings& settings = f.frame->ProgramSettings();
    QSignalSpy changed(&settings, &CProgramSettings::SettingsChanged);
    f.frame->Action(218)->trigger();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(settings.Settings().m_applicationLook, 218);
    QCOMPARE(f.frame->Look(), 218);
    QCOMPARE(f.store->ApplicationLook(), 218);

    // A look the settings name from elsewhere is applied and marked.
    CSondarSettings chosen = settings.Settings();
    chosen.m_applicationLook = 210;
    settings.SetSettings(chosen);
    QCOMPARE(f.frame->Look(), 210);
    QVERIFY(f.frame->Action(210)->isChecked());
    QVERIFY(!f.frame->Action(218)->isChecked());
}

// panes-kernel.log has three gaps of more than a second, one of them of more than 100.
void ProgramSettingsTest::aLoadKeepsTheAnalysisSettingsItStartedWith() {
    test::CFrameFixture f;
    CLogDocument* document = f.Open(kPanesLog);
    QVERIFY(document);
    QCOMPARE(document->Doc().Model().m_timingGaps.size(), std::size_t(3));

    CProgramSettings& settings = f.frame->ProgramSettings();
    CSondarSettings chosen = settings.Settings();
    chosen.m_analysis.m_threshold = 100.0f;
    // The load is on its way when the settings change: it measures with 1 s.
    QSignalSpy analyzed(document, &CLogDocument::Analyzed);
    document->Analyze();
    QVERIFY(document->Loading());
    settings.SetSettings(chosen);
    QVERIFY(analyzed.wait(10000));
    QCOMPARE(document->Doc().Model().Settings().m_threshold, 1.0f);
    QCOMPARE(document->Doc().Model().m_timingGaps.size(), std::size_t(3));

    QVERIFY(Analyze(*document));
    QCOMPARE(document->Doc().Model().Settings().m_threshold, 100.0f);
    QCOMPARE(document->Doc().Model().m_timingGaps.size(), std::size_t(1));
}

QTEST_MAIN(ProgramSettingsTest)
#include "ProgramSettingsTest.moc"
