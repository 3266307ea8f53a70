#pragma once
// System.Text.RegularExpressions.Regex's counterpart over the C++ standard library's ECMAScript
// grammar: a pattern compiled once, matched against UTF-8 text or managed strings.
//
//     static const cv::Regex domain("^[a-z0-9.-]+\\.[a-z]{2,}(/.*)?$", cv::Regex::kIgnoreCase);
//     if (domain.IsMatch(text)) ...
//
// A pattern that does not compile matches nothing (Valid() tells); matching never throws. A
// compiled pattern may be shared between threads.
#include <cstdint>
#include <memory>
#include <string_view>

namespace cv
{
class Str;

class Regex
{
public:
    static constexpr uint32_t kIgnoreCase = 1;
    explicit Regex(std::string_view pattern, uint32_t options = 0);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    bool Valid() const { return m_Compiled != nullptr; }
    // Whether the pattern matches somewhere in the text (anchor it for a whole-text match).
    bool IsMatch(std::string_view utf8) const;
    bool IsMatch(const char* utf8) const { return IsMatch(std::string_view(utf8)); }
    bool IsMatch(const Str& text) const;  // null matches nothing

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_Compiled;
};
}  // namespace cv
