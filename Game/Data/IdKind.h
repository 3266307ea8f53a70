#pragma once
// The class of a record id by the range it lies in, as the route's nodes are told apart: 1 a
// stage or map id (400000 to 400999 and 610000 to 610999), 2 a special node (411000 to 411999),
// 3 a rest node (430000 to 434999), 0 anything else. Ranges include both ends.
//
//     int32_t kind = Game::IdKind::Classify(400012);   // 1
//
// Least form: the fixed ranges the route map reads; the master data's range table
// (MasterDataRegistry::FindRangeName) replaces them once the route records are read from it.
#include <cstdint>

#include "Game/Common/GameNamespace.h"

namespace Game
{
class IdKind final
{
public:
    static constexpr int32_t kOther = 0, kStage = 1, kSpecial = 2, kRest = 3;

    static constexpr int32_t Classify(int64_t id)
    {
        if ((id >= 400000 && id <= 400999) || (id >= 610000 && id <= 610999))
            return kStage;
        if (id >= 411000 && id <= 411999)
            return kSpecial;
        if (id >= 430000 && id <= 434999)
            return kRest;
        return kOther;
    }
};
}  // namespace Game
