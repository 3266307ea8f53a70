/*
 * Supplies InputManager's class registration and virtual transfer definitions through macros.
 */
#include "Runtime/IMGUI/InputManager.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(InputManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(InputManager)
