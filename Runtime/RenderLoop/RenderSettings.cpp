#include "Runtime/RenderLoop/RenderSettings.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(RenderSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(RenderSettings)
