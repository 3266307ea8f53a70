#pragma once
// The skinned renderers in the scene, one numbered slot each, and the skinning stage that deforms
// the ones that need it every frame.
//
//     RegisterSkinningStageInitCleanup(&PlayerLoopSlots[kSkinningStageSlot]);   // start-up list
//     ...
//     SkinAll();   // the stage: bounds of every renderer that needs them, then the deformations
//
// A slot carries three bits: visible (the cameras saw the renderer), update when offscreen
// ("m_UpdateWhenOffscreen") and needs update (a root bone is set, or one of the other two). Freed
// slot numbers are handed out again, the last freed first; a freed slot's bits are clear.
//
// Bones move without the renderer's own transform moving, so every renderer that needs an update
// has its local bounds recomputed from its bones each frame (the transform synchronisation then
// brings the world bounds up to date). The renderers whose visible or offscreen bit is set are
// skinned: each deformation request is prepared on the main thread and deformed by one job, the
// jobs all waited for before the stage returns; the render node then draws what the stage made.
//
// Main thread only (the deformation jobs write only their renderer's CPU output).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class SkinnedMeshRenderer;

inline constexpr int32_t kSkinningStageSlot = 87;

class SkinnedRendererRegistry
{
public:
    // The registry made by the stage's start-up (null before it and after its clean-up).
    static SkinnedRendererRegistry* Get();

    // A renderer entering the scene takes a slot (its slot number is stored in it); leaving it
    // frees the slot.
    void Register(SkinnedMeshRenderer& renderer);
    void Unregister(SkinnedMeshRenderer& renderer);
    // The offscreen bit from the renderer's setting, and the needs-update bit anew.
    void Refresh(SkinnedMeshRenderer& renderer);
    void SetVisible(SkinnedMeshRenderer& renderer, bool visible);

    // The renderers whose visible or offscreen bit is set, in slot order.
    void CollectForSkinning(dynamic_array<SkinnedMeshRenderer*>& out) const;
    // Local bounds from the bones for every renderer whose needs-update bit is set.
    void UpdateBounds();

    int32_t GetSlotCount() const { return static_cast<int32_t>(m_Renderers.size()); }
    SkinnedMeshRenderer* GetRenderer(int32_t slot) const { return m_Renderers[static_cast<size_t>(slot)]; }
    bool IsVisible(int32_t slot) const { return (m_Bits[static_cast<size_t>(slot)] & kVisible) != 0; }
    bool NeedsUpdate(int32_t slot) const { return (m_Bits[static_cast<size_t>(slot)] & kNeedsUpdate) != 0; }

private:
    enum : uint8_t
    {
        kVisible = 1,
        kOffscreen = 2,
        kNeedsUpdate = 4,
    };
    void RefreshNeedsUpdate(int32_t slot);

    dynamic_array<SkinnedMeshRenderer*> m_Renderers = dynamic_array<SkinnedMeshRenderer*>(MemLabel::Renderer);
    dynamic_array<uint8_t> m_Bits = dynamic_array<uint8_t>(MemLabel::Renderer);
    dynamic_array<int32_t> m_FreeSlots = dynamic_array<int32_t>(MemLabel::Renderer);
};

void CreateSkinnedRendererRegistry();
void DestroySkinnedRendererRegistry();

// The skinning stage: UpdateBounds, then every collected renderer deformed into its CPU output by
// one job each (on the calling thread without a job queue). Nothing without a registry, or while
// the pause query (set by the player; null: never paused) answers true.
void SkinAll();
void SetSkinningPauseQuery(bool (*isPaused)());

// The start-up record that makes the registry and stores SkinAll into the stage slot, and the
// clean-up that clears the slot and destroys the registry.
void RegisterSkinningStageInitCleanup(void (**hookSlot)());
