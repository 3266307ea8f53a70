// The native side of VexraEngine.Light: every entry unwraps `this` (System.NullReferenceException
// with an empty message for a null or destroyed light) and forwards to the light, whose setters
// copy the shared light record first when a render job holds it. The shadow-strength setter clamps
// and warns; the bias is stored unchanged.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
Light& ThisLight(ScriptingObject* const* self) { return *ScriptingObjectToNative<Light>(self); }
}  // namespace

int32_t Light_get_type(ScriptingObject* self) { return ThisLight(&self).GetLightType(); }
void Light_set_type(ScriptingObject* self, int32_t value) { ThisLight(&self).SetLightType(value); }
void Light_INTERNAL_get_color(ScriptingObject* self, ColorRGBAf* value) { *value = ThisLight(&self).GetColor(); }
void Light_INTERNAL_set_color(ScriptingObject* self, const ColorRGBAf* value) { ThisLight(&self).SetColor(*value); }
float Light_get_intensity(ScriptingObject* self) { return ThisLight(&self).GetIntensity(); }
void Light_set_intensity(ScriptingObject* self, float value) { ThisLight(&self).SetIntensity(value); }
float Light_get_shadowStrength(ScriptingObject* self) { return ThisLight(&self).GetShadowStrength(); }
void Light_set_shadowStrength(ScriptingObject* self, float value) { ThisLight(&self).SetShadowStrength(value); }
void Light_set_shadowBias(ScriptingObject* self, float value) { ThisLight(&self).SetShadowBias(value); }
void Light_set_range(ScriptingObject* self, float value) { ThisLight(&self).SetRange(value); }
