#pragma once
// An OpenGL ES context without a window: an EGL display on the surfaceless platform, an ES 3
// context (the highest minor version the driver gives) made current with no surface. Rendering
// goes to framebuffer objects. Used where no platform view exists (headless players, tests,
// benchmarks).
//
//     EglSurfacelessContext context;
//     if (!context.Create()) { log context.GetError(); ... }   // current on this thread
//
// The context is current on the thread that created it until Destroy (or the destructor).
#include <cstdint>

class EglSurfacelessContext
{
public:
    EglSurfacelessContext() = default;
    ~EglSurfacelessContext();
    EglSurfacelessContext(const EglSurfacelessContext&) = delete;
    EglSurfacelessContext& operator=(const EglSurfacelessContext&) = delete;

    bool Create();
    // A context on the display of share (which must exist) that shares its objects (textures,
    // buffers, renderbuffers, programs; framebuffers and vertex arrays stay per context); made
    // current. Destroying it leaves the display to share.
    bool CreateShared(const EglSurfacelessContext& share);
    void Destroy();
    // Destroys the context but leaves the display initialised for the rest of the process, so that
    // the driver stays loaded (a process's last context: the driver's own memory stays reachable).
    void DestroyKeepingDisplay();
    bool MakeCurrent();
    // Whether it is the current context.
    bool IsCurrent() const;
    void* GetContext() const { return m_Context; }
    void* GetDisplay() const { return m_Display; }
    // The calling thread's current context (null when none), and making a context of a display
    // current (null clears the thread's context).
    static void* CurrentContext();
    static void* CurrentDisplay();
    static bool MakeContextCurrent(void* display, void* context);
    // The step that failed and the EGL error code, after Create returned false.
    const char* GetError() const { return m_Error; }

private:
    bool Fail(const char* step);

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    bool m_OwnsDisplay = false;
    char m_Error[128] = {};
};
