#include "Runtime/Textures/LightmapSettings.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(LightmapSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LightmapSettings)
