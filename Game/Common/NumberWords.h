#pragma once
// Lists of numbers in a scene's text fields: words split by spaces, each word `count` integers
// joined by commas ("14,10" a cell, "20,30,21,31" a rectangle). ReadNumberWords gives the words'
// numbers in order up to the first word that is not such a group; that word goes to `bad` (left
// empty when every word reads). Characters beyond ASCII count as no digit. Main thread or any.
//
//     std::string bad;
//     for (const std::vector<int32_t>& cell : Game::ReadNumberWords(text, 2, bad)) Use(cell[0], cell[1]);
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Kits/Corvic/String.h"

namespace Game
{
inline std::vector<std::vector<int32_t>> ReadNumberWords(cv::Str text, int32_t count, std::string& bad)
{
    std::vector<std::vector<int32_t>> groups;
    bad.clear();
    if (text.IsNull())
        return groups;
    std::string narrow;
    for (int32_t i = 0; i < text.Length(); ++i)
        narrow += static_cast<char>(text.Chars()[i] < 128 ? text.Chars()[i] : '?');
    size_t at = 0;
    while (at < narrow.size())
    {
        while (at < narrow.size() && narrow[at] == ' ')
            ++at;
        if (at == narrow.size())
            break;
        const size_t end = narrow.find(' ', at) == std::string::npos ? narrow.size() : narrow.find(' ', at);
        const std::string word = narrow.substr(at, end - at);
        std::vector<int32_t> numbers;
        const char* p = word.c_str();
        bool ok = true;
        for (int32_t n = 0; n < count && ok; ++n)
        {
            char* next = nullptr;
            const long value = std::strtol(p, &next, 10);
            ok = next != p && (n + 1 < count ? *next == ',' : *next == '\0');
            numbers.push_back(static_cast<int32_t>(value));
            p = next + (ok && n + 1 < count ? 1 : 0);
        }
        if (!ok)
        {
            bad = word;
            break;
        }
        groups.push_back(numbers);
        at = end;
    }
    return groups;
}
}  // namespace Game
