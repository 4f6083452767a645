// Sorting a list of entries by a text column: the order must be the one a
// plain stable sort gives through a case-ignoring compare of the shown texts.

#include "model/LogModel.h"
#include "models/EntryRowsModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::vector<std::string>)

using namespace sondar;
using namespace sondar::gui;

namespace {

// The Seconds column names each record by its fill position; Message is sorted.
constexpr int kId = 0;
constexpr int kMessage = 1;

class Rows {
public:
    explicit Rows(const std::vector<std::string>& messages)
        : m_log(std::make_shared<CLogModel>()),
          m_rows({{"Id", CEntryRowsModel::Field::Seconds},
                  {"Message", CEntryRowsModel::Field::Message}},
                 {}),
          m_tester(&m_rows, QAbstractItemModelTester::FailureReportingMode::QtTest) {
        std::vector<CEntryRowsModel::Record> records;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            CLogDetail* entry = m_log->m_entries.Append();
            entry->m_message = m_log->Texts().Store(messages[i]);
            records.push_back({entry, float(i), 0});
            m_expected.push_back(int(i));
        }
        m_rows.SetRecords(m_log, std::move(records));
        for (int row = 0; row < m_rows.rowCount(); ++row)
            m_texts.push_back(m_rows.Text(row, kMessage));
    }

    // Sorts the model and a plain stable sort the same way; false when they differ.
    bool Sort(int column, Qt::SortOrder order) {
        m_rows.sort(column, order);
        const bool up = order == Qt::AscendingOrder;
        std::stable_sort(m_expected.begin(), m_expected.end(), [&](int a, int b) {
            if (!up) std::swap(a, b);
            if (column == kId) return a < b;
            return m_texts[std::size_t(a)].compare(m_texts[std::size_t(b)], Qt::CaseInsensitive) <
                   0;
        });
        for (int row = 0; row < m_rows.rowCount(); ++row)
            if (int(m_rows.RecordAt(row).m_seconds) != m_expected[std::size_t(row)]) return false;
        return true;
    }

    // Both directions, each twice, from an order that is not the fill order.
    bool SortEveryWay() {
        return Sort(kId, Qt::DescendingOrder) && Sort(kMessage, Qt::AscendingOrder) &&
               Sort(kMessage, Qt::AscendingOrder) && Sort(kMessage, Qt::DescendingOrder) &&
               Sort(kMessage, Qt::DescendingOrder) && Sort(kId, Qt::AscendingOrder) &&
               Sort(kMessage, Qt::DescendingOrder) && Sort(kMessage, Qt::AscendingOrder);
    }

private:
    std::shared_ptr<CLogModel> m_log;
    CEntryRowsModel m_rows;
    QAbstractItemModelTester m_tester;
    std::vector<QString> m_texts;  // by id
    std::vector<int> m_expected;   // ids in the order the plain sort gives
};

// A fixed sequence, the same on every run.
struct Lcg {
    std::uint64_t state = 12345;
    std::uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state >> 33);
    }
};

}  // namespace

class TextSortTest : public QObject {
    Q_OBJECT
private slots:
    void awkwardKeys_data();
    void awkwardKeys();
    void manyKeysNearChunkEdges();
};

void TextSortTest::awkwardKeys_data() {
    QTest::addColumn<std::vector<std::string>>("messages");
    QTest::newRow("equal keys") << std::vector<std::string>{"b", "a", "b", "a", "b", "a"};
    QTest::newRow("empty texts") << std::vector<std::string>{"x", "", "", "X", ""};
    QTest::newRow("prefixes") << std::vector<std::string>{
        "abcdefghi", "abcdefgh", "abc", "abcdefghijklmnopq", "abcdefghijklmnop", "ab", "a"};
    QTest::newRow("case") << std::vector<std::string>{"Zeta", "alpha", "ZETA", "Alpha",
                                                      "zeta", "ALPHA", "beta"};
    // Ignoring case, '_' sorts before letters though its byte is above the capitals.
    QTest::newRow("punctuation against folded capitals")
        << std::vector<std::string>{"AA", "A_", "aa", "a_", "A[", "A@"};
    QTest::newRow("bytes above 127")
        << std::vector<std::string>{"caf\xe9", "CAF\xc9",  "cafe",      "caf\xff",   "caf\x80",
                                    "caf\x9f", "caf\xe9s", "\xe9t\xe9", "\xc9T\xc9", "zz"};
    QTest::newRow("long shared beginnings")
        << std::vector<std::string>{"Entering JDB_FetchKeyed on F0101, request 10",
                                    "Entering JDB_FetchKeyed on F0101, request 2",
                                    "ENTERING JDB_FETCHKEYED ON F0101, REQUEST 10",
                                    "Entering JDB_FetchKeyed on F0101, request 1",
                                    "Entering JDB_FetchKeyed on F0101, request 10",
                                    "Entering JDB_FetchKeyed on F0101"};
    QTest::newRow("one row") << std::vector<std::string>{"only"};
}

void TextSortTest::awkwardKeys() {
    QFETCH(std::vector<std::string>, messages);
    Rows rows(messages);
    QVERIFY(rows.SortEveryWay());
}

// Short keys of a few letters, mixed case, so equal runs and prefixes meet at every
// byte of the first chunks.
void TextSortTest::manyKeysNearChunkEdges() {
    const char letters[] = {'a', 'A', 'b', 'B', '\xe9', '\xc9', ' ', '_'};
    Lcg random;
    std::vector<std::string> messages;
    for (int i = 0; i < 3000; ++i) {
        std::string message(random.Next() % 20, 'a');
        for (char& byte : message)
            byte = letters[random.Next() % (i % 3 == 0 ? 2 : sizeof letters)];
        messages.push_back(message);
    }
    Rows rows(messages);
    QVERIFY(rows.SortEveryWay());
}

QTEST_MAIN(TextSortTest)
#include "TextSortTest.moc"
