#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/JasParser.h"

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

}  // namespace
}  // namespace sondar
