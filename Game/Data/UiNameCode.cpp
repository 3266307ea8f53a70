/*
 * Translates reward-kind names to codes and back through two tables that share one index. FromName
 * looks up a name's position in a map kept in the class statics, while ToName scans the codes
 * directly.
 */
#include "Game/Data/UiNameCode.h"

#include "Game/Data/Master/MasterTexts.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct NameCodeStatics
{
    cv::Dictionary<cv::Str, int32_t>* positions = nullptr;
};
constexpr int32_t kKindCount = sizeof(MasterTexts::kKindCodes) / sizeof(MasterTexts::kKindCodes[0]);
}  // namespace

int32_t UiNameCode::FromName(cv::Str name)
{
    if (name.IsNull())
        return 0;
    NameCodeStatics& s = cv::Statics<NameCodeStatics>();
    if (s.positions == nullptr)
    {
        auto* positions = cv::New<cv::Dictionary<cv::Str, int32_t>>();
        for (int32_t i = 0; i < kKindCount; ++i)
            positions->set_Item(RowText(MasterTexts::kKindNames[i]), i);
        // Stored only once it is filled, so a failure part way leaves the field null and the next
        // call builds afresh.
        s.positions = positions;
    }
    int32_t at = 0;
    return s.positions->TryGetValue(name, at) ? MasterTexts::kKindCodes[at] : 0;
}

cv::Str UiNameCode::ToName(int32_t code)
{
    for (int32_t i = 0; i < kKindCount; ++i)
        if (MasterTexts::kKindCodes[i] == code)
            return RowText(MasterTexts::kKindNames[i]);
    return cv::EmptyString();
}
}  // namespace Game
