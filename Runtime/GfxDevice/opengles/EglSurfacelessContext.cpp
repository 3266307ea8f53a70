/*
 * Creates and tears down EGL contexts that need no window or surface. Create opens and owns a
 * display, while CreateShared borrows the display of another context; both try ES 3.2, 3.1 and 3.0
 * in turn and make the result current. Failures after the display is taken go through Fail, which
 * records the step and runs Destroy, so a failed object is empty and can be used for another try.
 */
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Runtime/Core/Utilities/Sanitizers.h"

EglSurfacelessContext::~EglSurfacelessContext()
{
    Destroy();
}

bool EglSurfacelessContext::Fail(const char* step)
{
    // The error code is read before Destroy, whose own EGL calls would overwrite it. The text
    // stays readable afterwards because Destroy leaves m_Error alone.
    snprintf(m_Error, sizeof(m_Error), "%s failed (EGL error 0x%04X)", step, static_cast<unsigned>(eglGetError()));
    Destroy();
    return false;
}

bool EglSurfacelessContext::Create()
{
    Destroy();
    // Asked without a display, EGL lists its client extensions, or answers null if it cannot do
    // that.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions == nullptr || strstr(clientExtensions, "EGL_MESA_platform_surfaceless") == nullptr)
    {
        // No EGL driver, or one without the surfaceless platform.
        snprintf(m_Error, sizeof(m_Error), "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless)");
        Destroy();
        return false;
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return Fail("eglGetPlatformDisplay");
    m_Display = display;
    // Set before eglInitialize so that every later failure also terminates the display through
    // Destroy.
    m_OwnsDisplay = true;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return Fail("eglInitialize");
    // The bound API is per-thread state and decides which kind of context eglCreateContext makes.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return Fail("eglBindAPI");
    for (EGLint wantedMinor : {2, 1, 0})
    {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, wantedMinor, EGL_NONE};
        EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context != EGL_NO_CONTEXT)
        {
            m_Context = context;
            break;
        }
    }
    if (m_Context == nullptr)
        return Fail("eglCreateContext");
    if (!MakeCurrent())
        return Fail("eglMakeCurrent");
    return true;
}

bool EglSurfacelessContext::CreateShared(const EglSurfacelessContext& share)
{
    Destroy();
    if (share.m_Context == nullptr)
    {
        snprintf(m_Error, sizeof(m_Error), "no context to share objects with");
        return false;
    }
    m_Display = share.m_Display;
    // The display belongs to share, so Destroy must not terminate it. The share object therefore
    // has to outlive this one.
    m_OwnsDisplay = false;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return Fail("eglBindAPI");
    for (EGLint wantedMinor : {2, 1, 0})
    {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, wantedMinor, EGL_NONE};
        EGLContext context = eglCreateContext(m_Display, EGL_NO_CONFIG_KHR, share.m_Context, attributes);
        if (context != EGL_NO_CONTEXT)
        {
            m_Context = context;
            break;
        }
    }
    if (m_Context == nullptr)
        return Fail("eglCreateContext");
    if (!MakeCurrent())
        return Fail("eglMakeCurrent");
    return true;
}

void* EglSurfacelessContext::CurrentContext()
{
    EGLContext context = eglGetCurrentContext();
    return context != EGL_NO_CONTEXT ? context : nullptr;
}

void* EglSurfacelessContext::CurrentDisplay()
{
    EGLDisplay display = eglGetCurrentDisplay();
    return display != EGL_NO_DISPLAY ? display : nullptr;
}

bool EglSurfacelessContext::MakeContextCurrent(void* display, void* context)
{
    // Without a display no EGL call is made: asking for no context counts as success, asking for
    // one as failure.
    if (display == nullptr)
        return context == nullptr;
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context != nullptr ? context : EGL_NO_CONTEXT) == EGL_TRUE;
}

void EglSurfacelessContext::DestroyKeepingDisplay()
{
    // Giving up ownership first makes Destroy skip eglTerminate.
    m_OwnsDisplay = false;
    Destroy();
}

bool EglSurfacelessContext::MakeCurrent()
{
    return m_Context != nullptr && eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) == EGL_TRUE;
}

bool EglSurfacelessContext::IsCurrent() const
{
    return m_Context != nullptr && eglGetCurrentContext() == m_Context;
}

void EglSurfacelessContext::Destroy()
{
    if (m_Display == nullptr)
        return;
    if (m_Context != nullptr)
    {
        // EGL only marks a context for deletion while it is current, so it is released from this
        // thread before it is destroyed. A context current elsewhere is left bound there.
        if (eglGetCurrentContext() == m_Context)
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
        m_Context = nullptr;
    }
#if !defined(VEXRA_ADDRESS_SANITIZER)
    // Under the address sanitizer the display stays initialised (the next context takes it up
    // again): terminating it unloads the driver, and the leak check at exit then counts the
    // caches the driver's own data still held as lost, with no module left to name them.
    if (m_OwnsDisplay)
        eglTerminate(m_Display);
#endif
    m_Display = nullptr;
    m_OwnsDisplay = false;
}
