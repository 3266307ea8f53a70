/*
 * Keeps the scene's renderers in slot-indexed parallel arrays and runs the per-frame skinning pass
 * over them. Register, Refresh and SetVisible change a slot's bits and then derive the
 * needs-update bit again; UpdateBounds goes by that bit, while CollectForSkinning reads the
 * visible and offscreen bits directly. SkinAll offers each collected renderer to the GPU first and
 * gathers the refused ones for the CPU, where one job per request runs. All of it hangs off one
 * global registry, which must be created before the stage does any work.
 */
#include "Runtime/Graphics/SkinnedRendererRegistry.h"

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/MeshSkinning.h"

namespace
{
SkinnedRendererRegistry* gSkinnedRegistry = nullptr;
bool (*gSkinningPaused)() = nullptr;
}

void SetSkinningPauseQuery(bool (*isPaused)()) { gSkinningPaused = isPaused; }

SkinnedRendererRegistry* SkinnedRendererRegistry::Get() { return gSkinnedRegistry; }

// The slot number stored in the renderer is what marks it as registered, so a second call changes
// nothing. The visible bit starts clear and waits for SetVisible.
void SkinnedRendererRegistry::Register(SkinnedMeshRenderer& renderer)
{
    if (renderer.GetRegistrySlot() >= 0)
        return;
    int32_t slot;
    // With slots 0 to 2 taken and 1 then freed, the next renderer gets 1 and the one after it 3.
    // Both arrays grow together, so one index serves both.
    if (!m_FreeSlots.empty())
    {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        slot = static_cast<int32_t>(m_Renderers.size());
        m_Renderers.push_back(nullptr);
        m_Bits.push_back(0);
    }
    m_Renderers[static_cast<size_t>(slot)] = &renderer;
    m_Bits[static_cast<size_t>(slot)] = renderer.GetUpdateWhenOffscreen() ? kOffscreen : 0;
    renderer.SetRegistrySlot(slot);
    // Looks the renderer up through m_Renderers, so the pointer has to be stored before this call.
    RefreshNeedsUpdate(slot);
}

void SkinnedRendererRegistry::Unregister(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = renderer.GetRegistrySlot();
    if (slot < 0)
        return;
    VEXRA_ASSERT(m_Renderers[static_cast<size_t>(slot)] == &renderer);
    // The entry is nulled, not erased, because the other renderers hold their own indices.
    // Clearing the bits keeps the loops below from following the null pointer.
    m_Renderers[static_cast<size_t>(slot)] = nullptr;
    m_Bits[static_cast<size_t>(slot)] = 0;
    m_FreeSlots.push_back(slot);
    renderer.SetRegistrySlot(-1);
}

void SkinnedRendererRegistry::Refresh(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = renderer.GetRegistrySlot();
    if (slot < 0)
        return;
    uint8_t& bits = m_Bits[static_cast<size_t>(slot)];
    bits = static_cast<uint8_t>((bits & ~kOffscreen) | (renderer.GetUpdateWhenOffscreen() ? kOffscreen : 0));
    RefreshNeedsUpdate(slot);
}

void SkinnedRendererRegistry::SetVisible(SkinnedMeshRenderer& renderer, bool visible)
{
    const int32_t slot = renderer.GetRegistrySlot();
    if (slot < 0)
        return;
    uint8_t& bits = m_Bits[static_cast<size_t>(slot)];
    bits = static_cast<uint8_t>((bits & ~kVisible) | (visible ? kVisible : 0));
    RefreshNeedsUpdate(slot);
}

// Needs an occupied slot, as it dereferences the renderer. A visible renderer without a root bone
// has bits 1 | 4 = 5, and hiding it gives 0; with a root bone, hiding it leaves 4.
void SkinnedRendererRegistry::RefreshNeedsUpdate(int32_t slot)
{
    uint8_t& bits = m_Bits[static_cast<size_t>(slot)];
    const bool needs = m_Renderers[static_cast<size_t>(slot)]->HasRootBone() || (bits & (kVisible | kOffscreen)) != 0;
    bits = static_cast<uint8_t>((bits & ~kNeedsUpdate) | (needs ? kNeedsUpdate : 0));
}

// A renderer whose only bit is needs-update, because of its root bone, gets new bounds but is not
// deformed.
void SkinnedRendererRegistry::CollectForSkinning(dynamic_array<SkinnedMeshRenderer*>& out) const
{
    for (size_t slot = 0; slot < m_Renderers.size(); ++slot)
        if (m_Bits[slot] & (kVisible | kOffscreen))
            out.push_back(m_Renderers[slot]);
}

void SkinnedRendererRegistry::UpdateBounds()
{
    for (size_t slot = 0; slot < m_Renderers.size(); ++slot)
        if (m_Bits[slot] & kNeedsUpdate)
            m_Renderers[slot]->UpdateLocalBounds();
}

void CreateSkinnedRendererRegistry()
{
    if (gSkinnedRegistry == nullptr)
        gSkinnedRegistry = VEXRA_NEW(SkinnedRendererRegistry, MemLabel::Renderer)();
}

void DestroySkinnedRendererRegistry()
{
    if (gSkinnedRegistry == nullptr)
        return;
    // Renderers still in the scene lose their slots.
    for (int32_t slot = 0; slot < gSkinnedRegistry->GetSlotCount(); ++slot)
        if (SkinnedMeshRenderer* renderer = gSkinnedRegistry->GetRenderer(slot))
            renderer->SetRegistrySlot(-1);
    // Every renderer now holds slot -1, so a registry made later will not take one of them for
    // already registered.
    VEXRA_DELETE(gSkinnedRegistry, MemLabel::Renderer);
    gSkinnedRegistry = nullptr;
}

void SkinAll()
{
    SkinnedRendererRegistry* registry = gSkinnedRegistry;
    // A pause skips the bounds as well as the deformation.
    if (registry == nullptr || (gSkinningPaused != nullptr && gSkinningPaused()))
        return;
    registry->UpdateBounds();
    dynamic_array<SkinnedMeshRenderer*> renderers(MemLabel::TempAlloc);
    registry->CollectForSkinning(renderers);
    // On the GPU where the device can (from this thread, which owns the device), as one batch:
    // every pose buffer written first, then the jobs, the last one flagged as such.
    dynamic_array<SkinnedMeshRenderer*> onCpu(MemLabel::TempAlloc);
    dynamic_array<SkinnedMeshRenderer*> onGpu(MemLabel::TempAlloc);
    dynamic_array<GPUSkinJob> gpuJobs(MemLabel::TempAlloc);
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        GPUSkinJob job;
        if (renderer->PrepareGpuSkin(job))
        {
            onGpu.push_back(renderer);
            gpuJobs.push_back(job);
        }
        else
            onCpu.push_back(renderer);
    }
    for (size_t i = 0; i < gpuJobs.size(); ++i)
    {
        // onGpu and gpuJobs are filled in step, so index i names the same renderer in both. Of
        // three jobs only index 2 is flagged.
        gpuJobs[i].lastOfBatch = i + 1 == gpuJobs.size();
        // A refused renderer joins onCpu before the CPU pass starts, so it is still skinned this
        // frame.
        if (!onGpu[i]->IssueGpuSkin(gpuJobs[i]))
            onCpu.push_back(onGpu[i]);
    }
    dynamic_array<SkinDeformInfo*> infos(MemLabel::TempAlloc);
    infos.reserve(onCpu.size());
    for (SkinnedMeshRenderer* renderer : onCpu)
    {
        SkinDeformInfo* info = renderer->PrepareSkin(SkinnedMeshRenderer::kPrepareNoGpuOutput | SkinnedMeshRenderer::kPrepareCpuOutput);
        if (info == nullptr)
            continue;
        // Nothing here frees the request after the wait; its release is left to the job.
        info->releaseAfterJob = true;
        infos.push_back(info);
        // Set before the deformation has run, which holds only because the fence is waited on
        // before this function returns.
        renderer->SetSkinnedOutputCurrent(true);
    }
    JobFence fence;
    ScheduleJobForEach(fence, [](void* data, uint32_t i) { DeformSkinnedMeshJob(static_cast<SkinDeformInfo**>(data)[i]); },
                       infos.data(), static_cast<int32_t>(infos.size()));
    // The jobs read the infos array in place, so it must stay alive and unchanged until this wait
    // ends.
    WaitForJobFence(fence);
}

// hookSlot is kept as the callbacks' user data and must stay valid until clean-up. The registry
// exists before the hook is stored and outlives its clearing, so the hook never runs SkinAll
// without one.
void RegisterSkinningStageInitCleanup(void (**hookSlot)())
{
    RegisterInitCleanupCallbacks(
        [](void* slot) {
            CreateSkinnedRendererRegistry();
            *static_cast<void (**)()>(slot) = &SkinAll;
        },
        [](void* slot) {
            *static_cast<void (**)()>(slot) = nullptr;
            DestroySkinnedRendererRegistry();
        },
        0, reinterpret_cast<void*>(hookSlot));
}
