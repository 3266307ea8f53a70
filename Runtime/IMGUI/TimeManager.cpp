/*
 * Defines TimeManager's object-class and virtual-transfer code by expanding two macros.
 */
#include "Runtime/IMGUI/TimeManager.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(TimeManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TimeManager)
