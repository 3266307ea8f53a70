#pragma once
// UTF-16 to UTF-8 for the game's byte forms of texts (JSON text, digests, paths), over the Unicode
// kit's one conversion (Kits/Unicode/Utf.h: an unpaired surrogate becomes U+FFFD); ASCII heads are
// narrowed 16 units at a time first.
#include <cstdint>
#include <string>

#include "Kits/Corvic/AsciiText.h"
#include "Kits/Unicode/Utf.h"

namespace Game
{
// The UTF-8 bytes of the character at units[i] (with its low surrogate, which i then passes): at
// most three bytes a unit.
inline char* PutNonAscii(const char16_t* units, int32_t& i, int32_t length, char* p)
{
    size_t at = static_cast<size_t>(i);
    p += unicode::EncodeUtf8(unicode::DecodeUtf16(units, static_cast<size_t>(length), at), p);
    i = static_cast<int32_t>(at) - 1;
    return p;
}

// UTF-16 to UTF-8, appended to `out`.
inline void AppendUTF8(std::string& out, const char16_t* units, int32_t length)
{
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(length));
    const size_t ascii = cv::NarrowAscii(units, static_cast<size_t>(length), out.data() + start);
    if (ascii == static_cast<size_t>(length))
        return;
    out.resize(start + ascii + (static_cast<size_t>(length) - ascii) * unicode::kMaxUtf8BytesPerUnit);
    const size_t rest = unicode::Utf16ToUtf8(units + ascii, static_cast<size_t>(length) - ascii, out.data() + start + ascii);
    out.resize(start + ascii + rest);
}
}  // namespace Game
