#include "Kits/Corvic/Format.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "Kits/Corvic/Corlib.h"

namespace cv
{
namespace
{
void AppendAscii(std::vector<char16_t>& out, const char* text)
{
    for (; *text != '\0'; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

void AppendArgument(std::vector<char16_t>& out, const FormatArgument& argument)
{
    char text[64];
    switch (argument.GetKind())
    {
    case FormatArgument::Kind::Integer:
        std::snprintf(text, sizeof(text), "%" PRId64, argument.Integer());
        AppendAscii(out, text);
        return;
    case FormatArgument::Kind::Unsigned:
        std::snprintf(text, sizeof(text), "%" PRIu64, argument.Unsigned());
        AppendAscii(out, text);
        return;
    case FormatArgument::Kind::Real:
        std::snprintf(text, sizeof(text), "%g", argument.Real());
        AppendAscii(out, text);
        return;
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
}  // namespace

Str FormatArguments(const System::String* format, const FormatArgument* arguments, int32_t count)
{
    if (format == nullptr)
        ThrowByName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: format");
    const char16_t* units = format->Chars();
    const int32_t length = format->Length();
    std::vector<char16_t> out;
    out.reserve(static_cast<size_t>(length) + 16);
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        if (unit == u'}')
        {
            if (i + 1 >= length || units[i + 1] != u'}')
                ThrowBadFormat();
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
        // "{index}": decimal digits, bounded by the argument count.
        int64_t index = -1;
        int32_t j = i + 1;
        for (; j < length && units[j] >= u'0' && units[j] <= u'9'; ++j)
        {
            index = (index < 0 ? 0 : index * 10) + (units[j] - u'0');
            if (index >= count)
                ThrowBadFormat();
        }
        if (index < 0 || j >= length || units[j] != u'}')
            ThrowBadFormat();
        AppendArgument(out, arguments[index]);
        i = j;
    }
    return Str(NewString(out.data(), static_cast<int32_t>(out.size())));
}
}  // namespace cv
