#pragma once
// The scriptable render pipeline entry: when the graphics settings name a render pipeline asset
// (a script object), cameras are not drawn by the built-in render loop but handed to the managed
// render pipeline manager, with a native ScriptableRenderContext through which the script records
// its work for the length of one hand-off.
//
//     if (IsCustomRenderPipelineActive())
//     {
//         dynamic_array<Camera*> cameras(MemLabel::TempAlloc);
//         ...                                          // the frame's cameras, in render order
//         RenderCamerasWithCustomPipeline(cameras);    // managed code renders them
//     }
//
// The render manager hands over a display's cameras once per frame; a camera render (Camera::Render)
// hands over just that camera. The hand-off calls
// VexraEngine.Experimental.Rendering.RenderPipelineManager.DoRenderLoop_Internal (asset, cameras,
// context address); a managed exception is logged and the caller goes on. Every camera's
// intermediate renderers are cleared afterwards, and everything the context collected (pages,
// commands, temporary render textures, culling results) is released when the call returns. Main
// thread only.
#include <cstdint>

#include "Runtime/Core/Allocator/PageAllocator.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class Camera;
class CullResults;
class RenderTexture;

// The native side of one hand-off, made on the caller's stack. Its address is what the managed
// ScriptableRenderContext carries; it is valid only during the hand-off.
class ScriptableRenderContext
{
public:
    // One recorded command (no managed binding records any yet).
    struct Command
    {
        uint32_t kind = 0;
        uint32_t size = 0;
        void* data = nullptr;
    };
    // A temporary render texture the context gives back to the pool when it is destroyed.
    struct TemporaryTexture
    {
        int32_t nameID = 0;
        RenderTexture* texture = nullptr;
    };

    ScriptableRenderContext();
    // Destroys the culling results it owns, returns its temporary render textures to the pool,
    // then frees its arrays and pages.
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    // Culling results that live until the context goes.
    CullResults& CreateCullResults();
    // Keeps a temporary render texture (from the render buffer pool) until the context goes.
    void AddTemporaryTexture(int32_t nameID, RenderTexture* texture);

    PageBuffer& GetPageBuffer() { return m_PageBuffer; }
    dynamic_array<Command>& GetCommands() { return m_Commands; }
    const dynamic_array<TemporaryTexture>& GetTemporaryTextures() const { return m_TemporaryTextures; }
    size_t GetCullResultsCount() const { return m_CullResults.size(); }

private:
    PageAllocator m_PageAllocator;
    PageBuffer m_PageBuffer;
    dynamic_array<Command> m_Commands;
    dynamic_array<TemporaryTexture> m_TemporaryTextures;
    dynamic_array<CullResults*> m_CullResults;
};
static_assert(sizeof(ScriptableRenderContext::Command) == 16 && sizeof(ScriptableRenderContext::TemporaryTexture) == 16,
              "16-byte command and temporary texture entries");

// True when scripting runs and the graphics settings' render pipeline asset is a live object
// (resolved without loading).
bool IsCustomRenderPipelineActive();
// Hands the cameras, in order, to the managed render pipeline manager with a new context; the
// asset goes as null when it is not live (the cameras are still handed over). Nothing while
// scripting does not run.
void RenderCamerasWithCustomPipeline(const dynamic_array<Camera*>& cameras);
