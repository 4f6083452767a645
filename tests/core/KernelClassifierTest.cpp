/*
 * Runs two pure text functions over tables of sample kernel log messages. One sorts a message into
 * a kind, along with a return value or event text where that kind has one; the other takes a verb
 * number and a table text out of an SQL statement. Each call gets only the row's own text, so rows
 * do not depend on each other or on their order. Every check prints the text it failed on, and a
 * failed check does not stop the rows after it.
 */
#include <gtest/gtest.h>

#include "parse/KernelClassifier.h"

namespace sondar {
namespace {

struct Case {
    std::string message;
    EntryKind kind;
    // Rows that omit this and the event text still check both: the classifier must then report 0
    // and an empty string.
    std::int32_t returnValue = 0;
    // Needs tabs as terminators: without the tab after the form only the event name remains, and
    // without the one after the event name nothing does.
    std::string eventText = {};
};

TEST(ClassifyKernelMessage, FirstMatchingRuleDecides) {
    // Several messages satisfy more than one rule and so pin the order: "jdeCacheInit JDB9900401"
    // must be an error code before it is a cache operation, and a "Calling" line that mentions
    // jdeCache stays a call.
    const Case cases[] = {
        {"SELECT * FROM SCHEMA.TABLEA WHERE COL1 = 1", EntryKind::SqlStatement},
        {"INSERT INTO SCHEMA.TABLEC(COL1) VALUES (1)", EntryKind::SqlStatement},
        {"DROP TABLE X", EntryKind::SqlStatement},
        {"select * from TABLEA", EntryKind::Plain},  // verbs are case-sensitive
        {"SELECT", EntryKind::Plain},                // no space: empty first word
        {"[JDBOLEDB] Executing SELECT * FROM X", EntryKind::SqlStatement},
        {"[JDBOLEDB] Connected", EntryKind::Plain},
        {"[JDBOLEDB] JDB9900401 failed", EntryKind::Plain},  // rules 10 on are not applied
        {"Calling legacy API", EntryKind::Plain},
        {"Calling sqlplus.exe", EntryKind::Plain},
        {"Calling legacy API B7654321", EntryKind::BsfnCall},
        {"Calling Business function B1234567 for X (BSFNLevel = 1)", EntryKind::BsfnCall},
        {"Calling Business function B1 uses jdeCache", EntryKind::BsfnCall},
        {"On Exit", EntryKind::OnMessage},
        {"Return value is 1 for B1234567", EntryKind::BsfnReturn, 1},
        {"Return value is 2 for GetEnvironmentValue. (BSFNLevel = 4) ", EntryKind::BsfnReturn, 2},
        {"Return value is x for B1", EntryKind::BsfnReturn, 0},
        {"Return value", EntryKind::BsfnReturn, 0},  // 12 characters: no digit at 16
        {"ERRORS found", EntryKind::ErrorLine},
        {"ERROR INFO JDEERR - ID= 0, Error= 0252", EntryKind::ErrorLine},
        {"IN->[ 15] mnQuantityTransaction [5000.0000] ", EntryKind::ParamIn},
        {"IN->[15] mnQuantityTransaction [5000.0000]", EntryKind::ParamIn},
        {"OUT->[1] mnTransactionQuantity [-15000]", EntryKind::ParamOut},
        {"RT: >>>Beginning ER:\tEvent A\tForm: P000001\t", EntryKind::ErEventBegin, 0,
         "Form:  P000001 - Event A"},
        {"RT: >>>Beginning ER:\tEvent A\tForm: P000001", EntryKind::ErEventBegin, 0, "Event A"},
        {"RT: >>>Beginning ER:\tEvent A\tForm: \t", EntryKind::ErEventBegin, 0, "Event A"},
        {"RT: >>>Beginning ER:\tEvent A", EntryKind::ErEventBegin, 0, ""},
        {"RT: <<<Finished  ER:\tEvent A", EntryKind::ErEventEnd},
        {"RT: <<<Finished ER:\tEvent A", EntryKind::Plain},
        {"RT: something jdeCache", EntryKind::Plain},
        {"Fetch failed JDB3100001 here", EntryKind::ErrorCode},
        {"x CAC0001111", EntryKind::ErrorCode},
        {"jdeCacheInit JDB9900401", EntryKind::ErrorCode},
        {"JDB_X failed", EntryKind::ErrorCode},
        {"Entering JDB_X", EntryKind::Plain},
        {"Entering jdeCacheInit Name:[B4000352]", EntryKind::CacheOperation},
        {"    Found existing cache, total references:[5] ", EntryKind::CacheOperation},
        {"hCache:[0A4A1CC0] Nm:[0B4000352]", EntryKind::CacheOperation},
        {"Exiting DBPerformRequest", EntryKind::SqlEnd},
        {"--UBE--[3]-- Report", EntryKind::UbeLine},
        {"[SONDAR MESSAGE]Hello", EntryKind::MarkerMessage},
        {"[SONDAR", EntryKind::Plain},
        {"", EntryKind::Plain},
    };
    for (const auto& c : cases) {
        const Classification r = ClassifyKernelMessage(c.message);
        EXPECT_EQ(r.kind, c.kind) << c.message;
        EXPECT_EQ(r.returnValue, c.returnValue) << c.message;
        EXPECT_EQ(r.eventText, c.eventText) << c.message;
    }
}

struct SqlCase {
    std::string statement;
    // 1 is SELECT, 2 UPDATE, 3 INSERT, 4 DELETE; 0 means the text starts with none of them, and
    // the table is then empty.
    std::uint8_t verb;
    // Not always one name: with a WHERE, the whole FROM list up to it is kept, aliases and commas
    // included.
    std::string table;
};

TEST(SplitSqlStatement, FindsVerbAndTable) {
    // For a SELECT, reading starts five characters past the position of FROM. In "SELECT COLFROMX
    // FROM T" that is 10 + 5 = 15, the space before the real FROM, so without a WHERE the next
    // word, "FROM", becomes the table.
    const SqlCase cases[] = {
        {"SELECT * FROM SCHEMA.TABLEA WHERE COL1 = 1", 1, "SCHEMA.TABLEA"},
        {"SELECT T0.COL1 FROM SCHEMA.TABLEA T0, SCHEMA.TABLEB T1 WHERE T0.COL1 = T1.COL2", 1,
         "SCHEMA.TABLEA T0, SCHEMA.TABLEB T1"},
        {"SELECT  *  FROM PRODDTA.F4095  WHERE  MLANUM = 4220.000000", 1, "PRODDTA.F4095"},
        {"INSERT INTO SCHEMA.TABLEC(COL1, COL2) VALUES (1, 2)", 3, "SCHEMA.TABLEC"},
        {"INSERT INTO SCHEMA.TABLEC (COL1) VALUES (1)", 3, "SCHEMA.TABLEC"},
        {"UPDATE SCHEMA.TABLED SET COL3 = 560", 2, "SCHEMA.TABLED"},
        {"DELETE FROM SCHEMA.TABLEE WHERE X = 1", 4, "SCHEMA.TABLEE"},
        {"SELECT COLFROMX FROM T", 1, "FROM"},  // the first FROM counts, even inside a name
        {"SELECT * FROM T", 1, "T"},
        {"SELECT * FROM", 1, ""},
        {"SELECT x", 1, "CT"},  // no FROM: read from index 4 on, as if found at -1
        {"ALTER TABLE X", 0, ""},
        {"[JDBOLEDB] Executing SELECT * FROM X", 0, ""},
    };
    for (const auto& c : cases) {
        const SqlParts p = SplitSqlStatement(c.statement);
        EXPECT_EQ(p.verb, c.verb) << c.statement;
        EXPECT_EQ(p.table, c.table) << c.statement;
    }
}

}  // namespace
}  // namespace sondar
