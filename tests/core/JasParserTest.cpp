#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "TestSupport.h"
#include "load/SondarDoc.h"
#include "parse/JasLine.h"
#include "parse/JasParser.h"

namespace sondar {
namespace {

struct Classified {
    EntryKind kind;
    std::string message;
};

Classified Classify(std::string_view level, std::string_view message, JasParamState& state) {
    std::string text(message);
    const Classification c = ClassifyJasMessage(level, text, state);
    return {c.kind, text};
}

struct KindCase {
    std::string_view level;
    std::string_view message;
    EntryKind kind;
};

TEST(ClassifyJasMessage, SortsMessagesByTheFirstRuleThatMatches) {
    const KindCase cases[] = {
        // The level decides alone, compared exactly.
        {"MANDATORY", "Calling B1234567", EntryKind::JasMandatory},
        {"WARN", "*ERROR* Connection reset", EntryKind::JasWarning},
        {"SEVERE", "Connection lost", EntryKind::JasSevere},
        {"WARNING", "Connection lost", EntryKind::Plain},
        {"severe", "Connection lost", EntryKind::Plain},
        // Statements without markers are complete at once; the verb is case-sensitive.
        {"DEBUG", "SELECT * FROM TABLEA", EntryKind::SqlStatement},
        {"DEBUG", "DROP TABLE TABLEA", EntryKind::SqlStatement},
        {"DEBUG", "select * from TABLEA", EntryKind::Plain},
        {"DEBUG", "SELECT", EntryKind::Plain},  // no space: no first word
        {"DEBUG", "Calling legacy API", EntryKind::Plain},
        {"DEBUG", "Calling legacy API B7654321", EntryKind::BsfnCall},
        {"DEBUG", "Calling server component JDEJAS", EntryKind::Plain},
        {"DEBUG", "Calling B1234567 Object Called: x", EntryKind::BsfnCall},
        {"DEBUG", "On exit from B1234567", EntryKind::OnMessage},
        {"DEBUG", "Return value is 1 for B1234567", EntryKind::BsfnReturn},
        {"DEBUG", "ERRORS found Event Ends:", EntryKind::ErrorLine},
        {"DEBUG", "IN->[ 1] szName", EntryKind::ParamIn},
        {"DEBUG", "OUT->[ 1] szName", EntryKind::ParamOut},
        {"DEBUG", "P01012_W01012A Event Starts : Button Clicked", EntryKind::ErEventBegin},
        {"DEBUG", "x Event Starts : a, Event Ends: b", EntryKind::ErEventBegin},
        {"DEBUG", "P0411_W0411A_EZGUI004, Event Ends:Post Dialog is Initialized",
         EntryKind::ErEventEnd},
        {"DEBUG", "Executing the NER P0411,at ER Line = 7", EntryKind::JasErLine},
        {"DEBUG", "at ER Line = 3 Object Called: a.b", EntryKind::JasErLine},
        {"DEBUG", "Object Called: F4211.F4211_CURRENCY", EntryKind::JasObjectCall},
        {"DEBUG", "Found existing cache F0411", EntryKind::CacheOperation},
        {"DEBUG", "jdeCacheInit(F4211)", EntryKind::CacheOperation},
        {"DEBUG", "Fetch hCursor: 1234", EntryKind::CacheOperation},
        // "RT:" messages follow the event-rule markers only, never the cache words.
        {"DEBUG", "RT: jdeCache hCache:", EntryKind::Plain},
        {"DEBUG", "RT: >>>Beginning ER:\tButton Clicked\t", EntryKind::ErEventBegin},
        {"DEBUG", "RT: <<<Finished  ER:\tButton Clicked\t", EntryKind::ErEventEnd},
        {"DEBUG", "Executing TER F4211_CURRENCY inline:", EntryKind::Plain},
        {"", "", EntryKind::Plain},
    };
    for (const auto& c : cases) {
        JasParamState state;
        EXPECT_EQ(Classify(c.level, c.message, state).kind, c.kind)
            << "[" << c.level << "] " << c.message;
    }
}

TEST(ClassifyJasMessage, ReadsTheReturnValueOfAReturn) {
    JasParamState state;
    std::string message = "Return value is 2 for B1234567";
    EXPECT_EQ(ClassifyJasMessage("DEBUG", message, state).returnValue, 2);
    message = "Return value";
    EXPECT_EQ(ClassifyJasMessage("DEBUG", message, state).returnValue, 0);
}

TEST(ClassifyJasMessage, CompletesAStatementFromItsParamLines) {
    JasParamState state;
    Classified c = Classify("DEBUG", "SELECT * FROM TABLEA WHERE COL1 = ? AND COL2 = ?", state);
    EXPECT_EQ(c.kind, EntryKind::Plain);
    EXPECT_EQ(c.message, "SELECT * FROM TABLEA WHERE COL1 = ?1 AND COL2 = ?2");
    EXPECT_EQ(state.pendingJasParams, 2);
    EXPECT_EQ(state.pendingJasSql, c.message);

    c = Classify("DEBUG", "Param1: 4242_Types.NUMERIC", state);
    EXPECT_EQ(c.kind, EntryKind::Plain);
    EXPECT_EQ(c.message, "Param1: 4242_Types.NUMERIC");
    EXPECT_EQ(state.pendingJasParams, 1);

    c = Classify("DEBUG", "Param2: C_Types.VARCHAR", state);
    EXPECT_EQ(c.kind, EntryKind::SqlStatement);
    EXPECT_EQ(c.message, "SELECT * FROM TABLEA WHERE COL1 = 4242 AND COL2 = 'C'");
    EXPECT_EQ(state.pendingJasParams, 0);

    // With nothing pending, the rules of ordinary messages apply again.
    EXPECT_EQ(Classify("DEBUG", "Object Called: B1100007.X", state).kind, EntryKind::JasObjectCall);
}

TEST(ClassifyJasMessage, NumbersTenAndMoreMarkersWithoutMixingThem) {
    JasParamState state;
    std::string statement = "UPDATE T SET";
    for (int i = 0; i < 11; ++i)
        statement += i == 0 ? " C=?" : ",C=?";
    Classified c = Classify("DEBUG", statement, state);
    EXPECT_EQ(c.message, "UPDATE T SET C=?1,C=?2,C=?3,C=?4,C=?5,C=?6,C=?7,C=?8,C=?9,C=?10,C=?11");
    EXPECT_EQ(state.pendingJasParams, 11);
    // Out of order on purpose: ?10 and ?11 must not take the value meant for ?1.
    Classify("DEBUG", "Param10: 10_Types.NUMERIC", state);
    Classify("DEBUG", "Param11: 11_Types.NUMERIC", state);
    for (int i = 1; i <= 9; ++i) {
        c = Classify(
            "DEBUG",
            "Param" + std::to_string(i) + ": " + std::to_string(i * 100) + "_Types.NUMERIC", state);
    }
    EXPECT_EQ(c.kind, EntryKind::SqlStatement);
    EXPECT_EQ(c.message,
              "UPDATE T SET C=100,C=200,C=300,C=400,C=500,C=600,C=700,C=800,C=900,C=10,C=11");
}

TEST(ClassifyJasMessage, WaitingForParamsEveryOtherLineIsPlain) {
    JasParamState state;
    Classify("DEBUG", "INSERT INTO TABLEC (COL1, COL2, COL3) VALUES (?, ?, ?)", state);
    ASSERT_EQ(state.pendingJasParams, 3);

    // A line without "Param" keeps the count; even an object call stays plain.
    EXPECT_EQ(Classify("DEBUG", "Object Called: B1100007.X", state).kind, EntryKind::Plain);
    EXPECT_EQ(state.pendingJasParams, 3);
    // A severe line is decided by its level and leaves the statement alone,
    // even when its message is a statement itself.
    EXPECT_EQ(Classify("SEVERE", "SELECT * FROM TABLEB WHERE X = ?", state).kind,
              EntryKind::JasSevere);
    EXPECT_EQ(state.pendingJasParams, 3);
    EXPECT_EQ(state.pendingJasSql, "INSERT INTO TABLEC (COL1, COL2, COL3) VALUES (?1, ?2, ?3)");
    // A "Param" line whose label is not in the statement still counts.
    EXPECT_EQ(Classify("DEBUG", "Param7: 1_Types.NUMERIC", state).kind, EntryKind::Plain);
    EXPECT_EQ(state.pendingJasParams, 2);
    EXPECT_EQ(state.pendingJasSql, "INSERT INTO TABLEC (COL1, COL2, COL3) VALUES (?1, ?2, ?3)");
    EXPECT_EQ(Classify("DEBUG", "Param1: A_Types.CHAR", state).kind, EntryKind::Plain);
    EXPECT_EQ(state.pendingJasParams, 1);

    // The next statement replaces the incomplete one.
    const Classified c = Classify("DEBUG", "DELETE FROM TABLED", state);
    EXPECT_EQ(c.kind, EntryKind::SqlStatement);
    EXPECT_EQ(c.message, "DELETE FROM TABLED");
    EXPECT_EQ(state.pendingJasParams, 0);
    EXPECT_EQ(state.pendingJasSql, "DELETE FROM TABLED");
}

struct ParamCase {
    std::string_view message;
    std::int32_t index;
    std::string_view value;
    std::string_view kept;  // the message after trimming
};

TEST(ParseJasParam, ReadsIndexAndValue) {
    const ParamCase cases[] = {
        {"Param1: 12_Types.CHAR,", 1, "12", "Param1: 12_Types.CHAR"},
        // As the JAS runtime writes it (README of the real samples): space before the colon.
        {"Param1 : 52_Types.VARCHAR, ", 1, "'52'", "Param1 : 52_Types.VARCHAR"},
        {"Param2: C_Types.LONGVARCHAR", 2, "'C'", "Param2: C_Types.LONGVARCHAR"},
        {"Param12: 3.14_Types.DECIMAL , ,", 12, "3.14", "Param12: 3.14_Types.DECIMAL"},
        {"Param3: 2_Types.VARCHAR2", 3, "2", "Param3: 2_Types.VARCHAR2"},
        {"Param4: 17", 0, "", "Param4: 17"},                            // no "."
        {"Param5: x.y", 5, "", "Param5: x.y"},                          // no "_Types."
        {"Param6 4_Types.VARCHAR", 0, "''", "Param6 4_Types.VARCHAR"},  // no ":"
        {"Param: 8_Types.NUMERIC", 0, "8", "Param: 8_Types.NUMERIC"},
        {"Param7:_Types.VARCHAR", 7, "''", "Param7:_Types.VARCHAR"},  // nothing before the type
        {"Par:m", 0, "", "Par:m"},
        {" , ", 0, "", ""},
    };
    for (const auto& c : cases) {
        std::string message(c.message);
        const JasParam p = ParseJasParam(message);
        EXPECT_EQ(p.index, c.index) << c.message;
        EXPECT_EQ(p.value, c.value) << c.message;
        EXPECT_EQ(message, c.kept) << c.message;
    }
}

// A document that takes JAS lines one at a time.
class JasDocument : public ::testing::Test {
protected:
    JasDocument() { doc.m_format = 1; }

    // The entry the line became, or null when it was skipped.
    CLogDetail* Parse(std::string_view line) {
        const std::size_t before = doc.m_entries.size();
        ParseJasLine(doc.load, line);
        return doc.m_entries.size() > before ? doc.m_entries.back() : nullptr;
    }
    // A line of the usual layout at 10:00:<seconds>.
    CLogDetail* ParseAt(std::string_view seconds, std::string_view user, std::string_view message,
                        std::string_view level = "DEBUG") {
        std::string line = "10 Mar 2015 10:00:" + std::string(seconds) + " [" + std::string(level) +
                           "] " + std::string(user) + " - [JDBJ] " + std::string(message);
        return Parse(line);
    }
    const CJASUser& User(const std::string& name) const { return *doc.m_jasUsers.at(name); }

    AnalysisSettings settings;
    test::LineModel doc{settings};
};

struct HeaderCase {
    std::string_view line;
    std::int32_t day;
    std::string_view month;
    std::int32_t hour, minute, second, microsecond;
    std::string_view level, user, component, message;
    EntryKind kind;
};

TEST_F(JasDocument, ReadsTheLineHeader) {
    using namespace std::string_view_literals;
    const HeaderCase cases[] = {
        {"10 Mar 2015 14:32:11,123 [SEVERE] USER1 - [RUNTIME]         Connection lost  ", 10, "Mar",
         14, 32, 11, 123000, "SEVERE", "USER1", "RUNTIME", "Connection lost", EntryKind::JasSevere},
        {"10 Mar 2015 14:32:11,123 [SEVERE] - [RUNTIME] Connection lost", 10, "Mar", 14, 32, 11,
         123000, "SEVERE", "SYSTEM LEVEL", "RUNTIME", "Connection lost", EntryKind::JasSevere},
        // The form of a real JAS warning line (README of the real samples).
        {"22 Sep 2013 16:38:11,018 [WARN  ]  - [RUNTIME]         *ERROR* ...", 22, "Sep", 16, 38,
         11, 18000, "WARN", "SYSTEM LEVEL", "RUNTIME", "*ERROR* ...", EntryKind::JasWarning},
        // A real line of dmseo-1090584-jas.log: a line column stands where the level
        // does, so the level is "Line -1" and the last word before "-" is the user.
        {"07 Jun 2018 09:39:00,033 [Line -1] [APP   ] JDE - [JDBJ]            Object Called: "
         "F4211.F4211_CURRENCY",
         7, "Jun", 9, 39, 0, 33000, "Line -1", "JDE", "JDBJ", "Object Called: F4211.F4211_CURRENCY",
         EntryKind::JasObjectCall},
        // Tabs separate the words after the day; the message loses leading tabs.
        {"7 Jun\t2018\t09:39:00,033 [INFO]\tU2\t-\t[JDBJ]\t Object Called: X\t", 7, "Jun", 9, 39, 0,
         33000, "INFO", "U2", "JDBJ", "Object Called: X\t", EntryKind::JasObjectCall},
        // Fewer than seven words: no message.
        {"10 Mar 2015 14:32:11,123 [INFO]", 10, "Mar", 14, 32, 11, 123000, "INFO", "SYSTEM LEVEL",
         "", "", EntryKind::Plain},
        {"10 Mar 2015 14:32:11,123 [INFO] U3 -", 10, "Mar", 14, 32, 11, 123000, "INFO", "U3", "",
         "", EntryKind::Plain},
        // A component without brackets runs to the end of the line.
        {"10 Mar 2015 14:32:11,123 [INFO] U3 - RUNTIME Connection lost", 10, "Mar", 14, 32, 11,
         123000, "INFO", "U3", "RUNTIME Connection lost", "", EntryKind::Plain},
        // The last word before the "-" is the user.
        {"10 Mar 2015 14:32:11,123 [INFO] web JDE -x [RUNTIME] m", 10, "Mar", 14, 32, 11, 123000,
         "INFO", "JDE", "RUNTIME", "m", EntryKind::Plain},
        // Time fields stop at the first one that does not match; any piece of the
        // month string is a month.
        {"10 Mar 2015 14:32 [INFO] U - [C] m", 10, "Mar", 14, 32, 0, 0, "INFO", "U", "C", "m",
         EntryKind::Plain},
        {"1x an 2015 T14:32:11,123 [INFO] U - [C] m", 1, "an", 0, 0, 0, 0, "INFO", "U", "C", "m",
         EntryKind::Plain},
        // Days beyond a byte and pieces of the month are kept as written.
        {"300 ebM 2015 14:32:11,123 [INFO] U - [C] m", 300, "ebM", 14, 32, 11, 123000, "INFO", "U",
         "C", "m", EntryKind::Plain},
        {"-129 Dec 2015 14:32:11,123 [INFO] U - [C] m", -129, "Dec", 14, 32, 11, 123000, "INFO",
         "U", "C", "m", EntryKind::Plain},
        {"99 Dec 2015 14:32:11,123 [INFO] U - [C] m", 99, "Dec", 14, 32, 11, 123000, "INFO", "U",
         "C", "m", EntryKind::Plain},
        // Near the usual form, the day, month and time are still read token by token.
        {"22 Sep 2013 08:21:05,0421 [DEBUG] U - [C] m", 22, "Sep", 8, 21, 5, 421000, "DEBUG", "U",
         "C", "m", EntryKind::Plain},
        {"22 Sep\t2013 08:21:05,042 [DEBUG] U - [C] m", 22, "Sep", 8, 21, 5, 42000, "DEBUG", "U",
         "C", "m", EntryKind::Plain},
        {"22 Sep 2013 8:21:05,042 [DEBUG] U - [C] m", 22, "Sep", 8, 21, 5, 42000, "DEBUG", "U", "C",
         "m", EntryKind::Plain},
        {"22  Sep 2013 08:21:05,042 [DEBUG] U - [C] m", 22, "Sep", 8, 21, 5, 42000, "DEBUG", "U",
         "C", "m", EntryKind::Plain},
        // A zero byte ends the line's text.
        {"10 Mar 2015 14:32:11,123 [INFO] U - [C] before\0after"sv, 10, "Mar", 14, 32, 11, 123000,
         "INFO", "U", "C", "before", EntryKind::Plain},
    };
    for (const auto& c : cases) {
        // A document per line, so no gap to an earlier line changes the kind.
        test::LineModel one(settings);
        one.m_format = 1;
        ParseJasLine(one.load, c.line);
        ASSERT_EQ(one.m_entries.size(), 1u) << c.line;
        const CLogDetail* e = one.m_entries.back();
        EXPECT_EQ(e->Day(), c.day) << c.line;
        EXPECT_EQ(e->Month().view(), c.month) << c.line;
        EXPECT_EQ(e->Hour(), c.hour) << c.line;
        EXPECT_EQ(e->Minute(), c.minute) << c.line;
        EXPECT_EQ(e->Second(), c.second) << c.line;
        EXPECT_EQ(e->Microsecond(), c.microsecond) << c.line;
        EXPECT_EQ(e->m_timeOfDay, TimeOfDay(c.hour, c.minute, c.second, c.microsecond));
        EXPECT_EQ(e->JasLevel(), c.level) << c.line;
        EXPECT_EQ(e->JasUser(), c.user) << c.line;
        EXPECT_EQ(e->JasComponent(), c.component) << c.line;
        EXPECT_EQ(e->m_message.view(), c.message) << c.line;
        EXPECT_EQ(e->m_kind, c.kind) << c.line;
        EXPECT_EQ(e->m_pid, 0u);
        EXPECT_EQ(e->m_tid, 0u);
        const EntryOwner owner = one.OwnerOf(*e);
        EXPECT_EQ(owner.user, one.m_jasUsers.begin()->second.get());
        EXPECT_EQ(owner.position, 0u);
    }
}

TEST_F(JasDocument, SkipsLinesWithoutAMonth) {
    ParseAt("00,000", "U1", "SELECT * FROM TABLEA WHERE COL1 = ?");
    ASSERT_EQ(doc.load.m_jasParams.pendingJasParams, 1);
    const std::size_t before = doc.m_entries.size();
    const std::string_view skipped[] = {
        "",
        "    ",
        "\tat com.jdedwards.runtime.base.ERManager.getERModule(ERManager.java:120)",
        "at a.b.c(d:10)",
        "10 March 2015 14:32:11,123 [INFO] U1 - [JDBJ] m",
        "10 Mrz 2015 14:32:11,123 [INFO] U1 - [JDBJ] m",
        // Real lines of dmseo-1390842-jas.log, whose header the author cut off.
        "[JDBJ] SELECT BCJDEVERS,BCMRGMOD,BCMRGOPT,BCFFU1,BCFFU2,BCRDABLOB FROM "
        "PY900.F98762PY900FF WHERE ((BCFNNM = \"WithholdTaxCacheTerminate\" ))",
        "mError: 431",
        "IN: 1 | SL[62] | 2 | FC[21] | 3 | LI[String] = P0411",
        // A cut-off Param line must not complete the statement.
        "[JDBJ] Param1 : 52_Types.VARCHAR, ",
    };
    for (std::string_view line : skipped)
        EXPECT_EQ(Parse(line), nullptr) << line;
    EXPECT_EQ(doc.m_entries.size(), before);
    EXPECT_EQ(doc.load.m_jasParams.pendingJasParams, 1);
}

TEST_F(JasDocument, KeepsALineOfOneWord) {
    // Only a second word is tested for a month, so a lone word (here a real
    // continuation line of dmseo-1390842-jas.log) is an entry without time or user.
    const CLogDetail* e = Parse("mSubText:");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Day(), 0);
    EXPECT_EQ(e->Month().view(), "MONTH");
    EXPECT_EQ(e->m_timeOfDay, 0u);
    EXPECT_EQ(e->JasUser(), "SYSTEM LEVEL");
    EXPECT_EQ(e->m_message.view(), "");
}

TEST_F(JasDocument, FilesEntriesUnderTheirUsers) {
    const CLogDetail* severe = ParseAt("01,000", "U1", "Connection lost", "SEVERE");
    const CLogDetail* warn = ParseAt("02,000", "U2", "*ERROR* Connection reset", "WARN");
    const CLogDetail* info = ParseAt("03,000", "U1", "Executing TER F4211_CURRENCY inline:");
    const CLogDetail* mandatory = ParseAt("04,000", "", "Sondar started", "MANDATORY");
    const CLogDetail* system = ParseAt("05,000", "", "Connection lost", "SEVERE");
    const CLogDetail* warnU1 = ParseAt("06,000", "U1", "Slow", "WARN");

    ASSERT_EQ(doc.m_jasUsers.size(), 3u);
    const CJASUser& u1 = User("U1");
    EXPECT_EQ(u1.m_name, "U1");
    ASSERT_EQ(u1.m_entries.size(), 3u);
    EXPECT_EQ(u1.m_entries[0], severe);
    EXPECT_EQ(u1.m_entries[1], info);
    EXPECT_EQ(u1.m_entries[2], warnU1);
    ASSERT_EQ(u1.m_errors.size(), 2u);
    EXPECT_EQ(u1.m_errors[0], warnU1);  // newest first
    EXPECT_EQ(u1.m_errors[1], severe);

    ASSERT_EQ(User("U2").m_errors.size(), 1u);
    EXPECT_EQ(User("U2").m_errors[0], warn);

    const CJASUser& sys = User("SYSTEM LEVEL");
    ASSERT_EQ(sys.m_entries.size(), 2u);
    EXPECT_EQ(sys.m_entries[0], mandatory);
    EXPECT_EQ(mandatory->m_kind, EntryKind::JasMandatory);
    ASSERT_EQ(sys.m_errors.size(), 1u);  // a mandatory line is no error
    EXPECT_EQ(sys.m_errors[0], system);

    // Every JAS entry belongs to process 0, thread 0.
    ASSERT_EQ(doc.m_processes.size(), 1u);
    EXPECT_EQ(doc.m_processes[0]->m_pid, 0u);
    ASSERT_EQ(doc.m_processes[0]->m_threads.size(), 1u);
    EXPECT_EQ(doc.m_processes[0]->m_threads[0]->m_tid, 0u);
}

TEST_F(JasDocument, AStatementLastsUntilItsUsersNextLine) {
    CLogDetail* s1 = ParseAt("00,000", "U1", "SELECT * FROM TABLEA");
    CLogDetail* s2 = ParseAt("00,500", "U2", "SELECT * FROM TABLEB");
    ParseAt("00,700", "U2", "Executing TER F4211_CURRENCY inline:");
    EXPECT_EQ(User("U1").m_pendingSql, s1);  // U2's lines do not settle U1's statement
    ParseAt("02,000", "U1", "Executing TER F4211_CURRENCY inline:");

    EXPECT_FLOAT_EQ(s1->m_duration, 2.0f);
    EXPECT_FLOAT_EQ(s2->m_duration, 0.2f);
    EXPECT_EQ(User("U1").m_pendingSql, nullptr);
    EXPECT_EQ(User("U2").m_pendingSql, nullptr);
    ASSERT_EQ(User("U1").m_sqlAnalysis.m_longStatements.size(), 1u);
    EXPECT_EQ(User("U1").m_sqlAnalysis.m_longStatements[0], s1);
    EXPECT_TRUE(User("U2").m_sqlAnalysis.m_longStatements.empty());
    EXPECT_EQ(s1->m_sqlVerb, 1);
    EXPECT_EQ(s1->SqlTable(), "TABLEA");
}

TEST_F(JasDocument, LongStatementsUseTheSettingsTheLoadStartedWith) {
    CLogDetail* exact = ParseAt("00,000", "U1", "SELECT * FROM TABLEA");
    CLogDetail* shorter = ParseAt("01,000", "U1", "SELECT * FROM TABLEB");
    settings.m_threshold = 0.25f;  // the application's change reaches no running load
    CLogDetail* longer = ParseAt("02,500", "U1", "SELECT * FROM TABLEC");
    CLogDetail* last = ParseAt("04,500", "U1", "UPDATE TABLED SET A = 1");

    EXPECT_FLOAT_EQ(exact->m_duration, 1.0f);  // exactly the threshold: not long
    EXPECT_FLOAT_EQ(shorter->m_duration, 1.5f);
    EXPECT_FLOAT_EQ(longer->m_duration, 2.0f);
    const auto& longs = User("U1").m_sqlAnalysis.m_longStatements;
    ASSERT_EQ(longs.size(), 2u);
    EXPECT_EQ(longs[0], longer);
    EXPECT_EQ(longs[1], shorter);
    // The file ends before U1 says more: the last statement stays unsettled.
    EXPECT_EQ(User("U1").m_pendingSql, last);
    EXPECT_EQ(last->m_duration, 0.0f);
}

// Every field of a read line, as text.
std::string FieldsOf(const JasLine& l) {
    const JasHeader& h = l.header;
    std::string s;
    for (const std::int64_t n :
         {std::int64_t{h.day}, std::int64_t{h.month.Small()}, std::int64_t{h.hour},
          std::int64_t{h.minute}, std::int64_t{h.second}, std::int64_t{h.millisecond},
          std::int64_t{static_cast<int>(l.shape)}, std::int64_t{static_cast<int>(l.kind.kind)},
          std::int64_t{l.kind.returnValue}, std::int64_t{l.markers},
          static_cast<std::int64_t>(l.messageSize), std::int64_t{l.hasParam},
          std::int64_t{l.param.index}, std::int64_t{l.param.quoted},
          static_cast<std::int64_t>(l.timeOfDay), std::int64_t{l.microsecond},
          static_cast<std::int64_t>(l.headerHash)})
        s += std::to_string(n) + ",";
    for (const std::string_view t :
         {std::string_view(h.month), h.level, h.user, h.component, h.message, l.trimmed,
          l.param.value, std::string_view(l.kind.eventText)})
        s.append(t).append("|");
    return s;
}

TEST(JasLines, ALineReadIntoAnUsedOneKeepsNothingOfTheLineBefore) {
    const std::string_view lines[] = {
        "10 Mar 2015 14:32:11,123 [DEBUG] U1 - [JDBJ] SELECT A FROM T WHERE B = ? AND C = ?",
        "10 Mar 2015 14:32:11,124 [DEBUG] U1 - [JDBJ] Param2 : AB_Types.VARCHAR, ",
        "10 Mar 2015 14:32:11,125 [DEBUG] U2 - [RUNTIME] RT: >>>Beginning ER:\tRow Exit\tForm: F\t",
        "10 Mar 2015 14:32:11,126 [DEBUG] U2 - [RUNTIME] Return value is 1 for F4211FSEditLine",
        "10 Mar 2015 14:32:11,127 [SEVERE] U3 - [RUNTIME] Connection lost",
        "7 Jun",
        "\tat com.example.Frame.run(Frame.java:10)",
    };
    for (const std::string_view before : lines) {
        for (const std::string_view line : lines) {
            JasLine used;
            if (ReadJasLine(before, used)) {
                // Settled too, so the line before holds its classification.
                JasParamState state;
                std::string scratch;
                EntryKind kind;
                std::string_view message;
                SettleJasStatement(used, JasMessageText(used, scratch), state, kind, message);
            }
            JasLine fresh;
            EXPECT_EQ(ReadJasLine(line, used), ReadJasLine(line, fresh)) << before << " / " << line;
            EXPECT_EQ(FieldsOf(used), FieldsOf(fresh)) << before << " / " << line;
        }
    }
}

TEST(JasLines, NothingIsMeasuredFromAnEntryWithoutATime) {
    AnalysisSettings settings;
    settings.m_threshold = 0.0f;
    test::LineModel model(settings);
    model.m_format = 1;
    auto parse = [&](std::string_view line) {
        ParseJasLine(model.load, line);
        return model.m_entries.back();
    };
    CLogDetail* midnight = parse("10 Mar 2015 00:00:00,000 [DEBUG] U1 - [JDBJ] SELECT * FROM T");
    CLogDetail* call = parse("10 Mar 2015 00:00:00,000 [DEBUG] U2 - [JDBJ] Object Called: a.b");
    parse("10 Mar 2015 10:00:00,000 [DEBUG] U1 - [JDBJ] next");
    parse("10 Mar 2015 10:00:00,000 [DEBUG] U2 - [JDBJ] next");
    EXPECT_EQ(midnight->m_duration, 0.0f);
    EXPECT_EQ(call->m_duration, 0.0f);
    EXPECT_TRUE(model.m_jasUsers.at("U1")->m_sqlAnalysis.m_longStatements.empty());
}

TEST_F(JasDocument, AnObjectCallLastsUntilItsUsersNextLine) {
    CLogDetail* call =
        ParseAt("00,000", "U1", "Object Called: B1100007.DecimalsTriggerGetbyCOCRCD");
    EXPECT_EQ(User("U1").m_pendingCall, call);
    ParseAt("01,000", "U2", "Executing TER F4211_CURRENCY inline:");
    EXPECT_EQ(User("U1").m_pendingCall, call);
    ParseAt("01,500", "U1", "Executing TER F4211_CURRENCY inline:");
    EXPECT_EQ(User("U1").m_pendingCall, nullptr);
    EXPECT_FLOAT_EQ(call->m_duration, 1.5f);
}

TEST_F(JasDocument, TheLastParamLineCarriesTheCompletedStatement) {
    // The Param line form of a real JAS log (README of the real samples).
    const CLogDetail* marked =
        ParseAt("00,000", "U1", "SELECT * FROM TABLEA WHERE COL1 = ? AND COL2 = ?");
    const CLogDetail* first = ParseAt("00,001", "U1", "Param1 : 4242_Types.NUMERIC, ");
    const CLogDetail* last = ParseAt("00,002", "U1", "Param2 : C_Types.VARCHAR, ");

    EXPECT_EQ(marked->m_kind, EntryKind::Plain);
    EXPECT_EQ(marked->m_message.view(), "SELECT * FROM TABLEA WHERE COL1 = ?1 AND COL2 = ?2");
    EXPECT_EQ(first->m_message.view(), "Param1 : 4242_Types.NUMERIC");
    EXPECT_EQ(last->m_kind, EntryKind::SqlStatement);
    EXPECT_EQ(last->m_message.view(), "SELECT * FROM TABLEA WHERE COL1 = 4242 AND COL2 = 'C'");
    EXPECT_EQ(last->m_sqlVerb, 1);
    EXPECT_EQ(last->SqlTable(), "TABLEA");
    EXPECT_EQ(User("U1").m_pendingSql, last);
}

TEST_F(JasDocument, AProcessFilterKeepsNoEntryButFollowsTheStatement) {
    doc.m_pidFilter = 4242;
    EXPECT_EQ(ParseAt("00,000", "U1", "SELECT * FROM TABLEA WHERE COL1 = ? AND COL2 = ?"), nullptr);
    EXPECT_EQ(ParseAt("00,001", "U1", "Param1 : 4242_Types.NUMERIC, "), nullptr);
    EXPECT_TRUE(doc.m_entries.empty());
    EXPECT_TRUE(doc.m_jasUsers.empty());
    EXPECT_TRUE(doc.m_processes.empty());
    EXPECT_EQ(doc.load.m_jasParams.pendingJasParams, 1);
    EXPECT_EQ(doc.load.m_jasParams.pendingJasSql,
              "SELECT * FROM TABLEA WHERE COL1 = 4242 AND COL2 = ?2");
}

// Lines in the layout of real JAS logs (README of the real samples) with messages
// taken from dmseo-1090584-jas.log and dmseo-1390842-jas.log; two users interleave,
// a stack-trace line sits between them, and the file ends inside a statement.
TEST(JasLoad, LoadsAJasLogTwiceFromAFreshStatementState) {
    CSondarDoc doc;
    doc.m_logPath = SONDAR_FIXTURES "/jas-two-users.log";
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(doc.LoadLog()) << "load " << load;
        EXPECT_EQ(doc.Model().m_format, 1u);
        ASSERT_EQ(doc.Model().m_entries.size(), 12u);
        // A Param line that opens the file completes nothing, even after a load that
        // ended inside a statement.
        EXPECT_EQ(doc.Model().m_entries[0]->m_kind, EntryKind::Plain);
        EXPECT_EQ(doc.Model().m_entries[0]->m_message.view(), "Param3 : 99_Types.NUMERIC,");

        ASSERT_EQ(doc.Model().m_jasUsers.size(), 3u);
        const CJASUser& jde = *doc.Model().m_jasUsers.at("JDE");
        const CJASUser& psft = *doc.Model().m_jasUsers.at("PSFT");
        const CJASUser& sys = *doc.Model().m_jasUsers.at("SYSTEM LEVEL");
        EXPECT_EQ(jde.m_entries.size(), 9u);
        EXPECT_EQ(psft.m_entries.size(), 2u);
        ASSERT_EQ(sys.m_errors.size(), 1u);
        EXPECT_EQ(sys.m_errors[0]->m_kind, EntryKind::JasWarning);

        const CLogDetail* select = doc.Model().m_entries[4];
        EXPECT_EQ(select->m_kind, EntryKind::SqlStatement);
        EXPECT_EQ(select->m_message.view(),
                  "SELECT * FROM PRODDTA.F0101 WHERE ABAN8 = 4242 AND ABAT1 = 'C'");
        EXPECT_EQ(select->SqlTable(), "PRODDTA.F0101");
        // Settled by JDE's next line at 16:38:14,000, not by PSFT's in between.
        EXPECT_NEAR(select->m_duration, 2.978f, 1e-4f);
        ASSERT_EQ(jde.m_sqlAnalysis.m_longStatements.size(), 1u);
        EXPECT_EQ(jde.m_sqlAnalysis.m_longStatements[0], select);

        // The user's own analyses see the completed statement and the object call.
        ASSERT_EQ(jde.m_sqlAnalysis.m_tables.size(), 1u);
        EXPECT_EQ(jde.m_sqlAnalysis.m_tables[0].m_name, "PRODDTA.F0101");
        EXPECT_EQ(jde.m_sqlAnalysis.m_tables[0].m_selects, 1);
        EXPECT_TRUE(psft.m_sqlAnalysis.m_tables.empty());

        const CLogDetail* call = doc.Model().m_entries[5];
        EXPECT_EQ(call->m_kind, EntryKind::JasObjectCall);
        EXPECT_NEAR(call->m_duration, 0.75f, 1e-4f);
        ASSERT_EQ(psft.m_bsfnAnalysis.m_functions.count("DecimalsTriggerGetbyCOCRCD"), 1u);
        const auto& function = psft.m_bsfnAnalysis.m_functions.at("DecimalsTriggerGetbyCOCRCD");
        ASSERT_EQ(function.m_instances.size(), 1u);
        EXPECT_EQ(function.m_total, 750'000u);

        // A severe line holding SQL is an error, not a statement.
        const CLogDetail* severe = doc.Model().m_entries[8];
        EXPECT_EQ(severe->m_kind, EntryKind::JasSevere);
        EXPECT_EQ(severe->m_sqlVerb, 0);
        ASSERT_EQ(jde.m_errors.size(), 1u);
        EXPECT_EQ(jde.m_errors[0], severe);

        // The INSERT got two of its three Param lines: it never became a statement.
        EXPECT_EQ(doc.Model().m_entries[11]->m_kind, EntryKind::Plain);
    }
}

}  // namespace
}  // namespace sondar
