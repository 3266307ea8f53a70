#pragma once
// The engine log's lines as a test captures them: install Capture as the game log's sink, then
// count the lines that start with a text.
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/GameLog.h"

namespace CapturedLog
{
inline std::vector<std::string>& Lines()
{
    static std::vector<std::string> lines;
    return lines;
}
inline void Capture(bool, cv::Str line) { Lines().push_back(Utf8Of(line)); }
inline size_t Count(const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& line : Lines())
        count += line.rfind(prefix, 0) == 0;
    return count;
}
// The texts of the message boxes logged ("Message box: TEXT"), in order.
inline std::vector<std::string> Boxes()
{
    std::vector<std::string> boxes;
    for (const std::string& line : Lines())
        if (line.rfind("Message box: ", 0) == 0)
            boxes.push_back(line.substr(13));
    return boxes;
}
}  // namespace CapturedLog
