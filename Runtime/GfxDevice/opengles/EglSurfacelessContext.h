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
    void Destroy();
    bool MakeCurrent();
    // Whether it is the current context.
    bool IsCurrent() const;
    void* GetContext() const { return m_Context; }
    // The step that failed and the EGL error code, after Create returned false.
    const char* GetError() const { return m_Error; }

private:
    bool Fail(const char* step);

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    char m_Error[128] = {};
};
