#pragma once
// What a battle unit's controller answers about its unit: three integer stats that the skill
// formulas scale with (no side effects).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class IBattleController : public System::Interface
{
public:
    virtual int32_t GetStatA() = 0;
    virtual int32_t GetStatB() = 0;
    virtual int32_t GetStatC() = 0;
    CV_INTERFACE(IBattleController, CV_METHODS(GetStatA, GetStatB, GetStatC));

protected:
    ~IBattleController() = default;
};
}  // namespace Game
