/*
 * Keeps each light's settings, the values derived from them and its halo and flare entries in
 * step. A setter first makes the shared record private, then writes; those whose setting feeds the
 * derived values go on to SetLightDirty, which recomputes them and refreshes both entries. Added
 * lights are chained through their own link members, with the ends in one global head, and being
 * in that chain is what lets a light hold a halo or flare. InitializeClass connects the render and
 * graphics settings to this code through hooks, and CleanupClass takes them out again.
 */
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// The ends of the list of added lights, in the order they were added.
struct LightListHead
{
    Light* first = nullptr;
    Light* last = nullptr;
};
// Constant-initialised, so the list is usable before any dynamic initialiser runs.
constinit LightListHead gLights;

const Transform* TransformOfLight(const Light& light)
{
    GameObject* go = light.GetGameObjectPtr();
    return go != nullptr ? static_cast<const Transform*>(go->GetTransform()) : nullptr;
}

bool LinearIntensity()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}
}  // namespace

void UpgradeLightIntensityFromVersion5(SharedLightData& data)
{
    // Doubling comes before the conversion because the gamma curve is not linear: a stored 0.5
    // becomes 1.0, which the curve leaves at 1.0, while the other order would give a larger
    // result.
    data.intensity *= 2.0f;
    if (GetActiveColorSpace() == kLinearColorSpace)
        data.intensity = LinearToGammaSpace(data.intensity);
}

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Light)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Light)

void Light::InitializeClass()
{
    // "m_Color" was stored as "m_ColorFilter" before; the bounce intensity as "m_IndirectIntensity".
    RegisterFieldNameConversion("Light", "m_IndirectIntensity", "m_BounceIntensity");
    RegisterFieldNameConversion("Light", "m_ColorFilter", "m_Color");
    MessageHandler& handler = MessageHandler::Get();
    // Registers only in the window after messages are set up and before classes are finished;
    // outside it the callback is skipped.
    if (handler.AreMessagesInitialized() && !handler.AreClassesInitialized())
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnTransformChanged, &HandleTransformChanged, nullptr);
    SetMarkAllLightsDirtyHook(&MarkAllLightsDirty);
    // The render settings' sun falls back to the brightest directional light, and the skybox
    // reads a sun's colour as the lights' shader values give it.
    RenderSettingsHooks& hooks = GetRenderSettingsHooks();
    hooks.findMainDirectionalLight = []() -> Object* { return FindMainLight(false); };
    // The cast is unchecked, so callers must pass a Light.
    hooks.getLightColor = [](Object& light) { return static_cast<Light&>(light).GetFinalColor(); };
    hooks.updateLightHalosAndFlares = [] {
        for (Light* light = gLights.first; light != nullptr; light = light->m_Next)
        {
            light->SetupHalo();
            light->SetupFlare();
        }
    };
    gLights = LightListHead();
}

void Light::CleanupClass()
{
    SetMarkAllLightsDirtyHook(nullptr);
    GetRenderSettingsHooks().findMainDirectionalLight = nullptr;
    GetRenderSettingsHooks().getLightColor = nullptr;
    GetRenderSettingsHooks().updateLightHalosAndFlares = nullptr;
    // Unlink moves the head on, so the loop ends with an empty list. Each light is left marked as
    // unlinked, which makes the Unlink in its destructor a no-op.
    while (gLights.first != nullptr)
        gLights.first->Unlink();
}

void Light::MarkAllLightsDirty()
{
    dynamic_array<Object*, alignof(Object*)> lights(MemLabel::TempAlloc);
    // Searches all objects of the type instead of walking the list, so lights that are not added
    // get fresh derived values too.
    Object::FindAllObjectsOfType(GetClassTypeStatic(), lights);
    for (Object* object : lights)
        static_cast<Light*>(object)->SetLightDirty();
}

void Light::HandleTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}

void Light::OnTransformChanged()
{
    // A light outside the manager can skip this, because AddToManager reads the transform again.
    if (!IsAddedToManager())
        return;
    UpdateTransform();
    SetLightDirty();
}

Light::Light(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_LightData(VEXRA_NEW(SharedLightData, label)(label))
{
}

Light::~Light()
{
    // The neighbours' links and the list ends would otherwise point at freed memory. The record is
    // released, not deleted, since a job may still hold a reference.
    Unlink();
    m_LightData->Release();
}

void Light::MainThreadCleanup()
{
    Super::MainThreadCleanup();
    Unlink();
}

// May replace m_LightData with a copy, so a reference to the record taken before this call must
// not be written through afterwards.
void Light::UnshareLightData() { UnshareThreadSharedObject(m_LightData, GetMemoryLabel()); }

void Light::Reset()
{
    Super::Reset();
    UnshareLightData();
    ResetLightData(*m_LightData);
    m_Flare = PPtr<Flare>();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    // Set again after unsharing, so that the record this light now holds names it as owner.
    m_LightData->ownerInstanceID = GetInstanceID();
    ValidateLightData(*m_LightData);
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnshareLightData();
    m_LightData->ownerInstanceID = GetInstanceID();
    // With bit 0 of mode set, or while not added, the stored transform is left alone; the derived
    // values are recomputed either way.
    if ((mode & 1) == 0 && IsAddedToManager())
        UpdateTransform();
    SetLightDirty();
}

void Light::AddToManager()
{
    UnshareLightData();
    UpdateTransform();
    // Re-adding moves the light to the end: iteration visits it last.
    Unlink();
    m_Previous = gLights.last;
    m_Next = nullptr;
    (gLights.last != nullptr ? gLights.last->m_Next : gLights.first) = this;
    gLights.last = this;
    // Must be set before the two setup calls, which release their entries for a light that is not
    // in the list.
    m_InLightList = true;
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    // Unlinking comes first, so nothing that walks the list can set up new entries for this light.
    // The empty handle is 0 for halos but -1 for flares.
    Unlink();
    if (m_HaloHandle != 0)
        RemoveHalo(m_HaloHandle);
    m_HaloHandle = 0;
    if (m_FlareHandle != -1)
        GetFlareManager().RemoveFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::SetupFlare()
{
    Flare* flare = m_Flare;
    // Runs both when the flare asset stops resolving and when the light leaves the list; the
    // handle is reset so that a later call adds a new entry.
    if (flare == nullptr || !m_InLightList)
    {
        if (m_FlareHandle != -1)
            GetFlareManager().RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
        return;
    }
    FlareManager& flares = GetFlareManager();
    if (m_FlareHandle == -1)
        m_FlareHandle = flares.AddFlare();
    FlareEntry entry;
    entry.directional = m_LightData->type == kLightDirectional;
    // The position field carries a direction for directional lights, which have no meaningful
    // place.
    entry.position = entry.directional ? m_LightData->GetForward() : m_LightData->GetWorldPosition();
    entry.color = m_LightData->shaderRecord.color;
    // Converts the three colour channels only; alpha is passed on unchanged.
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        entry.color.r = LinearToGammaSpace(entry.color.r);
        entry.color.g = LinearToGammaSpace(entry.color.g);
        entry.color.b = LinearToGammaSpace(entry.color.b);
    }
    entry.flareAsset = flare->GetInstanceID();
    // A bit, not an index: layer 5 gives 32. The ignored value 6 below is likewise bits 1 and 2.
    entry.layer = static_cast<int32_t>(1u << GetGameObject().GetLayer());
    entry.ignoredLayers = 6;
    const RenderSettings* settings = GetRenderSettings();
    // The defaults of 1 and 3 apply while no render settings exist.
    entry.brightness = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
    entry.fadeSpeed = settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f;
    flares.UpdateFlare(m_FlareHandle, entry);
}

void Light::SetupHalo()
{
    if (!m_LightData->drawHalo || !m_InLightList)
    {
        if (m_HaloHandle != 0)
            RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
        return;
    }
    if (m_HaloHandle == 0)
        m_HaloHandle = AddHalo();
    HaloEntry* halo = FindHalo(m_HaloHandle);
    // The handle is kept when no entry is found for it, and the next call looks it up again.
    if (halo == nullptr)
        return;
    const RenderSettings* settings = GetRenderSettings();
    const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
    ColorRGBAf color = m_LightData->shaderRecord.color;
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        color.r = LinearToGammaSpace(color.r);
        color.g = LinearToGammaSpace(color.g);
        color.b = LinearToGammaSpace(color.b);
    }
    // The colour is scaled by the gamma-converted strength, in either colour space and including
    // alpha, while the radius below uses the strength as it is.
    const float scale = LinearToGammaSpace(strength);
    color = ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
    halo->position = m_LightData->GetWorldPosition();
    halo->color = ColorRGBA32(color);
    halo->layers = static_cast<int32_t>(1u << GetGameObject().GetLayer());
    // An area light uses its longer side. With strength 0.5, a point light of range 10 gets radius
    // 5, and a 4 by 2 area light gets radius 2.
    const float extent = m_LightData->type == kLightArea ? std::max(m_LightData->areaSize.x, m_LightData->areaSize.y)
                                                         : m_LightData->range;
    halo->radius = strength * extent;
}

void Light::Unlink()
{
    // Makes repeated calls harmless, which matters because removal, cleanup and destruction each
    // call this. Taking B out of A, B, C links A and C directly; at either end the list head is
    // updated in place of the missing neighbour.
    if (!m_InLightList)
        return;
    (m_Previous != nullptr ? m_Previous->m_Next : gLights.first) = m_Next;
    (m_Next != nullptr ? m_Next->m_Previous : gLights.last) = m_Previous;
    m_Previous = m_Next = nullptr;
    m_InLightList = false;
}

Light* Light::GetFirstLight() { return gLights.first; }
// Read the next light before unlinking the current one, as Unlink clears its links.
Light* Light::GetNextLight(const Light* light) { return light->m_Next; }

// The transform passed is null when the light has no game object.
void Light::UpdateTransform() { UpdateLightTransform(*m_LightData, TransformOfLight(*this)); }

void Light::SetLightDirty()
{
    UnshareLightData();
    // The order matters: the cookie is resolved before the derived values are computed, and the
    // halo and flare come last because they copy the shader colour just produced.
    UpdateLightCookie(*m_LightData);
    PrecalcLightData(*m_LightData, LinearIntensity(), GetActiveColorSpace());
    SetupHalo();
    SetupFlare();
}

// --- Settings ---

void Light::SetLightType(int32_t type)
{
    UnshareLightData();
    m_LightData->type = type;
    // Switching to another type later does not restore the earlier lightmapping mode.
    if (type == kLightArea)
        m_LightData->lightmapping = kLightmappingBaked;
    SetLightDirty();
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_LightData->color = color;
    SetLightDirty();
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    m_LightData->intensity = intensity < 0.0f ? 0.0f : intensity;
    SetLightDirty();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    // NaN fails the comparison, so it becomes 0 as well.
    m_LightData->range = range > 0.0f ? range : 0.0f;
    SetLightDirty();
}

void Light::SetSpotAngle(float angle)
{
    UnshareLightData();
    m_LightData->spotAngle = angle;
    SetLightDirty();
}

void Light::SetCookieSize(float size)
{
    UnshareLightData();
    m_LightData->cookieSize = size;
    SetLightDirty();
}

Texture* Light::GetCookie() const { return m_LightData->cookie.Get(); }

void Light::SetCookie(Texture* cookie)
{
    UnshareLightData();
    m_LightData->cookie = PPtr<Texture>(cookie);
    SetLightDirty();
}

void Light::SetDrawHalo(bool drawHalo)
{
    UnshareLightData();
    m_LightData->drawHalo = drawHalo;
    // Only the entries are refreshed here; the derived values stay as they are.
    SetupHalo();
    SetupFlare();
}

void Light::SetRenderMode(int32_t mode)
{
    UnshareLightData();
    m_LightData->renderMode = mode;
    SetLightDirty();
}

void Light::SetCullingMask(uint32_t mask)
{
    UnshareLightData();
    // Needs no recompute, because IsLitForMask reads the mask from the record when asked.
    m_LightData->cullingMask.m_Bits = mask;
}

void Light::SetLightmapping(int32_t mode)
{
    UnshareLightData();
    m_LightData->lightmapping = mode;
}

void Light::SetBakingOutput(const LightBakingOutput& output)
{
    UnshareLightData();
    m_LightData->bakingOutput = output;
}

void Light::SetAreaSize(const Vector2f& size)
{
    UnshareLightData();
    m_LightData->areaSize = size;
    SetLightDirty();
}

void Light::SetBounceIntensity(float intensity)
{
    UnshareLightData();
    m_LightData->bounceIntensity = intensity;
}

void Light::SetColorTemperature(float kelvin)
{
    UnshareLightData();
    m_LightData->colorTemperature = kelvin;
    SetLightDirty();
}

void Light::SetUseColorTemperature(bool use)
{
    UnshareLightData();
    m_LightData->useColorTemperature = use;
    SetLightDirty();
}

void Light::SetShadows(int32_t type)
{
    UnshareLightData();
    m_LightData->shadows.m_Type = type;
}

void Light::SetShadowStrength(float strength)
{
    const float clamped = std::isnan(strength) ? 1.0f : strength < 0.0f ? 0.0f : strength > 1.0f ? 1.0f : strength;
    // Written as a negated equality so that NaN warns too: NaN is replaced by 1 and equals
    // nothing. A strength of 1.5 is stored as 1 with a warning, while 0.5 is stored silently.
    if (!(clamped == strength))
        WarningStringObject(Format("Shadow strength %f was clamped to 0..1 range.", strength).c_str(), GetInstanceID());
    UnshareLightData();
    m_LightData->shadows.m_Strength = clamped;
}

void Light::SetShadowBias(float bias)
{
    UnshareLightData();
    m_LightData->shadows.m_Bias = bias;
}

void Light::SetShadowNormalBias(float bias)
{
    UnshareLightData();
    m_LightData->shadows.m_NormalBias = bias;
}

void Light::SetShadowNearPlane(float nearPlane)
{
    UnshareLightData();
    m_LightData->shadows.m_NearPlane = nearPlane;
}

void Light::SetShadowResolution(int32_t resolution)
{
    UnshareLightData();
    m_LightData->shadows.m_Resolution = resolution;
}

// --- Derived ---

int32_t Light::GetLightmapBakeType() const
{
    if (m_LightData->type == kLightArea)
        return 2;
    // The lowest set bit decides: 1 gives realtime, 2 baked and 4 mixed, so a mask of 6 answers
    // baked. An empty mask counts as realtime.
    const int32_t mask = GetLightmappingMask(*m_LightData);
    if (mask & 1)
        return 0;
    if (mask & 2)
        return 2;
    if (mask & 4)
        return 1;
    return 0;
}

bool Light::IsLitForMask(uint32_t mask) const
{
    const SharedLightData& d = *m_LightData;
    // The cheap exclusions shared by all types come first; baked lights drop out here whatever
    // their mask or intensity.
    if (GetLightmapBakeType() == 2 || (mask & d.cullingMask.m_Bits) == 0 || d.intensity < 0.001f)
        return false;
    switch (d.type)
    {
        case kLightPoint:
            return d.range >= 1e-8f;
        case kLightSpot:
            return d.range >= 0.001f && d.spotAngle >= 0.001f;
        // Directional lights have no range to test, so passing the checks above is enough.
        default:
            return true;
    }
}

int32_t Light::PickBrightest(Light* const* lights, int32_t count)
{
    int32_t best = -1;
    float bestValue = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& d = lights[i]->GetLightData();
        if (d.renderMode == kLightRenderModeNotImportant)
            continue;
        // The weights add up to 1, so a white light's value is its intensity. The shadow factor
        // lets a white light of intensity 0.1 with shadows, at 1.6, beat one of intensity 1
        // without.
        float value = d.intensity * (0.3f * d.color.r + 0.59f * d.color.g + 0.11f * d.color.b);
        if (d.shadows.m_Type != kShadowsNone)
            value *= 16.0f;
        // The first candidate is taken even at value 0, so a black light can still be chosen;
        // after that the strict comparison keeps the earlier of equals.
        if (best == -1 || value > bestValue)
        {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

Light* Light::FindMainLight(bool onlyLit)
{
    dynamic_array<Light*> candidates(MemLabel::TempAlloc);
    // Candidates keep list order, so among equally bright lights the one added first wins.
    for (Light* light = GetFirstLight(); light != nullptr; light = GetNextLight(light))
        if (light->GetLightType() == kLightDirectional && (!onlyLit || light->IsLitForMask(0xFFFFFFFFu)))
            candidates.push_back(light);
    const int32_t index = PickBrightest(candidates.data(), static_cast<int32_t>(candidates.size()));
    // The index refers to candidates, not to the light list, and is -1 when there were none or
    // each was marked not important.
    return index >= 0 ? candidates[index] : nullptr;
}
