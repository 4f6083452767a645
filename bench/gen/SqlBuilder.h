#pragma once
// SQL statements as the JDE database layer writes them: literal values in a kernel
// log, "?" markers (with the values given apart) in a JAS log.

#include <string>
#include <vector>

#include "Random.h"
#include "Vocabulary.h"

namespace sondar::gen {

struct SqlValue {
    std::string text;     // without quotes
    bool number = false;  // NUMERIC, else VARCHAR or CHAR
};

struct SqlStatement {
    std::string text;
    const Table* table = nullptr;
    std::vector<SqlValue> markers;  // in marker order; empty with literal values
};

// A statement over a random table: mostly SELECTs, some UPDATE, INSERT and DELETE.
SqlStatement MakeStatement(Rng& rng, bool withMarkers);
// A long SELECT with literal values, of 250 to 750 bytes: every column of one
// of a few fixed business views over two to four tables, the joins, every key,
// an ORDER BY.
SqlStatement MakeLongStatement(Rng& rng);

}  // namespace sondar::gen
