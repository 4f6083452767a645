#pragma once
// `sondar-cli dump`: the whole model of a loaded document as one JSON object.

namespace sondar {
class CLogModel;
class JsonWriter;
}  // namespace sondar

namespace sondar::cli {

void WriteDump(const CLogModel& doc, JsonWriter& json);

}  // namespace sondar::cli
