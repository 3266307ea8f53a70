#pragma once
// The eye textures of an active VR device: a ring of texture sets handed to the device one set per
// frame (set = frame index mod ring size), and the answers cameras get about them (size,
// description, depth format). Owned by the device: made when it enters VR mode, dropped when it
// leaves or rebuilds them.
//
//     EyeTextureManager manager;
//     manager.Configure(kVREyeLayoutSeparate, false, 1);
//     manager.SetDescription(state);
//     if (manager.CreateTextures(renderScale)) manager.SelectFrameSet(state.frameIndex);
#include <cstdint>
#include <vector>

#include "Runtime/VR/VRDeviceBlocks.h"

class RenderTexture;
struct RenderSurfaceBase;
struct VREyeSurfaceSize;

struct EyeTextureSet
{
    RenderTexture* textures[2] = {nullptr, nullptr};
    // The colour surfaces the graphics back end made for the textures through the device.
    const RenderSurfaceBase* surfaces[2] = {nullptr, nullptr};
    int32_t layout = 0;
};

// Render-texture depth format for a device depth code 0-3 (0, 1 -> 24-bit, 2 -> 16-bit, 3 -> none);
// any other code logs "The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit
// depth buffer." and gives 24-bit.
int32_t MapVRDepthFormat(int32_t deviceCode);

// Round half up, toward zero for the fraction (negative values lowered first).
int32_t VRRoundToInt(float value);

class EyeTextureManager
{
public:
    EyeTextureManager() = default;
    ~EyeTextureManager();
    EyeTextureManager(const EyeTextureManager&) = delete;
    EyeTextureManager& operator=(const EyeTextureManager&) = delete;

    void Configure(int32_t layout, bool srgb, int32_t antiAliasing);
    // Copies the eye-texture fields of the device's state.
    void SetDescription(const VRDeviceState& state);

    // The layout the device accepts for the requested one.
    int32_t GetEffectiveLayout() const;
    // Per-eye width at a scale (doubled and 128-aligned for double-wide unless the device opts
    // out) and height.
    int32_t GetWidth(int32_t layout, float scale) const;
    int32_t GetHeight(float scale) const;
    // Bytes the first texture of the current set would take at a scale; 0 when the texture could
    // not be allocated at all (a scaled size of 0 or beyond the largest render texture).
    int64_t EstimateMemory(float scale) const;

    bool CreateTextures(float scale);
    // Deletes every texture; true when any existed.
    bool DestroyTextures();
    void SelectFrameSet(int32_t frameIndex);

    bool HasTextures() const { return !m_Ring.empty() && m_Ring[0].layout != 0; }
    int32_t GetRequestedLayout() const { return m_RequestedLayout; }
    int32_t GetCurrentLayout() const { return m_Current != nullptr ? m_Current->layout : 0; }
    int32_t GetDepthFormat() const { return MapVRDepthFormat(m_DepthCode); }
    int32_t GetSetCount() const { return static_cast<int32_t>(m_Ring.size()); }
    // The current set's texture for an eye (the first one for double-wide and array sets).
    RenderTexture* GetEyeTexture(int32_t eye) const;
    // The ring set index the current frame renders into (-1 when none).
    int32_t GetCurrentSetIndex() const;
    bool UsesIntermediate() const { return m_Intermediate; }
    // With the intermediate set: the set cameras render into and the ring set it is copied into
    // after rendering (null without the intermediate set or before a frame set is selected).
    const EyeTextureSet* GetIntermediateSet() const { return m_Intermediate ? &m_IntermediateSet : nullptr; }
    const EyeTextureSet* GetDeviceSet() const { return m_Intermediate ? m_DeviceSet : nullptr; }
    float GetScale() const { return m_Scale; }

    // The graphics back end making (destroying) the colour surface of a ring texture allocated
    // through the device: the surface is kept with its set and eye and the device's callback
    // asked. False for a surface of no ring texture, or without the callback.
    bool CreateEyeTextureSurface(const VRDeviceState& state, const RenderSurfaceBase* surface,
                                 const VREyeSurfaceSize& size, bool flag, bool* outNotIntermediate,
                                 uint32_t* outNativeTexture);
    bool DestroyEyeTextureSurface(const VRDeviceState& state, const RenderSurfaceBase* surface);

private:
    bool CreateSet(EyeTextureSet& set, int32_t layout, bool throughDevice, int32_t antiAliasing, int32_t index);
    // Made into `slot`, which holds the texture while its surfaces are made (the back end finds it
    // there); null when it could not be made.
    RenderTexture* CreateEyeTexture(RenderTexture*& slot, const char* name, int32_t layout, bool throughDevice,
                                    int32_t antiAliasing);
    static void DestroySet(EyeTextureSet& set);

    std::vector<EyeTextureSet> m_Ring;
    EyeTextureSet m_IntermediateSet;
    EyeTextureSet* m_Current = nullptr;
    EyeTextureSet* m_DeviceSet = nullptr;
    int32_t m_RequestedLayout = 0;
    int32_t m_SupportedLayouts = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Count = 0;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthCode = 0;
    int32_t m_Flags = 0;
    int32_t m_AntiAliasing = 1;
    float m_Scale = 1.0f;
    bool m_SRGB = false;
    bool m_Intermediate = false;
};
