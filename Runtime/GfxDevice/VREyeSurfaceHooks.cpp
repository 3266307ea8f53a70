/*
 * Keeps two process-wide settings, the VR surface hooks and the back end's framebuffer query. The
 * hooks are copied, so the caller's struct may go away afterwards; with no query installed the
 * lookup answers 0.
 */
#include "Runtime/GfxDevice/VREyeSurfaceHooks.h"

namespace
{
VREyeSurfaceHooks g_EyeSurfaceHooks;
FramebufferColorTextureQuery g_FramebufferColorTexture = nullptr;
}  // namespace

void SetVREyeSurfaceHooks(const VREyeSurfaceHooks* hooks)
{
    g_EyeSurfaceHooks = hooks != nullptr ? *hooks : VREyeSurfaceHooks();
}

const VREyeSurfaceHooks& GetVREyeSurfaceHooks()
{
    return g_EyeSurfaceHooks;
}

void SetFramebufferColorTextureQuery(FramebufferColorTextureQuery query)
{
    g_FramebufferColorTexture = query;
}

uint32_t GetFramebufferColorTexture(uint32_t framebuffer)
{
    return g_FramebufferColorTexture != nullptr ? g_FramebufferColorTexture(framebuffer) : 0;
}
