#pragma once
// The graphics settings (manager slot 6): the always-included shaders and the render pipeline settings.
//
// The class holds no stored fields yet: its area adds them, its transfer and its services here.
#include "Runtime/Objects/GameManager.h"

class GraphicsSettings : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
