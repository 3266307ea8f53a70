#pragma once
// The ASCII fast paths of the runtime's text conversions (UTF-8 bytes to managed UTF-16 units and
// back), 16 units at a time where the processor has the vector instructions:
//
//     const size_t head = cv::NarrowAscii(units, count, bytes);   // bytes[0, head) written
//     if (cv::AsciiLength(bytes, size) == size) cv::WidenAscii(bytes, size, units);
//
// AsciiLength gives the number of leading bytes below 0x80; WidenAscii widens `count` ASCII bytes
// into as many units; NarrowAscii copies the leading units below 0x80 into `out` as bytes (room
// for `count` bytes) and gives their number. NarrowUnescapedAscii does the same for the leading
// units that a JSON writer copies as they are: printable ASCII (0x20-0x7F) other than the quote
// and the backslash.
#include <cstddef>

namespace cv
{
size_t AsciiLength(const char* bytes, size_t count);
void WidenAscii(const char* bytes, size_t count, char16_t* out);
size_t NarrowAscii(const char16_t* units, size_t count, char* out);
size_t NarrowUnescapedAscii(const char16_t* units, size_t count, char* out);
}  // namespace cv
