/*
 * Switches the object's light and records the wanted state even when no light component exists.
 */
#include "Game/Scene/StageCamera.h"

namespace Game
{
void LightFlicker::SetLit(bool on)
{
    lit = on;
    if (VexraEngine::Light* light = GetComponent<VexraEngine::Light>())
        light->set_enabled(on);
}
}  // namespace Game
