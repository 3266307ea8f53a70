#pragma once
// Standard Base64 (the "+/" alphabet, "=" padding) of byte strings, as the runtime's Convert
// writes and reads it (ToBase64String, FromBase64String) over plain bytes. Encoding writes whole
// groups; decoding skips white space (space, tab, CR, LF) anywhere, takes one or two "=" only to
// end the last group, and refuses anything else (a character outside the alphabet, a group cut
// short, text after the padding).
//
//     std::string text(cv::Base64::EncodedSize(bytes.size()), '\0');
//     cv::Base64::Encode(bytes.data(), bytes.size(), text.data());
//     std::string back;
//     cv::Base64::Decode(text.data(), text.size(), back);     // true
//
// Runs of 12 bytes (16 digits) go through the processor's SSSE3 and SSE4.1 instructions where it
// has them; `portable` forces the plain form (for the tests: both give the same result).
#include <cstddef>
#include <cstdint>
#include <string>

namespace cv::Base64
{
constexpr size_t EncodedSize(size_t size) { return (size + 2) / 3 * 4; }
// Writes EncodedSize(size) characters.
void Encode(const uint8_t* bytes, size_t size, char* out, bool portable = false);
// The bytes of `text` into `bytes` (its buffer reused); false, `bytes` unspecified, when the text
// is not Base64.
bool Decode(const char* text, size_t length, std::string& bytes, bool portable = false);
}  // namespace cv::Base64
