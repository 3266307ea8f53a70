#pragma once
// The animator parameter hashes and shader property ids the game addresses its animators and
// materials with, computed once into one table on first use and then read directly:
//
//     animator->SetTrigger(Game::HashedNames::Get(Game::HashedNames::kHit));
//
// Entries 0-3 and 18-29 are animator parameter hashes (VexraEngine.Animator::StringToHash),
// 4-17 shader property ids (VexraEngine.Shader::PropertyToID); entries 21 and 24 hash the same
// name. The first use needs the scripting runtime (the ids come from the engine). Thread-safe.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

namespace Game
{
class HashedNames final
{
public:
    static constexpr int32_t kCount = 30;
    enum Index : int32_t
    {
        kSpeed = 0, kMoving = 1, kAttack = 2, kDamaged = 3,
        kMainTex = 4, kColor = 5, kTintColor = 6, kCutoff = 7, kBlend = 8, kFade = 9, kOutlineColor = 10,
        kOutlineWidth = 11, kFlashColor = 12, kFlashAmount = 13, kDissolve = 14, kEmission = 15, kGray = 16,
        kScroll = 17,
        kIdle = 18, kRun = 19, kSkill = 20, kHit = 21, kDead = 22, kWin = 23, kHitAgain = 24, kJump = 25,
        kGuard = 26, kStun = 27, kReset = 28, kRevive = 29,
    };
    // The name each entry is computed from.
    static const char* NameOf(int32_t index);
    // The table: kCount entries in index order.
    static const int32_t* Table();
    static int32_t Get(int32_t index) { return Table()[index]; }
};
}  // namespace Game
