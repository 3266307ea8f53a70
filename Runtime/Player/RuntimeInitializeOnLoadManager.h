#pragma once
// The runtime initialize-on-load manager (manager slot 19): the script methods run before and after the first scene loads.
//
// The class holds no stored fields yet: its area adds them, its transfer and its services here.
#include "Runtime/Objects/GameManager.h"

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
public:
    RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
