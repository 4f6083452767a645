#pragma once
// A streaming JSON writer: values go out in the order they are given, so key
// order is the caller's. Texts from the model are decoded from Windows-1252.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "export/Output.h"

namespace sondar {

class JsonWriter {
public:
    explicit JsonWriter(Output& out) : m_out(out) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view name);  // plain ASCII

    void Text(std::string_view cp1252);
    void Utf8(std::string_view utf8);
    void Int(std::int64_t v);
    void UInt(std::uint64_t v);
    // Prints so that it reads back as the same float; null when not finite.
    void Float(float v);
    void Bool(bool v);
    void Null();

    // A key and its value; integers by their signedness, texts from the model.
    template <class T>
    void Field(std::string_view key, const T& value) {
        Key(key);
        Value(value);
    }
    void Value(bool v) { Bool(v); }
    void Value(float v) { Float(v); }
    void Value(std::string_view cp1252) { Text(cp1252); }
    template <std::integral T>
    void Value(T v) {
        if constexpr (std::is_signed_v<T>) {
            Int(v);
        } else {
            UInt(v);
        }
    }

    // The next value starts on a line of its own, indented by its depth.
    void Break() { m_break = true; }
    // Ends the document with a line feed.
    void Finish() { m_out.Append('\n'); }

private:
    void BeforeValue();
    void Open(char c);
    void Close(char c);
    void Escaped(std::string_view utf8);
    template <class T>
    void Number(T v);

    Output& m_out;
    std::vector<bool> m_hasElements;  // per open container
    bool m_afterKey = false;
    bool m_break = false;
    std::string m_scratch;  // decoded text, reused so a dump does not allocate per string
};

}  // namespace sondar
