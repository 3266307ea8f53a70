/*
 * Turns a composite format and its arguments into a managed string. ScanCompositeFormat walks the
 * format once, copies literal text to the output and hands each item to a writer callback, so it
 * knows nothing of argument types. FormatArguments supplies WritePlainItem as that callback with
 * the argument array as its context, and turns a reported error into an exception. For example,
 * "a{0}b{{" with the integer 7 gives "a7b{".
 */
#include "Kits/Corvic/Format.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/CLocaleScope.h"
#include "Kits/Corvic/FormatScan.h"

namespace cv
{
namespace
{
// The cast through unsigned char keeps a byte above 0x7F from being sign-extended to a unit such
// as 0xFFE9.
void AppendAscii(std::u16string& out, const char* text)
{
    for (; *text != '\0'; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

void AppendDigits(std::u16string& out, const char* begin, const char* end)
{
    out.append(begin, end);   // ASCII digits and sign: each byte is its unit
}

void AppendArgument(std::u16string& out, const FormatArgument& argument)
{
    // Room enough for each number kind: a 64-bit integer takes at most 20 characters and "%g"
    // fewer, so the result of to_chars needs no error check.
    char text[64];
    switch (argument.GetKind())
    {
    case FormatArgument::Kind::Integer:
        AppendDigits(out, text, std::to_chars(text, text + sizeof(text), argument.Integer()).ptr);
        return;
    case FormatArgument::Kind::Unsigned:
        AppendDigits(out, text, std::to_chars(text, text + sizeof(text), argument.Unsigned()).ptr);
        return;
    case FormatArgument::Kind::Real:
    {
        cv::detail::CLocaleScope c;
        std::snprintf(text, sizeof(text), "%g", argument.Real());
        AppendAscii(out, text);
        return;
    }
    case FormatArgument::Kind::Text:
        if (const System::String* string = argument.Text())
            out.insert(out.end(), string->Chars(), string->Chars() + string->Length());
        return;
    }
}

[[noreturn]] void ThrowBadFormat()
{
    ThrowByName("System", "FormatException", "Input string was not in a correct format.");
}

// cv::Format takes plain items only: no alignment, no format text.
bool WritePlainItem(void* context, const FormatItem& item, std::u16string& out)
{
    // "{0:}" is refused too: its spec has length 0 but is not null.
    if (item.hasAlignment || item.spec != nullptr)
        return false;
    AppendArgument(out, static_cast<const FormatArgument*>(context)[item.index]);
    return true;
}
}  // namespace

const char* ScanCompositeFormat(const char16_t* units, int32_t length, int32_t count, FormatItemWriter write,
                                void* context, std::u16string& out)
{
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        if (unit == u'}')
        {
            if (i + 1 >= length || units[i + 1] != u'}')
                return "a closing brace without its opening one";
            out.push_back(u'}');
            ++i;
            continue;
        }
        if (unit != u'{')
        {
            out.push_back(unit);
            continue;
        }
        if (i + 1 < length && units[i + 1] == u'{')
        {
            out.push_back(u'{');
            ++i;
            continue;
        }
        FormatItem item;
        int32_t j = i + 1;
        int64_t index = -1;
        for (; j < length && units[j] >= u'0' && units[j] <= u'9'; ++j)
        {
            // The bound is checked after each digit, so the index cannot overflow however many
            // digits follow. With 3 arguments, "{12}" reads 1, then 12, and stops there. The start
            // value -1 tells "no digits" from index 0.
            index = (index < 0 ? 0 : index * 10) + (units[j] - u'0');
            if (index >= count)
                return "an index beyond the arguments";
        }
        if (index < 0)
            return "a format item without an index";
        item.index = static_cast<int32_t>(index);
        if (j < length && units[j] == u',')
        {
            ++j;
            const bool left = j < length && units[j] == u'-';
            if (left)
                ++j;
            int64_t alignment = -1;
            // The same digit-by-digit check caps the alignment; 1000000 itself passes. "{0,-8}" is
            // stored as -8.
            for (; j < length && units[j] >= u'0' && units[j] <= u'9'; ++j)
                if ((alignment = (alignment < 0 ? 0 : alignment * 10) + (units[j] - u'0')) > 1000000)
                    return "an alignment beyond a million";
            if (alignment < 0)
                return "an alignment without digits";
            item.hasAlignment = true;
            item.alignment = static_cast<int32_t>(left ? -alignment : alignment);
        }
        if (j < length && units[j] == u':')
        {
            // The increment steps over the colon first. The spec points into the format and has no
            // terminator, so a writer must use specLength: 4 for "{0:00.0}". It ends at the first
            // closing brace, with no doubling of braces inside.
            item.spec = units + ++j;
            while (j < length && units[j] != u'}')
                ++j;
            item.specLength = static_cast<int32_t>(units + j - item.spec);
        }
        if (j >= length || units[j] != u'}')
            return "a format item that is not closed";
        // On this and the other errors, `out` keeps what was already appended; FormatArguments
        // drops it by throwing.
        if (!write(context, item, out))
            return "a format the value cannot take";
        // Leaves i on the closing brace, which the loop's own increment then passes.
        i = j;
    }
    return nullptr;
}

Str FormatArguments(const System::String* format, const FormatArgument* arguments, int32_t count)
{
    if (format == nullptr)
        ThrowByName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: format");
    std::u16string out;
    out.reserve(static_cast<size_t>(format->Length()) + 16);
    if (ScanCompositeFormat(format->Chars(), format->Length(), count, &WritePlainItem,
                            const_cast<FormatArgument*>(arguments), out) != nullptr)
        ThrowBadFormat();
    return Str(NewString(out.data(), static_cast<int32_t>(out.size())));
}
}  // namespace cv
