/*
 * Fills in the fields of the cache structure dialog, clicks its buttons and compares what comes
 * out: the rows of the list, the structure behind it and the messages sent to a recording
 * notifier. Widgets are found by object name, so those names are part of what the tests rely on.
 * The fixture wraps a dialog around a parsed declaration, while okAndCancel runs the modal Define
 * call and drives it from a timer. Where a path is needed, a lambda takes the place of the file
 * dialog and returns one.
 */
#include "TestSupport.h"

#include "cache/CacheStructureDialog.h"
#include "cache/CdsFile.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace sondar;
using namespace sondar::gui;

// Qt Test calls the private slots as tests, except those ending in _data, which fill the table for
// the slot of the same name: addValidates runs once for each row of addValidates_data.
class CacheStructureDialogTest : public QObject {
    Q_OBJECT
private slots:
    void controls();
    void addValidates_data();
    void addValidates();
    void parseShowsTheSize();
    void removeTakesTheSelectedRow();
    void okAndCancel_data();
    void okAndCancel();
    void saveAndLoad();
    void failedLoadKeepsTheMembers();
    void fileDialogsStartWithCdsFiles();
};

namespace {

// Lets a test write its starting members and its expected ones in the same C notation, and compare
// whole structures with QCOMPARE.
CCacheDS Parsed(const char16_t* text) {
    CCacheDS ds;
    ds.ParseStructure(text);
    return ds;
}

// A dialog over a structure, its messages recorded and its list model checked.
struct CDialogFixture {
    // Without an argument the dialog starts with an empty structure, which addValidates needs to
    // tell a refused add from an accepted one.
    explicit CDialogFixture(const CCacheDS& structure = {})
        : dialog(notifier, QStringLiteral("MyCache"), QStringLiteral("MyCache_12"), structure) {
        list = dialog.findChild<QTreeView*>(QStringLiteral("members"));
        // Attached before a test touches the dialog, so the model's signals are checked during
        // each later edit. In QtTest mode a broken model rule counts as a failure of the running
        // test.
        tester = std::make_unique<QAbstractItemModelTester>(
            list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    template <typename T>
    T* Child(const char* name) {
        // Gives null when no child has both this type and this name. The callers dereference the
        // result at once, so renaming a widget in the dialog means renaming it here too.
        return dialog.findChild<T*>(QLatin1String(name));
    }
    void Click(const char* button) { Child<QPushButton>(button)->click(); }
    // setPlainText replaces the earlier declaration, so a second Parse in one test sees its own
    // text alone.
    void Parse(const QString& text) {
        Child<QPlainTextEdit>("declaration")->setPlainText(text);
        Click("parse");
    }
    // The list's rows as "name type length" lines.
    QStringList Rows() const {
        // Reads the model, not the painted view, so that scrolling and column widths do not
        // matter. An empty model gives an empty list.
        QStringList rows;
        const QAbstractItemModel* model = list->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            rows << cells.join(' ');
        }
        return rows;
    }

    // The order of these members matters. The dialog's constructor takes the notifier, so the
    // notifier has to exist first; destruction runs backwards, so the tester goes before the
    // dialog that holds the list, and the notifier goes last.
    test::CRecordingNotifier notifier;
    CCacheStructureDialog dialog;
    QTreeView* list = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace

void CacheStructureDialogTest::controls() {
    CDialogFixture f(Parsed(u"JCHAR szName[11];"));
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Define Cache Structure"));
    QCOMPARE(f.Child<QLineEdit>("cacheName")->text(), QStringLiteral("MyCache"));
    QVERIFY(f.Child<QLineEdit>("cacheName")->isReadOnly());
    QCOMPARE(f.Child<QLineEdit>("instanceName")->text(), QStringLiteral("MyCache_12"));
    QVERIFY(f.Child<QLineEdit>("instanceName")->isReadOnly());
    QCOMPARE(f.Child<QLineEdit>("arraySize")->text(), QStringLiteral("1"));
    auto* types = f.Child<QComboBox>("dataType");
    // No type is chosen at the start; adding a member in that state gives the "Data Type is
    // required" message of addValidates.
    QCOMPARE(types->currentIndex(), -1);
    QStringList items;
    for (int i = 0; i < types->count(); ++i)
        items << types->itemText(i);
    QCOMPARE(items, (QStringList{"bool", "char", "int", "JCHAR", "JDEDATE", "long", "MATH_NUMERIC",
                                 "unsigned int", "unsigned long"}));
    const QAbstractItemModel* model = f.list->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Column Name"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Data Type"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Array Size"));
    QCOMPARE(f.list->columnWidth(0), 100);
    QCOMPARE(f.list->columnWidth(1), 70);
    QCOMPARE(f.list->columnWidth(2), 60);
    QCOMPARE(f.Rows(), QStringList{"szName JCHAR 11"});
    // Only digits can be typed into the array size.
    QTest::keyClicks(f.Child<QLineEdit>("arraySize"), "x-2");
    // The field already held "1". Of the three keys typed, "x" and "-" are turned away and "2" is
    // appended, which gives "12".
    QCOMPARE(f.Child<QLineEdit>("arraySize")->text(), QStringLiteral("12"));
}

// Each row fills either message or row and leaves the other empty: an empty message means that the
// add succeeds, an empty row that nothing was added. The part of row after the slash holds the
// type code, the element size and the signedness, which the list does not show.
void CacheStructureDialogTest::addValidates_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("array");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("row");

    const QString badArray = QStringLiteral("Array size must be a whole number from 1 to 99999999");
    QTest::newRow("no name") << ""
                             << "int"
                             << "1"
                             << "Column name is required"
                             << "";
    QTest::newRow("no type") << "n"
                             << ""
                             << "1"
                             << "Data Type is required"
                             << "";
    QTest::newRow("array empty") << "n"
                                 << "int"
                                 << "" << badArray << "";
    QTest::newRow("array 0") << "n"
                             << "int"
                             << "0" << badArray << "";
    // One more than the largest size allowed, 99999999; the "largest array" row takes that limit
    // itself.
    QTest::newRow("array too big") << "n"
                                   << "int"
                                   << "100000000" << badArray << "";
    // Name, type and size are all wrong here, yet one message is expected, so the array size has
    // to be checked before the other two.
    QTest::newRow("array checked first") << ""
                                         << ""
                                         << "0" << badArray << "";
    QTest::newRow("int") << "n"
                         << "int"
                         << "1"
                         << ""
                         << "n int 1 / 1 4 signed";
    // The list shows the type as plain "long". That it is unsigned is kept in the member's own
    // flag, hence the "unsigned" after the slash.
    QTest::newRow("unsigned long") << "n"
                                   << "unsigned long"
                                   << "1"
                                   << ""
                                   << "n long 1 / 2 4 unsigned";
    QTest::newRow("largest array") << "sz"
                                   << "JCHAR"
                                   << "99999999"
                                   << ""
                                   << "sz JCHAR 99999999 / 7 2 signed";
    // The [3] is cut off the name and wins over the 7 in the size field, which leaves a member
    // "code" of length 3.
    QTest::newRow("name overrides the array") << "code[3]"
                                              << "char"
                                              << "7"
                                              << ""
                                              << "code char 3 / 6 1 signed";
}

void CacheStructureDialogTest::addValidates() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, array);
    QFETCH(QString, message);
    QFETCH(QString, row);
    CDialogFixture f;
    f.Child<QLineEdit>("columnName")->setText(name);
    // findText gives -1 for the empty type of the "no type" row, and setCurrentIndex(-1) clears
    // the choice.
    f.Child<QComboBox>("dataType")->setCurrentIndex(f.Child<QComboBox>("dataType")->findText(type));
    // setText does not ask the field's validator, so texts such as "0" or an empty one get through
    // to the check made by the add button.
    f.Child<QLineEdit>("arraySize")->setText(array);
    f.Click("add");
    // Compares the whole list of messages, so a second message after the first would fail too.
    QCOMPARE(f.notifier.m_texts, message.isEmpty() ? QStringList{} : QStringList{message});
    if (row.isEmpty()) {
        QVERIFY(f.dialog.Structure().Empty());
        QVERIFY(f.Rows().isEmpty());
        return;
    }
    QCOMPARE(f.dialog.Structure().Count(), std::size_t(1));
    const CMember& m = f.dialog.Structure().Members()[0];
    // Puts the visible row and the hidden fields into one string, for example "n int 1" and " / 1
    // 4 signed".
    QCOMPARE(f.Rows().first() + QStringLiteral(" / %1 %2 %3")
                                    .arg(m.m_typeCode)
                                    .arg(m.m_elementSize)
                                    .arg(m.m_unsigned ? "unsigned" : "signed"),
             row);
}

void CacheStructureDialogTest::parseShowsTheSize() {
    CDialogFixture f(Parsed(u"int old;"));
    f.Parse(
        QStringLiteral("typedef struct {\n  JCHAR szName[11];\n  unsigned long nCount;\n"
                       "  MATH_NUMERIC mnAmount; /* the total */\n} MYCACHE;\n"));
    QCOMPARE(f.Rows(),
             (QStringList{"szName JCHAR 11", "nCount long 1", "mnAmount MATH_NUMERIC 1"}));
    // Parsing reports the size through the notifier even when it succeeds. The leading space
    // belongs to the message.
    QCOMPARE(f.notifier.m_texts, QStringList{" size: 76"});
    // Text without any member still replaces the structure: the list is emptied and a size of 0
    // reported, unlike a failed load, which keeps the old members.
    f.Parse(QStringLiteral("nothing to see"));
    QVERIFY(f.Rows().isEmpty());
    QCOMPARE(f.notifier.m_texts.last(), QStringLiteral(" size: 0"));
}

void CacheStructureDialogTest::removeTakesTheSelectedRow() {
    CDialogFixture f(Parsed(u"int a; int b; int c;"));
    f.Click("remove");  // nothing selected
    QCOMPARE(f.Rows().size(), 3);
    // The Rows flag widens the one index to the whole of row 1, the member b.
    f.list->selectionModel()->select(
        f.list->model()->index(1, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    f.Click("remove");
    QCOMPARE(f.Rows(), (QStringList{"a int 1", "c int 1"}));
    QCOMPARE(f.dialog.Structure(), Parsed(u"int a; int c;"));
    // Also covers the first click, the one with nothing selected: it removes nothing and says
    // nothing.
    QVERIFY(f.notifier.m_texts.isEmpty());
}

void CacheStructureDialogTest::okAndCancel_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void CacheStructureDialogTest::okAndCancel() {
    QFETCH(bool, confirm);
    const CCacheDS before = Parsed(u"int only;");
    // Define edits this copy through a reference; before stays untouched for the comparison at the
    // end.
    CCacheDS structure = before;
    test::CRecordingNotifier notifier;
    bool edited = false;
    // The dialog runs modally: a timer edits it and closes it as the user would.
    QTimer::singleShot(0, [&] {
        // The timer was set before Define, which does not return until the dialog closes. It fires
        // inside the dialog's own event loop, when the dialog is the active modal widget.
        auto* dialog = qobject_cast<CCacheStructureDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("members"));
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        dialog->findChild<QPushButton*>(QStringLiteral("remove"))->click();
        // Proves that the removal reached the dialog. Without it the Cancel row would pass even if
        // the click had done nothing.
        edited = dialog->Structure().Empty();
        if (confirm)
            dialog->accept();
        else
            dialog->reject();
    });
    QCOMPARE(CCacheStructureDialog::Define(nullptr, notifier, "C", "I", structure), confirm);
    QVERIFY(edited);
    // Confirming hands the emptied structure back to the caller; cancelling leaves the caller's
    // structure as it was.
    QCOMPARE(structure, confirm ? CCacheDS{} : before);
}

void CacheStructureDialogTest::saveAndLoad() {
    test::CTempSettings temp;
    const QString path = temp.Path(QStringLiteral("Cache.cds"));
    const CCacheDS saved = Parsed(u"JCHAR szName[11]; unsigned long n; char* p;");
    {
        CDialogFixture f(saved);
        // The first chooser answers for load, the second for save. The one a test does not use is
        // null.
        f.dialog.SetPathChoosers(nullptr, [&](QWidget*) { return path; });
        f.Click("save");
        QVERIFY(f.notifier.m_texts.isEmpty());
    }
    CCacheDS read;
    std::string error;
    // Reads the file without the dialog, so that a mistake made alike in the dialog's saving and
    // loading could not hide.
    QVERIFY(LoadCdsFile(QFile::encodeName(path).toStdString(), read, error));
    QCOMPARE(read, saved);

    CDialogFixture f(Parsed(u"int replaced;"));
    QString answer;
    f.dialog.SetPathChoosers([&](QWidget*) { return answer; }, nullptr);
    f.Click("load");  // the file dialog cancelled
    QCOMPARE(f.Rows(), QStringList{"replaced int 1"});
    // The lambda holds answer by reference, so setting it here changes what the next click on load
    // receives.
    answer = path;
    f.Click("load");
    // Loading replaces the members and does not append to them. The pointer p is listed as plain
    // "char"; the comparison of structures below covers what the list leaves out.
    QCOMPARE(f.Rows(), (QStringList{"szName JCHAR 11", "n long 1", "p char 1"}));
    QCOMPARE(f.dialog.Structure(), saved);
    QVERIFY(f.notifier.m_texts.isEmpty());
}

void CacheStructureDialogTest::failedLoadKeepsTheMembers() {
    test::CTempSettings temp;
    const QString path = temp.Path(QStringLiteral("Broken.cds"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    file.write(QByteArray("\x01\x00\xFF\xFF\x02\x00", 6));
    // Closing writes out the buffered bytes before the dialog opens the same path.
    file.close();
    const CCacheDS before = Parsed(u"int kept;");
    CDialogFixture f(before);
    f.dialog.SetPathChoosers(
        [&](QWidget*) { return path; },
        [&](QWidget*) { return temp.Path(QStringLiteral("no-such-dir/x.cds")); });
    f.Click("load");
    QCOMPARE(f.notifier.m_texts.size(), 1);
    QVERIFY2(f.notifier.m_texts[0].startsWith(path), qPrintable(f.notifier.m_texts[0]));
    QVERIFY2(f.notifier.m_texts[0].contains("not a cache definition file"),
             qPrintable(f.notifier.m_texts[0]));
    // A refused file must change neither the structure nor the list, so both are compared with the
    // state before the click.
    QCOMPARE(f.dialog.Structure(), before);
    QCOMPARE(f.Rows(), QStringList{"kept int 1"});
    f.Click("save");
    // One message from the load and one from the save, whose folder does not exist.
    QCOMPARE(f.notifier.m_texts.size(), 2);
    QVERIFY2(f.notifier.m_texts[1].contains("no-such-dir"), qPrintable(f.notifier.m_texts[1]));
}

void CacheStructureDialogTest::fileDialogsStartWithCdsFiles() {
    const QStringList filters{"Sondar Cache Definition Files (*.cds)", "All Files (*)"};
    const auto load = CCacheStructureDialog::MakeFileDialog(nullptr, QFileDialog::AcceptOpen);
    QCOMPARE(load->nameFilters(), filters);
    QCOMPARE(load->selectedNameFilter(), filters.front());
    QCOMPARE(load->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(load->defaultSuffix(), QStringLiteral("cds"));
    // fileNameEdit is the name Qt gives to the line edit in its own file dialog, not a name from
    // this program.
    auto* name = load->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("*.cds"));

    const auto save = CCacheStructureDialog::MakeFileDialog(nullptr, QFileDialog::AcceptSave);
    QCOMPARE(save->selectedNameFilter(), filters.front());
    QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
    // Saving proposes a name without a suffix, where opening starts with the pattern "*.cds".
    QCOMPARE(save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
             QStringLiteral("Cache"));
    QCOMPARE(CDialogFixture().dialog.property("dialogId").toInt(), 329);
}

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(CacheStructureDialogTest)
#include "CacheStructureDialogTest.moc"
