#pragma once
// The lightmap settings (manager slot 27): a scene's baked lighting. Each scene carries one; the
// scene manager installs the active scene's in its slot.
//
// The class holds no stored fields yet: its area adds them, its transfer and its services here.
#include "Runtime/Objects/GameManager.h"

class LightmapSettings : public LevelGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
public:
    LightmapSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
