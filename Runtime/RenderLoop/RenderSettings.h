#pragma once
// The render settings (manager slot 26): a scene's fog, ambient lighting, halo, flare and default
// reflection. Each scene carries one; the scene manager installs the active scene's in its slot.
//
// The class holds no stored fields yet: the render loop adds them, its transfer and its services here.
#include "Runtime/Objects/GameManager.h"

class RenderSettings : public LevelGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
public:
    RenderSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
