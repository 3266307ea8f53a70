#pragma once
// The reward-kind names and their kind codes: 30 names (MasterTexts::kKindNames) each standing
// for one code (1 the first currency, 2 the second, 20 items, 40 materials, 30 equipment ...).
// FromName builds its map on first use (main thread, no lock); ordinal comparison.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class UiNameCode final : public System::Object
{
public:
    // The kind code of a kind name; 0 for null or a name outside the table.
    static int32_t FromName(cv::Str name);
    // The kind name of a code; the empty text for a code without a name.
    static cv::Str NameOf(int32_t code);
    CV_CLASS(UiNameCode, System::Object);
};
}  // namespace Game
