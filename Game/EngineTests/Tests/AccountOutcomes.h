#pragma once
// What an account link's callback was told, as one text a call ("<kind> ok", "<kind> failed
// message"): hand BindStatic<&Told::Record> to a link and compare Told::calls.
#include <cstdint>
#include <string>
#include <vector>

#include "Kits/Corvic/String.h"

namespace AccountOutcomes
{
struct Told
{
    static inline std::vector<std::string> calls;
    static void Record(bool success, cv::Str text, int32_t kind)
    {
        calls.push_back(std::to_string(kind) + (success ? " ok" : " failed") + (text.IsNull() || text.Length() == 0 ? "" : " message"));
    }
};
}  // namespace AccountOutcomes
