#pragma once
// The OpenGL ES display surface's four layers, each rebuilt alone (every create step first
// destroys its own layer): the system part (the drawable's colour renderbuffer and its
// framebuffer), the rendering part (an offscreen colour target of another size and/or a
// multisample target), the shared depth buffer, and the engine buffers (the render-surface records
// the engine renders through). Then the frame's resolve, copy to the screen, discards and present.
//
// Every operation runs inside the surface's context scope (GlesContextScope) and binds
// framebuffers through the device's GlApi, so that its cached bindings stay right. The device must
// exist. Main thread only.
#include <cstdint>
#include <vector>

#include "Classes/DisplayManager.h"

class GfxDeviceGLES;

// Makes the surface's context current (and the device's current context) for its life, and the
// one current before again at its end. A null or Metal surface changes nothing.
class GlesContextScope
{
public:
    explicit GlesContextScope(EglSurfacelessContext* context);
    explicit GlesContextScope(const VexraDisplaySurfaceBase* surface);
    ~GlesContextScope();
    GlesContextScope(const GlesContextScope&) = delete;
    GlesContextScope& operator=(const GlesContextScope&) = delete;

private:
    void* m_SavedDisplay = nullptr;
    void* m_SavedContext = nullptr;
    bool m_Switched = false;
};

// The process-wide capability flags, set once by InitRenderingGLES for the selected interface.
struct GlesSurfaceCaps
{
    bool discard = false;
    bool multisampling = false;
    bool packedDepthStencil = false;
};
const GlesSurfaceCaps& GetGlesSurfaceCaps();
void InitRenderingGLES();

void CreateSystemPartGLES(VexraDisplaySurfaceGLES& surface);
void DestroySystemPartGLES(VexraDisplaySurfaceGLES& surface);
void CreateRenderingPartGLES(VexraDisplaySurfaceGLES& surface);
void DestroyRenderingPartGLES(VexraDisplaySurfaceGLES& surface);
void CreateSharedDepthGLES(VexraDisplaySurfaceGLES& surface);
void DestroySharedDepthGLES(VexraDisplaySurfaceGLES& surface);
void CreateEngineBuffersGLES(VexraDisplaySurfaceGLES& surface);
void DestroyEngineBuffersGLES(VexraDisplaySurfaceGLES& surface);
void PreparePresentGLES(VexraDisplaySurfaceGLES& surface);
void PresentGLES(VexraDisplaySurfaceGLES& surface);

// Where presented frames go: nothing (the default), or a function that sees each display's frame
// while its system framebuffer is bound for reading.
using FrameSinkFunction = void (*)(const VexraDisplaySurfaceGLES& surface, void* userData);
void SetFrameSink(FrameSinkFunction sink, void* userData);
// The sink of `-framehash`: "-> frame <n> hash <xxh32 of the RGBA rows, hexadecimal> (<w>x<h>)"
// per present, rows bottom first; installed for the OpenGL ES and the Metal displays alike (a
// Metal drawable read in the same order), so one picture hashes the same on either.
void InstallFrameHashSink();
// The 32-bit hash the frame-hash sink prints for a frame.
uint32_t FrameHash(const std::vector<uint8_t>& rgba);

// `-unread-frames drop`: a frame that no screenshot takes and no frame sink sees is not drawn into
// the main display (its draws and clears there are dropped; everything else of the frame runs, the
// render textures drawn too), so a scripted run on a large screen pays for the pixels only of the
// frames it reads. A read frame after dropped ones must clear all its colour first, and a
// screenshot must be asked for before its frame draws: otherwise the log gets an error line
// starting "-unread-frames drop: ", which fails a scripted run. Set before the surface is made.
// On Metal only the copy of an offscreen target to the drawable is left out for such a frame
// (its draws still run). false turns it off again (tests).
void DropUnreadFrames(bool drop = true);
bool DropsUnreadFrames();
// The main display's surface whose draws DropUnreadFrames filters (each time its buffers are made).
void FilterUnreadFramesOf(VexraDisplaySurfaceGLES& surface);

// The surface's screen as the drawable shows it: systemW x systemH RGBA pixels, bottom row first
// (the last presented frame, or what the engine drew since). False without a system framebuffer.
bool ReadDisplaySurfacePixels(VexraDisplaySurfaceGLES& surface, std::vector<uint8_t>& rgba);
