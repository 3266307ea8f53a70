#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
constinit RenderManager* gRenderManager = nullptr;
}

void RenderManager::InitializeClass()
{
    if (gRenderManager == nullptr)
        gRenderManager = VEXRA_NEW(RenderManager, MemLabel::Renderer)();
}

void RenderManager::CleanupClass()
{
    VEXRA_DELETE(gRenderManager, MemLabel::Renderer);
    gRenderManager = nullptr;
}

RenderManager* GetRenderManager()
{
    return gRenderManager;
}
