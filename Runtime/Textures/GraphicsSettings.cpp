/*
 * Expands the object class macros of GraphicsSettings and finds its manager, checking the type
 * before the downcast, so a mismatched object answers null.
 */
#include "Runtime/Textures/GraphicsSettings.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GraphicsSettings)

GraphicsSettings* GetGraphicsSettingsIfExists()
{
    Object* manager = GetGameManagerIfExists(kGraphicsSettings);
    return manager != nullptr && manager->Is<GraphicsSettings>() ? static_cast<GraphicsSettings*>(manager) : nullptr;
}
