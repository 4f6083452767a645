/*
 * Matches fixed text, case-sensitively, to tell what a log message is about. The cache test looks
 * anywhere in the message, while the first-word test tries exact words before prefixes and takes
 * the one digit of a return line from the message itself.
 */
#include "parse/WordRules.h"

#include "text/Search.h"

namespace sondar {

bool IsCacheMessage(std::string_view msg) {
    return Contains(msg, "jdeCache") || Contains(msg, "hCache:", 1) ||
           Contains(msg, "hCursor:", 1) || Contains(msg, "Found existing cache");
}

std::int32_t ReturnValueOf(std::string_view message) {
    // Index 16 needs at least 17 characters; only one digit is read, so "25" there gives 2.
    if (message.size() <= 16) return 0;
    const char c = message[16];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

bool ClassifyByFirstWord(std::string_view first, std::string_view message, Classification& out) {
    if (first == "On") {
        out.kind = EntryKind::OnMessage;
    } else if (first == "Return") {
        out.kind = EntryKind::BsfnReturn;
        out.returnValue = ReturnValueOf(message);
    } else if (first.starts_with("ERROR")) {
        out.kind = EntryKind::ErrorLine;
    } else if (first.starts_with("IN->[")) {
        out.kind = EntryKind::ParamIn;
    } else if (first.starts_with("OUT->[")) {
        out.kind = EntryKind::ParamOut;
    } else {
        return false;
    }
    return true;
}

}  // namespace sondar
