// The native side of VexraEngine.RenderSettings: the active scene's render settings (manager slot
// 26). The getters read the fields as stored; the setters store unchanged (only loaded data is
// clamped) and refresh what depends on the value. Without settings: 0, black, nothing.
#include "Bindings/BindingsCalls.h"

#include "Runtime/RenderLoop/RenderSettings.h"

// Each entry asks GetRenderSettings for the settings again and keeps no pointer between calls, so
// a missing object is handled on the spot. Scalars travel by value, while colours are read from or
// written to the caller's storage, which must be valid because the pointers are used without a
// null test. The ambient light has no store of its own: its getter reads the ambient sky colour
// and its setter forwards to the sky colour's setter.
int32_t RenderSettings_get_fogMode()
{
    const ::RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetFogMode() : 0;
}

void RenderSettings_INTERNAL_get_fogColor(ColorRGBAf* out)
{
    // The output is written on both paths, so the caller never reads stale storage; the fallback
    // black has alpha 0 as well.
    const ::RenderSettings* settings = GetRenderSettings();
    *out = settings != nullptr ? settings->GetFogColor() : ColorRGBAf(0, 0, 0, 0);
}

void RenderSettings_INTERNAL_set_fogColor(const ColorRGBAf* color)
{
    // The colour is dereferenced only once settings are found.
    if (::RenderSettings* settings = GetRenderSettings())
        settings->SetFogColor(*color);
}

float RenderSettings_get_fogDensity()
{
    const ::RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetFogDensity() : 0.0f;
}

float RenderSettings_get_fogStartDistance()
{
    const ::RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetFogStartDistance() : 0.0f;
}

void RenderSettings_set_fogStartDistance(float distance)
{
    if (::RenderSettings* settings = GetRenderSettings())
        settings->SetFogStartDistance(distance);
}

float RenderSettings_get_fogEndDistance()
{
    const ::RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetFogEndDistance() : 0.0f;
}

void RenderSettings_set_fogEndDistance(float distance)
{
    if (::RenderSettings* settings = GetRenderSettings())
        settings->SetFogEndDistance(distance);
}

void RenderSettings_INTERNAL_set_ambientSkyColor(const ColorRGBAf* color)
{
    if (::RenderSettings* settings = GetRenderSettings())
        settings->SetAmbientSkyColor(*color);
}

void RenderSettings_INTERNAL_get_ambientLight(ColorRGBAf* out)
{
    const ::RenderSettings* settings = GetRenderSettings();
    *out = settings != nullptr ? settings->GetAmbientSkyColor() : ColorRGBAf(0, 0, 0, 0);
}

void RenderSettings_INTERNAL_set_ambientLight(const ColorRGBAf* color)
{
    // A colour set here replaces the sky colour, and a colour set through ambientSkyColor is what
    // get_ambientLight returns next.
    RenderSettings_INTERNAL_set_ambientSkyColor(color);
}

void RenderSettings_set_ambientIntensity(float intensity)
{
    if (::RenderSettings* settings = GetRenderSettings())
        settings->SetAmbientIntensity(intensity);
}

void RenderSettings_set_reflectionIntensity(float intensity)
{
    if (::RenderSettings* settings = GetRenderSettings())
        settings->SetReflectionIntensity(intensity);
}
