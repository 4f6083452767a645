#pragma once
// `sondar-cli find`: the hits of the document's text search, as the Find list shows them.

#include <string_view>

namespace sondar {
class CLogModel;
class Output;
}  // namespace sondar

namespace sondar::cli {

// `text` is Windows-1252.
void WriteFindHits(const CLogModel& doc, std::string_view text, Output& out);
// For a search text that no log can hold: the same layout, without rows.
void WriteNoHits(const CLogModel& doc, Output& out);

}  // namespace sondar::cli
