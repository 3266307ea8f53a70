// Encodings by name: UTF-8 and ASCII convert in place; every other charset goes through iconv
// with a descriptor opened for the call (iconv descriptors are not shareable between threads).
// Unknown names are remembered too, so a response that names a bogus charset costs one
// iconv_open per name, not per read.

#include "Kits/Corvic/Encoding.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Kits/Corvic/String.h"
#include "Kits/Unicode/Utf.h"

namespace cv
{
namespace
{
constexpr size_t kMaxNameLength = 64;

// The name goes on to iconv_open, so it is held to a small character set. A slash is refused,
// which keeps out glibc suffixes such as "//TRANSLIT" that change how failed conversions are
// handled, and so is an embedded NUL, where c_str() would end early. Exactly 64 bytes still pass.
bool PlainCharsetName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (char c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.' || c == ':' || c == '(' || c == ')';
        if (!ok)
            return false;
    }
    return true;
}

std::string Lower(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Both directions must open, since GetBytes converts out of UTF-16LE and GetString into it. These
// descriptors are mere probes; Convert opens its own.
bool IconvKnows(const std::string& name)
{
    iconv_t to = iconv_open(name.c_str(), "UTF-16LE");
    if (to == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(to);
    iconv_t from = iconv_open("UTF-16LE", name.c_str());
    if (from == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(from);
    return true;
}

// Runs iconv over the whole input; an input sequence it cannot convert is replaced by
// `replacement` (already in the output encoding) and skipped by `skip` bytes.
std::string Convert(const char* to, const char* from, const char* input, size_t size, std::string_view replacement,
                    size_t skip)
{
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.reserve(size * 2 + 16);
    char* in = const_cast<char*>(input);
    size_t inLeft = size;
    char buffer[4096];
    while (inLeft > 0)
    {
        char* o = buffer;
        size_t oLeft = sizeof(buffer);
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // iconv moves o past what it wrote even when it then stops with an error, so this output
        // is kept whatever r says.
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r != static_cast<size_t>(-1))
            continue;
        // The buffer is full: in and inLeft already stand at the unread rest, and the next pass
        // goes on there with an empty buffer.
        if (errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a sequence cut at the end: replace and go on.
        out.append(replacement);
        // The clamp keeps inLeft, which is unsigned, from wrapping; a step of at least one byte
        // lets the loop end.
        const size_t step = skip < inLeft ? skip : inLeft;
        in += step;
        inLeft -= step;
        // Back to the initial shift state, so that nothing of the failed sequence affects the next
        // one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buffer;
    size_t oLeft = sizeof(buffer);
    // A null input asks for the closing bytes of a stateful charset, such as the escape that
    // returns ISO-2022-JP to ASCII.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, static_cast<size_t>(o - buffer));
    iconv_close(cd);
    return out;
}
}  // namespace

const Encoding* Encoding::UTF8()
{
    static const Encoding utf8(Kind::Utf8, "utf-8", "UTF-8");
    return &utf8;
}

const Encoding* Encoding::ASCII()
{
    static const Encoding ascii(Kind::Ascii, "us-ascii", "ASCII");
    return &ascii;
}

const Encoding* Encoding::GetEncoding(std::string_view name)
{
    if (!PlainCharsetName(name))
        return nullptr;
    const std::string key = Lower(name);
    if (key == "utf-8" || key == "utf8")
        return UTF8();
    if (key == "us-ascii" || key == "ascii")
        return ASCII();
    static std::mutex mutex;
    // The map is not deleted and its entries are not erased, so returned pointers stay valid even
    // while static objects are destroyed at exit.
    static std::map<std::string, std::unique_ptr<Encoding>>* known = new std::map<std::string, std::unique_ptr<Encoding>>();
    std::lock_guard<std::mutex> lock(mutex);
    auto found = known->find(key);
    // A remembered unknown name is an entry holding null, and get() hands that null back.
    if (found != known->end())
        return found->second.get();
    std::unique_ptr<Encoding> made;
    if (IconvKnows(key))
        made = std::make_unique<Encoding>(Kind::Iconv, key, key);
    // Taken before the move, which leaves `made` empty.
    const Encoding* result = made.get();
    known->emplace(key, std::move(made));
    return result;
}

std::string Encoding::GetBytes(const char16_t* units, size_t count) const
{
    switch (m_Kind)
    {
        case Kind::Utf8: return unicode::Utf8Of(std::u16string_view(units, count));
        case Kind::Ascii:
        {
            std::string out(count, '?');
            for (size_t i = 0; i < count; ++i)
                if (units[i] < 0x80)
                    out[i] = static_cast<char>(units[i]);
            return out;
        }
        case Kind::Iconv: break;
    }
    return Convert(m_IconvName.c_str(), "UTF-16LE", reinterpret_cast<const char*>(units), count * 2, "?", 2);
}

std::string Encoding::GetBytes(const Str& text) const
{
    if (text.IsNull())
        return std::string();
    return GetBytes(text.Chars(), static_cast<size_t>(text.Length()));
}

System::String* Encoding::GetString(const char* bytes, size_t count) const
{
    switch (m_Kind)
    {
        case Kind::Utf8: return NewStringUTF8(bytes, count);
        case Kind::Ascii:
        {
            System::String* s = NewStringToFill(static_cast<int32_t>(count));
            char16_t* units = s->Chars();
            for (size_t i = 0; i < count; ++i)
            {
                // Where char is signed, a byte such as 0xE9 would be negative and pass the test
                // below; the cast makes it 233.
                const auto b = static_cast<uint8_t>(bytes[i]);
                units[i] = b < 0x80 ? b : u'?';
            }
            return s;
        }
        case Kind::Iconv: break;
    }
    static const char16_t kReplacement = 0xFFFD;
    // The skip is one byte here, so decoding is tried again at the very next byte after a bad one;
    // GetBytes skips two, a whole UTF-16 unit.
    const std::string wide = Convert("UTF-16LE", m_IconvName.c_str(), bytes, count,
                                     std::string_view(reinterpret_cast<const char*>(&kReplacement), 2), 1);
    std::vector<char16_t> units(wide.size() / 2);
    // data() of an empty vector may be null, which memcpy must not be given.
    if (!units.empty())
        std::memcpy(units.data(), wide.data(), units.size() * 2);
    return NewString(units.data(), static_cast<int32_t>(units.size()));
}
}  // namespace cv
