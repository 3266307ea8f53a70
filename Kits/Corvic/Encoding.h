#pragma once
// System.Text.Encoding's counterpart: text encodings found by charset name through the C
// library's iconv, with UTF-8 and ASCII built in.
//
//     const cv::Encoding* latin1 = cv::Encoding::GetEncoding("iso-8859-1");   // null: unknown
//     std::string bytes = latin1->GetBytes(text);
//     System::String* back = latin1->GetString(bytes.data(), bytes.size());
//
// The encodings are made once and live for the whole process; any thread may use them. A byte or
// unit the encoding cannot express becomes "?" (encoding) or U+FFFD (decoding), as the system
// library's replacement fallbacks do; nothing throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace System
{
class String;
}

namespace cv
{
class Str;

class Encoding
{
public:
    enum class Kind : uint8_t { Utf8, Ascii, Iconv };

    static const Encoding* UTF8();
    static const Encoding* ASCII();
    // The encoding a charset name ("ISO-8859-1", "utf-8", "latin1", ...) names, ignoring case;
    // null for a name the platform does not know or that is not a plain charset name (empty,
    // longer than 64 bytes, characters outside letters, digits and "-_.:()").
    static const Encoding* GetEncoding(std::string_view name);

    // The canonical name ("utf-8", "us-ascii", or the name as first asked for, lower-cased).
    const std::string& WebName() const { return m_WebName; }
    Kind GetKind() const { return m_Kind; }

    std::string GetBytes(const char16_t* units, size_t count) const;
    std::string GetBytes(const Str& text) const;  // null gives no bytes
    System::String* GetString(const char* bytes, size_t count) const;

    Encoding(Kind kind, std::string webName, std::string iconvName)
        : m_Kind(kind), m_WebName(std::move(webName)), m_IconvName(std::move(iconvName)) {}

private:
    Kind m_Kind;
    std::string m_WebName;
    std::string m_IconvName;  // the name iconv knows it by (Iconv kind only)
};
}  // namespace cv
