/*
 * Turns a sequence of calls into JSON text on an Output, without building a tree first. Keys,
 * scalars and opening brackets pass through BeforeValue, which decides from m_hasElements,
 * m_afterKey and m_break what separator goes out before them. The caller must pair each opening
 * with its closing and give a key before each value in an object, as nothing here checks this.
 */
#include "export/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "text/Cp1252.h"

namespace sondar {

void JsonWriter::BeforeValue() {
    // The comma went out before the key, so its value takes none. A pending break is left set for
    // the next key or element.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasElements.empty()) {
        // Before a line break the comma goes without its space, so no line ends in a blank.
        if (m_hasElements.back()) m_out.Append(m_break ? "," : ", ");
        m_hasElements.back() = true;
    }
    if (m_break) {
        m_out.Append('\n');
        for (std::size_t i = 0; i < m_hasElements.size(); ++i)
            m_out.Append("  ");
        m_break = false;
    }
}

void JsonWriter::Open(char c) {
    BeforeValue();
    m_out.Append(c);
    m_hasElements.push_back(false);
}

void JsonWriter::Close(char c) {
    m_hasElements.pop_back();
    // A break asked for after the last element is dropped, so the bracket stays on that element's
    // line.
    m_break = false;
    m_out.Append(c);
}

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    m_out.Append('"');
    m_out.Append(name);
    m_out.Append("\": ");
    m_afterKey = true;
}

void JsonWriter::Escaped(std::string_view utf8) {
    m_out.Append('"');
    std::size_t run = 0;  // start of the bytes that need no escape
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        m_out.Append(utf8.substr(run, i - run));
        // Unescaped bytes go out in runs: for a"b, "a" is written at i = 1, run becomes 2, and "b"
        // follows after the loop.
        run = i + 1;
        switch (c) {
            case '"':
                m_out.Append("\\\"");
                break;
            case '\\':
                m_out.Append("\\\\");
                break;
            case '\n':
                m_out.Append("\\n");
                break;
            case '\r':
                m_out.Append("\\r");
                break;
            case '\t':
                m_out.Append("\\t");
                break;
            default:
                m_out.Format("\\u%04x", c);
        }
    }
    m_out.Append(utf8.substr(run));
    m_out.Append('"');
}

void JsonWriter::Text(std::string_view cp1252) {
    BeforeValue();
    // Most model text is ASCII that needs no escape: it goes out as it is.
    const bool plain = std::all_of(cp1252.begin(), cp1252.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
    });
    if (plain) {
        m_out.Append('"');
        m_out.Append(cp1252);
        m_out.Append('"');
        return;
    }
    m_scratch.clear();
    AppendUtf8(m_scratch, cp1252);
    Escaped(m_scratch);
}

void JsonWriter::Utf8(std::string_view utf8) {
    BeforeValue();
    Escaped(utf8);
}

void JsonWriter::Int(std::int64_t v) {
    BeforeValue();
    Number(v);
}

void JsonWriter::UInt(std::uint64_t v) {
    BeforeValue();
    Number(v);
}

template <class T>
void JsonWriter::Number(T v) {
    // The longest 64-bit values take 20 characters, sign included, and to_chars adds no
    // terminator.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    m_out.Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonWriter::Float(float v) {
    BeforeValue();
    if (!std::isfinite(v)) {
        m_out.Append("null");
        return;
    }
    // Nine significant digits tell any two floats apart: 0.1f gives 0.100000001.
    m_out.Format("%.9g", static_cast<double>(v));
}

void JsonWriter::Bool(bool v) {
    BeforeValue();
    m_out.Append(v ? "true" : "false");
}

void JsonWriter::Null() {
    BeforeValue();
    m_out.Append("null");
}

}  // namespace sondar
