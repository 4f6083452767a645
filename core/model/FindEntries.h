#pragma once
// The text search of a model: every classified entry whose message holds a
// text, compared after upper-casing both sides.

#include <string>
#include <string_view>
#include <vector>

#include "base/LogDetail.h"

namespace sondar {

class CLogModel;

// The entries of `doc` that are not Plain and whose message contains `text`
// (Windows-1252), both upper-cased first; in file order. An empty text finds
// every entry that is not Plain.
std::vector<CLogDetail*> FindEntries(const CLogModel& doc, std::string_view text);

// The three column texts of a hit, as the Find list shows them: process id,
// thread id and message for a kernel log; user, thread id and message for a JAS log.
struct FindColumns {
    std::string source;        // "%d" process id, or the JAS user
    std::string thread;        // "%d" thread id (0 in JAS logs)
    std::string_view message;  // the stored message, case kept
};
FindColumns FindHitColumns(const CLogModel& doc, const CLogDetail& hit);

}  // namespace sondar
