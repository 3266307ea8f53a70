#include "Runtime/Textures/QualitySettings.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(QualitySettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(QualitySettings)
