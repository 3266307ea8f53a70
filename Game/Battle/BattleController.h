#pragma once
// What a battle unit's controller answers about its unit: three integer stats that the skill
// formulas scale with (no side effects).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

namespace Game
{
class IBattleController
{
public:
    virtual int32_t GetStatA() = 0;
    virtual int32_t GetStatB() = 0;
    virtual int32_t GetStatC() = 0;

protected:
    ~IBattleController() = default;
};
}  // namespace Game
