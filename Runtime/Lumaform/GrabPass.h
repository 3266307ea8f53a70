#pragma once
// Grab passes: what was rendered so far is copied into a temporary render texture and published
// as a global shader texture, so that later passes can sample the screen. "_GrabTexture" is a
// fresh copy at every grab; a named texture is copied the first time its name is grabbed and then
// reused until the camera finishes (ReleaseTextures gives every texture back to the pool).
//
//     ApplyPass(grabPass, ...);                    // immediate: copy now, bind as global texture
//     GrabPassRecords records;                     // two steps, for loops that record and replay:
//     GrabPass::ExecuteRecorded(records, pass);    //   at record time: texture and rectangle
//     GrabPass::BindRecorded(name, context, records);   // at replay: copy and bind
//     GrabPass::ReleaseTextures();                 // when the camera has finished
//
// The grab rectangle is the whole active render texture, or the rendering camera's pixel
// rectangle on the back buffer; without a rendering camera nothing is grabbed. Main thread (the
// thread that applies the camera's passes).
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;
class ShaderPropertySheet;
struct PassApplyContext;

namespace Lumaform
{
class Pass;

struct RecordedGrab
{
    ShaderPropertySheet* sheet = nullptr;   // the texture under its name, scale (1, 1), offset (0, 0)
    RenderSurfaceHandle color = nullptr;
    RectInt rect;
    uint8_t flags = 0;   // bit 0 the shared texture, bit 1 already grabbed
};

class GrabPassRecords
{
public:
    GrabPassRecords() = default;
    ~GrabPassRecords();
    GrabPassRecords(const GrabPassRecords&) = delete;
    GrabPassRecords& operator=(const GrabPassRecords&) = delete;

    std::map<int32_t, RecordedGrab> m_Grabs;
};

namespace GrabPass
{
// The id of "_GrabTexture".
int32_t GetDefaultTextureName();
void Execute(int32_t textureName, const PassApplyContext& context);
bool ExecuteRecorded(GrabPassRecords& records, const Pass& pass);
void BindRecorded(int32_t textureName, const PassApplyContext& context, GrabPassRecords& records);
RenderTexture* GetTexture(int32_t textureName, bool shared, bool copyNow, bool& alreadyGrabbed);
void ReleaseTextures();
// Forgets the textures without giving them back (player start).
void Reset();
// The textures held now (tests): the shared one and the number of named ones.
RenderTexture* GetSharedTexture();
size_t GetNamedTextureCount();
}  // namespace GrabPass
}  // namespace Lumaform
