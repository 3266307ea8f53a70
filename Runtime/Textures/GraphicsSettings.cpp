#include "Runtime/Textures/GraphicsSettings.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GraphicsSettings)
