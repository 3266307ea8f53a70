#pragma once
// The process's one generator of the game's 64-bit ids (IdGenerator): strictly increasing, so two
// ids of one kind never repeat, however many are made in one millisecond.
//
//     int64_t uid = Game::UidGenerator::NewUid(4);   // an equipment piece's uid
//
// Any thread may call it.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

namespace Game
{
class UidGenerator final
{
public:
    static int64_t NewUid(int32_t kind);
};
}  // namespace Game
