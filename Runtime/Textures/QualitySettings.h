#pragma once
// The quality settings (manager slot 11): the quality levels and the current level.
//
// The class holds no stored fields yet: its area adds them, its transfer and its services here.
#include "Runtime/Objects/GameManager.h"

class QualitySettings : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
public:
    QualitySettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
