/*
 * Types text into the find pane, presses a key and checks the hits listed, the jump from a hit to
 * its entry, and how long the hits stay. Each test builds a fresh Fixture, whose Search method
 * fills the field and sends Return; the hits are then read from the pane's model and compared with
 * the document's own entries. The hits point into the model of the document that was searched, so
 * several tests open, activate, analyse again or close documents to see when the list is kept or
 * emptied. Two further tests cover the clipboard keys of the search field and of the raw data
 * pane, and set the clipboard themselves first.
 */
#include "TestSupport.h"

#include "app/Commands.h"
#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "model/FindEntries.h"
#include "model/LogModel.h"
#include "models/FindModel.h"
#include "panes/FindPane.h"
#include "panes/PaneSet.h"
#include "panes/RawDataPane.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

using namespace sondar;
using namespace sondar::gui;
using test::kJasSample;
using test::kKernelSample;

class FindTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test builds a frame.
    void initTestCase() { InitResources(); }
    void findListsHitsInStoredCase();
    void doubleClickGoesToTheEntry();
    void jasHitsNameTheirUser();
    void hitsGoWithTheirDocument();
    void hitsKeepTheColumnsOfTheirLog();
    void enterInTheListSearches();
    void withoutDocumentFindDoesNothing();
    void pasteAppendsToTheSearchText();
    void rawDataCopiesTheSelection();
};

namespace {

// A main frame with the find pane brought to the front, so that focus and mouse clicks can reach
// it.
struct Fixture : test::CFrameFixture {
    Fixture() {
        frame->Panes().Find()->show();
        frame->Panes().Find()->raise();
    }
    CFindPane& Find() const { return *frame->Panes().Find(); }
    // Goes the way a user does, through the field and its Return key. Callers read the hits right
    // after, so the search has to be finished when the key event returns.
    void Search(const QString& text) {
        Find().Field()->setText(text);
        QTest::keyClick(Find().Field(), Qt::Key_Return);
    }
};

}  // namespace

void FindTest::findListsHitsInStoredCase() {
    Fixture f;
    CLogDocument* document = f.Open(kKernelSample);
    QVERIFY(document);
    f.Search("call");
    CFindModel& hits = f.Find().Hits();
    QAbstractItemModelTester tester(&hits, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The same search asked of the model directly, in capitals. The pane was given "call", so
    // equal counts show that the case typed does not matter.
    const auto expected = FindEntries(document->Doc().Model(), "CALL");
    QVERIFY(!expected.empty());
    QCOMPARE(hits.rowCount(), int(expected.size()));
    QCOMPARE(hits.headerData(0, Qt::Horizontal).toString(), QString("Process"));
    // Becomes true once a message reads "Calling" as it was written, which text turned into
    // capitals for the search would not do.
    bool mixedCase = false;
    for (int row = 0; row < hits.rowCount(); ++row) {
        const QString message = hits.index(row, 2).data().toString();
        QVERIFY(message.contains("call", Qt::CaseInsensitive));
        mixedCase = mixedCase || message.contains("Calling");
        // Compared row by row, so the order of the hits is checked as well as their process and
        // thread ids.
        QCOMPARE(hits.index(row, 0).data().toString(),
                 QString::number(expected[std::size_t(row)]->m_pid));
        QCOMPARE(hits.index(row, 1).data().toString(),
                 QString::number(expected[std::size_t(row)]->m_tid));
    }
    QVERIFY(mixedCase);
    // The router remembers which document the hits came from.
    QCOMPARE(f.frame->Router().FindDocument(), document);
}

void FindTest::doubleClickGoesToTheEntry() {
    Fixture f;
    CLogDocument* document = f.Open(kKernelSample);
    QVERIFY(document);
    f.Search("GetNextUniqueKeyID");
    CFindModel& hits = f.Find().Hits();
    QVERIFY(hits.rowCount() > 0);
    const CLogDetail* hit = hits.Hit(0);

    QTreeView* list = f.Find().Results();
    // visualRect is in the coordinates of the viewport, so the clicks below go to the viewport and
    // not to the list itself.
    const QRect cell = list->visualRect(hits.index(0, 2));
    // An item view accepts a double click on the item it last saw pressed, so a single click goes
    // first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());

    CThreadView& tree = *document->Frame()->ThreadView();
    QVERIFY(tree.Selected());
    QVERIFY(tree.Selected()->As<CThread>());
    QCOMPARE(tree.Selected()->As<CThread>()->m_tid, hit->m_tid);
    CDetailView& detail = *document->Frame()->DetailView();
    // Compares entry addresses, so another entry with the same message would not pass.
    QCOMPARE(detail.Detail().Tree().Entry(detail.Detail().NodeOf(detail.currentIndex())), hit);

    // With a process node selected the tree stays on it; the entry is still found.
    tree.selectionModel()->select(tree.Tree().index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Asks the document for the jump without going through the pane. The same entry must become
    // current while the tree stays on the process.
    document->SelectEntry(*hit);
    QVERIFY(tree.Selected()->As<CProcess>());
    QCOMPARE(detail.Detail().Tree().Entry(detail.Detail().NodeOf(detail.currentIndex())), hit);
}

void FindTest::jasHitsNameTheirUser() {
    Fixture f;
    CLogDocument* document = f.Open(kJasSample);
    QVERIFY(document);
    CThreadView& tree = *document->Frame()->ThreadView();
    tree.selectionModel()->select(tree.Tree().index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    f.Search("select");
    CFindModel& hits = f.Find().Hits();
    QVERIFY(hits.rowCount() > 0);
    QCOMPARE(hits.headerData(0, Qt::Horizontal).toString(), QString("User"));
    // The thread column is hidden by a width of 0. Its cells still hold data, the "0" checked
    // below.
    QCOMPARE(f.Find().Results()->columnWidth(1), 0);
    const QString user = hits.index(0, 0).data().toString();
    // A "0" here would mean that the column shows a number and not the user's name.
    QVERIFY(!user.isEmpty() && user != "0");
    QCOMPARE(hits.index(0, 1).data().toString(), QString("0"));

    // Going to a hit selects its user.
    document->SelectEntry(*hits.Hit(0));
    QVERIFY(tree.Selected()->As<CJASUser>());
    // The user selected in the tree must carry the same name as the row of the hit.
    QCOMPARE(tree.Tree().IndexOf(tree.Selected()->m_item).data().toString(), user);
}

// Follows one list of hits through the closing of another document, a new analysis of its own
// document and the closing of that document.
void FindTest::hitsGoWithTheirDocument() {
    Fixture f;
    CLogDocument* kernel = f.Open(kKernelSample);
    QVERIFY(kernel);
    f.Search("select");
    const int found = f.Find().Hits().rowCount();
    QVERIFY(found > 0);
    CLogDocument* jas = f.Open(kJasSample);
    QVERIFY(jas);

    f.frame->Router().Close(jas);  // not the hits' document: they stay
    QCOMPARE(f.Find().Hits().rowCount(), found);

    // "Analyze" replaces the model the hits point into: they go.
    f.frame->Action(ID_ANALYZE)->trigger();
    // The analysis runs on after the action returns, so the test waits up to ten seconds for it to
    // end.
    QTRY_VERIFY_WITH_TIMEOUT(!kernel->Loading(), 10000);
    QCOMPARE(f.Find().Hits().rowCount(), 0);

    f.Search("select");
    // The fresh model gives as many hits as the first one did.
    QCOMPARE(f.Find().Hits().rowCount(), found);
    f.frame->Action(ID_FILE_CLOSE)->trigger();
    QCOMPARE(f.Find().Hits().rowCount(), 0);
    // Closing the document that was searched also makes the router forget it.
    QVERIFY(!f.frame->Router().FindDocument());
}

// While hits are listed, the columns belong to the log they came from, whichever log is in front.
// With the list empty they follow the log in front.
void FindTest::hitsKeepTheColumnsOfTheirLog() {
    Fixture f;
    CLogDocument* kernel = f.Open(kKernelSample);
    QVERIFY(kernel);
    f.Search("select");
    CFindModel& hits = f.Find().Hits();
    QTreeView* list = f.Find().Results();
    QVERIFY(hits.rowCount() > 0);

    // A JAS log coming to the front does not relabel the kernel log's process ids.
    CLogDocument* jas = f.Open(kJasSample);
    QVERIFY(jas);
    CThreadView& users = *jas->Frame()->ThreadView();
    users.selectionModel()->select(users.Tree().index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(hits.headerData(0, Qt::Horizontal).toString(), QString("Process"));
    // A width of 60 means that the thread column is visible; for JAS hits it is 0.
    QCOMPARE(list->columnWidth(1), 60);

    // The JAS log's own hits, shown while the kernel log is in front.
    f.Search("select");
    QCOMPARE(hits.headerData(0, Qt::Horizontal).toString(), QString("User"));
    f.frame->Documents().Activate(kernel->Frame());
    // Makes sure the kernel log really is in front, or the next two checks would say nothing.
    QCOMPARE(f.frame->Router().Active(), kernel);
    QCOMPARE(hits.headerData(0, Qt::Horizontal).toString(), QString("User"));
    QCOMPARE(list->columnWidth(1), 0);

    // With the hits gone the columns follow the log in front again, at once.
    f.frame->Router().Close(jas);
    QCOMPARE(hits.rowCount(), 0);
    QCOMPARE(hits.headerData(0, Qt::Horizontal).toString(), QString("Process"));
    QCOMPARE(list->columnWidth(1), 60);
    f.frame->Documents().Activate(kernel->Frame());
    CThreadView& tree = *kernel->Frame()->ThreadView();
    // Selecting a node in the kernel log must not change the columns either.
    tree.selectionModel()->select(tree.Tree().index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(hits.headerData(0, Qt::Horizontal).toString(), QString("Process"));
    QCOMPARE(list->columnWidth(1), 60);
}

void FindTest::enterInTheListSearches() {
    Fixture f;
    QVERIFY(f.Open(kKernelSample));
    f.Search("select");
    const int selects = f.Find().Hits().rowCount();
    QVERIFY(selects > 0);
    // The field now holds new text, and the key pressed in the list has to search for that text,
    // not for the old one.
    f.Find().Field()->setText("calling");
    QTreeView* list = f.Find().Results();
    list->setFocus();
    // Key_Enter is the key on the number pad, while Search sends Key_Return, so both keys are
    // covered.
    QTest::keyClick(list, Qt::Key_Enter);
    QVERIFY(f.Find().Hits().rowCount() > 0);
    QVERIFY(f.Find().Hits().index(0, 2).data().toString().contains("Calling"));
}

// With no log open a search gives no hits and no message to the user.
void FindTest::withoutDocumentFindDoesNothing() {
    Fixture f;
    f.Search("anything");
    QCOMPARE(f.Find().Hits().rowCount(), 0);
    QVERIFY(f.notifier.m_texts.isEmpty());
}

void FindTest::pasteAppendsToTheSearchText() {
    Fixture f;
    QLineEdit* field = f.Find().Field();
    field->setText("xyz");
    field->setFocus();
    // A plain line edit would paste at the cursor and give "abcxyz"; this field adds the text at
    // its end.
    field->setCursorPosition(0);
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QString("xyzabc"));

    field->selectAll();  // a selection is not replaced either
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QString("xyzabcabc"));
}

void FindTest::rawDataCopiesTheSelection() {
    Fixture f;
    CRawDataPane& raw = *f.frame->Panes().RawData();
    raw.show();
    raw.raise();
    raw.SetText("SELECT * FROM PRODDTA.F4211");
    QPlainTextEdit* text = raw.Field();
    QVERIFY(text->isReadOnly());

    // A marker: copying with nothing selected must leave the clipboard as it was.
    QApplication::clipboard()->setText("unchanged");
    text->setFocus();
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("unchanged"));

    QTextCursor cursor = text->textCursor();
    cursor.setPosition(9);
    // Keeping the anchor at 9 selects positions 9 to 13, the four letters of FROM and the blank
    // after them.
    cursor.setPosition(14, QTextCursor::KeepAnchor);
    // textCursor gives a copy, so the selection takes effect when the cursor is set back.
    text->setTextCursor(cursor);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("FROM "));

    QTest::keyClick(text, Qt::Key_X);  // cannot be edited
    QCOMPARE(raw.Text(), QString("SELECT * FROM PRODDTA.F4211"));
}

QTEST_MAIN(FindTest)
#include "FindTest.moc"
