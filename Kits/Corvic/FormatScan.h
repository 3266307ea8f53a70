#pragma once
// The one reader of composite formats, shared by cv::Format (which raises on a bad format) and
// String.Format (which reports it and returns the format).
#include <cstdint>
#include <string>

namespace cv
{
// One item, "{index[,alignment][:format]}".
struct FormatItem
{
    int32_t index = 0;
    int32_t alignment = 0;  // negative: left-aligned
    bool hasAlignment = false;
    const char16_t* spec = nullptr;  // the text after ':' (null without one)
    int32_t specLength = 0;
};

// Appends its item's text to `out`; false refuses the item (it names a format the value cannot
// take).
using FormatItemWriter = bool (*)(void* context, const FormatItem& item, std::u16string& out);

// Walks a format: literal text (with "{{" and "}}" standing for one brace) goes to `out`, each item
// to `write`. Returns null, or why the format is malformed (an index at or beyond `count` too);
// "a format the value cannot take" when the writer refuses an item.
const char* ScanCompositeFormat(const char16_t* units, int32_t length, int32_t count, FormatItemWriter write,
                                void* context, std::u16string& out);
}  // namespace cv
