#pragma once
// The OpenGL ES device's record of what it bound for drawing: the program (through the GlApi's
// cache), the texture units with their sampler kinds and the default device states. Lives in the
// device, used on the context's thread.
//
//     GlBoundState state{&api};
//     ApplyProgram(state, program, false, 0, 0);            // one glUseProgram, none the next time
//     SetTextureOnUnit(state, name, GL_TEXTURE_2D, 0, 1);   // bilinear, clamped
#include <cstdint>

class GlApi;
struct DeviceBlendState;
struct DeviceStencilState;
struct DeviceRasterState;

enum : int32_t
{
    kGlBoundTextureUnits = 32,   // every unit a program may use (the device allows at most 32)
    kGlSamplerKindNone = 4,   // kinds 0-3: point/clamp, bilinear/clamp, point/repeat, bilinear/repeat
};

struct GlTextureUnitRecord
{
    uint32_t texture = 0xFFFFFFFFu;
    int32_t samplerKind = kGlSamplerKindNone;
    uint32_t target = 0;
};

struct GlBoundState
{
    GlApi* api = nullptr;
    bool dirty = false;
    GlTextureUnitRecord units[kGlBoundTextureUnits];
    int32_t activeUnit = -1;
    int32_t highestUnit = 0;
    uint32_t samplers[4] = {};
    const DeviceBlendState* defaultBlend = nullptr;
    const DeviceStencilState* defaultStencil = nullptr;
    const DeviceRasterState* defaultRaster = nullptr;
};

void ApplyProgram(GlBoundState& state, uint32_t program, bool hasTessellation, int32_t patchVertices, uint32_t clipMask);
// Units outside 0 .. kGlBoundTextureUnits - 1 are ignored.
void SetTextureOnUnit(GlBoundState& state, uint32_t texture, uint32_t target, int32_t unit, int32_t samplerKind);
// Forgets every unit and program binding (after a context switch); samplers stay.
void ResetBoundState(GlBoundState& state);
// Deletes the cached sampler objects.
void DestroyBoundStateSamplers(GlBoundState& state);
