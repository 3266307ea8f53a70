/*
 * Cuts a byte buffer into lines and builds strings, key/value pairs and rows from them. FromAsset
 * and Open both end in FromBytes, and the readers take their lines from ReadLineBytes, which moves
 * the shared offset and lineNumber forward, so each call on a reader continues where the last one
 * stopped. A pair takes one line, a row as many as its quoted fields span. Fail sets `failed`, and
 * from then on the reads give nothing.
 */
#include "Game/Scene/TextAssetByteReader.h"

#include <cstdio>
#include <cstring>

#include "Game/Common/Singleton.h"
#include "Game/Common/Utf8Text.h"
#include "Game/Scene/SceneNames.h"

namespace Game
{
namespace
{
// Builds the result in one pass and does not search the replaced text again: "aa" to "a" turns
// "aaaa" into "aa", not "a". `what` must not be empty, since `from` would then stay in place and
// the loop would not end.
void ReplaceAll(std::string& text, const char* what, const char* with)
{
    const size_t whatLength = std::strlen(what);
    size_t at = text.find(what);
    if (at == std::string::npos)
        return;
    const size_t withLength = std::strlen(with);
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (; at != std::string::npos; at = text.find(what, from))
    {
        out.append(text, from, at - from).append(with, withLength);
        from = at + whatLength;
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
}

bool IsWhite(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Trims within [from, to) and copies once at the end; a range of white space alone gives an empty
// string, which ReadDictionary takes as a blank key or value.
std::string Trimmed(const std::string& text, size_t from, size_t to)
{
    while (from < to && IsWhite(static_cast<unsigned char>(text[from])))
        ++from;
    while (to > from && IsWhite(static_cast<unsigned char>(text[to - 1])))
        --to;
    return text.substr(from, to - from);
}

cv::Str ToStr(const std::string& bytes) { return cv::Str(cv::NewStringUTF8(bytes.data(), bytes.size())); }

// The one list every row is read into.
cv::List<cv::Str>* RowFields()
{
    // The slot belongs to the function, not to a reader, so two readers that take turns refill the
    // same list; copy a row's fields before the next row is read through either.
    static System::Object** const slot = detail::NewSingletonSlot();
    if (*slot == nullptr)
        *slot = cv::New<cv::List<cv::Str>>();
    return static_cast<cv::List<cv::Str>*>(*slot);
}

constexpr unsigned char kLf = 10, kCr = 13, kQuote = 34, kComma = 44;
}  // namespace

// The reader keeps the caller's array itself, so later changes to its bytes show in the reads. A
// null array is accepted and reads as the end of the text.
TextAssetByteReader* TextAssetByteReader::FromBytes(cv::Array<uint8_t>* bytes)
{
    auto* reader = cv::New<TextAssetByteReader>();
    reader->buffer = bytes;
    return reader;
}

TextAssetByteReader* TextAssetByteReader::FromAsset(VexraEngine::TextAsset* asset)
{
    if (asset == nullptr || asset->CvEqualsNull())
        cv::ThrowNullReference();
    return FromBytes(asset->get_bytes());
}

TextAssetByteReader* TextAssetByteReader::Open(cv::Str path)
{
    std::string file;
    if (!cv::Str::IsNullOrEmpty(path))
        AppendUTF8(file, path.Get()->Chars(), path.Get()->Length());
    std::FILE* stream = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
    if (stream == nullptr)
    {
        VexraEngine::Debug::LogError(cv::Str(("TextAssetByteReader: cannot open " + file).c_str()));
        return nullptr;
    }
    std::string bytes;
    char block[8192];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
        bytes.append(block, got);
    const bool readError = std::ferror(stream) != 0;
    std::fclose(stream);
    // The array length and the reader's offset are 32-bit signed, so a larger file is refused
    // before its size is narrowed.
    if (readError || bytes.size() > static_cast<size_t>(INT32_MAX))
    {
        VexraEngine::Debug::LogError(cv::Str(("TextAssetByteReader: cannot read " + file).c_str()));
        return nullptr;
    }
    auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return FromBytes(array);
}

cv::Str TextAssetByteReader::DecodeLine(cv::Array<uint8_t>* bytes, int32_t start, int32_t count)
{
    if (bytes == nullptr)
        cv::ThrowNullReference();
    // Written as a subtraction because start + count could overflow; with count already known not
    // to be negative, Length() - count cannot.
    if (start < 0 || count < 0 || start > bytes->Length() - count)
        cv::ThrowArgumentOutOfRange("count");
    return cv::Str(cv::NewStringUTF8(reinterpret_cast<const char*>(bytes->Elements()) + start, static_cast<size_t>(count)));
}

void TextAssetByteReader::Fail(const std::string& message)
{
    failed = true;
    VexraEngine::Debug::LogError(cv::Str(("TextAssetByteReader: " + message).c_str()));
}

void TextAssetByteReader::SkipBom()
{
    // Only at offset 0, so a second call or a call in the middle of the text changes nothing. The
    // length test comes before memcmp, which would otherwise read past a shorter buffer.
    if (offset == 0 && buffer != nullptr && buffer->Length() >= 3 && std::memcmp(buffer->Elements(), "\xEF\xBB\xBF", 3) == 0)
        offset = 3;
}

bool TextAssetByteReader::ReadLineBytes(bool skipEmptyLines, std::string& line)
{
    if (failed || buffer == nullptr)
        return false;
    const unsigned char* bytes = buffer->Elements();
    const int32_t length = buffer->Length();
    // Counts the line ends it passes: a CR with an LF after it is left for the LF to count, so two
    // CR LF pairs before the text move lineNumber by 2, not 4. Tabs and other bytes below 32 at
    // the start of a line are passed too, but spaces stay.
    if (skipEmptyLines)
        for (; offset < length && bytes[offset] < 32; ++offset)
            if (bytes[offset] == kLf || (bytes[offset] == kCr && (offset + 1 >= length || bytes[offset + 1] != kLf)))
                ++lineNumber;
    if (offset >= length)
    {
        offset = length;
        return false;
    }
    lastLine = lineNumber;
    const unsigned char* begin = bytes + offset;
    const unsigned char* stop = bytes + length;
    const unsigned char* end = begin;
    // The line's end: the first LF or CR (memchr finds the LF; a CR before it ends the line first).
    const void* lf = std::memchr(begin, kLf, static_cast<size_t>(stop - begin));
    const unsigned char* limit = lf != nullptr ? static_cast<const unsigned char*>(lf) : stop;
    const void* cr = std::memchr(begin, kCr, static_cast<size_t>(limit - begin));
    end = cr != nullptr ? static_cast<const unsigned char*>(cr) : limit;
    // The check comes before anything is stored or moved: on failure `line` keeps its old content
    // and offset stays at the start of the bad line.
    if (!unicode::IsWellFormedUtf8(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin)))
    {
        Fail("line " + std::to_string(lineNumber) + " is not UTF-8 text");
        return false;
    }
    line.assign(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
    offset = static_cast<int32_t>(end - bytes) + (end < stop ? 1 : 0);
    // Just one byte of the line end is consumed. After CR LF the offset rests on the LF, and the
    // read that passes it counts the line, so the number moves here only for an LF or a CR without
    // one.
    if (end < stop && (*end == kLf || end + 1 >= stop || end[1] != kLf))
        ++lineNumber;
    return true;
}

cv::Str TextAssetByteReader::ReadLine(bool skipEmptyLines)
{
    // The end of the text and an error both give a default cv::Str; `failed` tells them apart.
    std::string line;
    if (!ReadLineBytes(skipEmptyLines, line))
        return cv::Str();
    return ToStr(line);
}

cv::Dictionary<cv::Str, cv::Str>* TextAssetByteReader::ReadDictionary()
{
    auto* pairs = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    SkipBom();
    std::string line;
    const size_t prefixLength = std::strlen(SceneNames::kCommentPrefix);
    while (get_CanRead() && ReadLineBytes(true, line))
    {
        if (line.compare(0, prefixLength, SceneNames::kCommentPrefix) == 0)
            continue;
        // Two parts at the first "=" after the key (leading separators are empty parts, dropped);
        // the value keeps any further "=". A blank key or value skips the line.
        const size_t keyStart = line.find_first_not_of('=');
        if (keyStart == std::string::npos)
            continue;
        // For "=a = b = c" keyStart is 1 and separator is 3, which gives the key "a" and the value
        // "b = c".
        const size_t separator = line.find('=', keyStart);
        if (separator == std::string::npos)
            continue;
        std::string key = Trimmed(line, keyStart, separator);
        std::string value = Trimmed(line, separator + 1, line.size());
        if (key.empty() || value.empty())
            continue;
        // Done after the trimming, so a line break written as an escape at either end of the value
        // is kept.
        ReplaceAll(value, SceneNames::kEscapedNewline, SceneNames::kNewlineText);
        pairs->set_Item(ToStr(key), ToStr(value));
    }
    return pairs;
}

cv::List<cv::Str>* TextAssetByteReader::ReadCsvRow()
{
    cv::List<cv::Str>* fields = RowFields();
    // Cleared before the end is looked for, so the call that returns null has emptied the previous
    // row as well.
    fields->Clear();
    SkipBom();
    std::string line, next;
    bool inQuotes = false;
    size_t start = 0;
    int32_t rowLine = lineNumber;
    auto add = [&](size_t from, size_t to, bool quoted) {
        std::string field = line.substr(from, to - from);
        if (quoted)
            ReplaceAll(field, SceneNames::kQuoteEscape, SceneNames::kQuoteText);
        fields->Add(ToStr(field));
    };
    // Each pass takes one more line; most rows need a single pass. For a,"b,""c""",d the commas at
    // 1 and 11 and the quotes at 2 and 10 are the ones that split, and the fields are a, then
    // b,"c" and then d.
    while (get_CanRead())
    {
        if (inQuotes)
        {
            if (!ReadLineBytes(false, next))
                break;
            ReplaceAll(next, SceneNames::kEscapedNewline, SceneNames::kNewlineText);
            line.append(SceneNames::kNewlineText).append(next);
        }
        else
        {
            if (!ReadLineBytes(true, line))
                return nullptr;
            // lineNumber may already have moved on to the next line, so the row's first line comes
            // from lastLine.
            rowLine = lastLine;
            ReplaceAll(line, SceneNames::kEscapedNewline, SceneNames::kNewlineText);
            start = 0;
        }
        const size_t length = line.size();
        // After a joined line the open field is scanned again from its first character; start has
        // not moved, so its doubled quotes pair up just as before.
        for (size_t i = start; i < length; ++i)
        {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (!inQuotes)
            {
                if (c == kComma)
                {
                    add(start, i, false);
                    start = i + 1;
                }
                else if (c == kQuote)
                {
                    start = i + 1;
                    inQuotes = true;
                }
                continue;
            }
            if (c != kQuote)
                continue;
            // A closing quote at the end of the line ends the row. Testing this first also keeps
            // the look at line[i + 1] below within the text.
            if (i + 1 >= length)
            {
                add(start, i, true);
                return fields;
            }
            if (static_cast<unsigned char>(line[i + 1]) == kQuote)
            {
                ++i;
                continue;
            }
            add(start, i, true);
            inQuotes = false;
            if (static_cast<unsigned char>(line[i + 1]) == kComma)
            {
                ++i;
                start = i + 1;
            }
        }
        if (start < length)
        {
            // The field is still open at the line's end: nothing is added yet, and the next pass
            // appends another line to it.
            if (inQuotes)
                continue;
            add(start, length, false);
        }
        return fields;
    }
    // A line that is not UTF-8 has already logged its own error and set `failed`, so this adds no
    // second one.
    if (inQuotes && !failed)
        Fail("the text ends inside the quoted field of line " + std::to_string(rowLine));
    return nullptr;
}
}  // namespace Game
