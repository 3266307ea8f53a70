/*
 * Runs the Cardboard VR device on top of a table of SDK entry points. The descriptor's initialise
 * callback loads the table, creates the SDK context and installs the remaining callbacks in the
 * shared device state. From then on main-thread events predict the head pose and publish
 * parameters, while render-thread events submit the finished frame, acquire the next one and track
 * the render size. One global object holds both sides' state and can be deleted by an event, so
 * callbacks that use it first test that it exists. Head pose and eye angles feed the tracked nodes
 * and projections.
 */
#include "Runtime/VR/CardboardDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "Kits/VRSDK/VRSDK.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VREyeSurfaceHooks.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceManager.h"
#include "Runtime/VR/VRPlayerServices.h"
#include "Runtime/VR/VRSplashScreen.h"

namespace
{
constexpr float kRenderScaleOffset = -0.3f;
// Head poses are asked for ahead of the current time: 50 ms for the update event and 33 ms for the
// frame-begin event, whose pose is also the one published for submission.
constexpr int64_t kUpdatePredictionNs = 50000000;
constexpr int64_t kFramePredictionNs = 33000000;

// What the render thread reads of the main thread's state: the main thread fills its own copy
// and publishes it (at initialise and each frame's begin) into the copy the render thread reads.
struct CardboardRenderParameters
{
    float viewportScale = 1.0f;
    int32_t samples = 1;
    bool use32BitDisplayBuffer = true;
    bool viewportScaleChanged = false;
    bool stereoPathSet = false;
    VRSDKMatrix headPose{};
    int64_t predictedTime = 0;
};

// State of the single device, divided by thread: the main thread works on `angles`, `headPose` and
// `parameters`, the render thread on the fields from `viewportList` down. Among the values that
// cross between them are `published`, `renderAngles`, `currentBuffer`, the per-eye size and
// `sizeChanged`.
struct CardboardDevice
{
    VRSDKTable table{};
    // Borrowed from the caller of the initialise callback and written at each frame begin, so it
    // has to outlive this object.
    VRDeviceState* state = nullptr;
    void* context = nullptr;
    VRSDKAngles angles[2] = {};
    VRSDKMatrix headPose{};
    CardboardRenderParameters parameters;
    CardboardRenderParameters published;
    bool distortionChanged = false;
    // Render-thread side.
    void* viewportList = nullptr;
    void* viewports[2] = {nullptr, nullptr};
    void* swapChain = nullptr;
    void* frame = nullptr;
    // Size last seen by CheckRenderSize; putting it back to 0 x 0 makes the next non-zero size
    // count as a change.
    VRSDKSize lastSize{0, 0};
    int32_t halfWidth = 0;
    int32_t height = 0;
    // Left-eye frame buffer id of each ring set, for at most three sets; `currentBuffer` is the
    // index of the set matched most recently.
    int32_t frameBuffers[3] = {0, 0, 0};
    int32_t currentBuffer = 0;
    int32_t swapChainSamples = 0;
    VRSDKAngles renderAngles[2] = {};
    bool sizeChanged = false;
    // Taken from the SDK's answer when GL is initialised. It decides between one two-layer buffer
    // and two separate ones, so it must be settled before the swap chain is made.
    bool multiview = false;
    bool paused = false;
    bool glInitialised = false;
};

std::unique_ptr<CardboardDevice> g_Cardboard;

VRSDKMatrix Identity()
{
    // Elements 0, 5, 10 and 15 are the diagonal in row-major and column-major order alike.
    VRSDKMatrix m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// Calls table entry `index` with the given signature; a missing entry gives `fallback`.
template <class R, class... Args>
R Call(size_t index, R fallback, Args... args)
{
    // The function type is built from the deduced argument types, so each argument must have
    // exactly the type the entry expects. That is why callers write `int32_t{0}` or cast to
    // `void**` instead of relying on a conversion.
    void* entry = g_Cardboard->table.entries[index];
    if (entry == nullptr)
        return fallback;
    return reinterpret_cast<R (*)(Args...)>(entry)(args...);
}
template <class... Args>
void CallVoid(size_t index, Args... args)
{
    void* entry = g_Cardboard->table.entries[index];
    if (entry != nullptr)
        reinterpret_cast<void (*)(Args...)>(entry)(args...);
}

void DeleteDevice()
{
    // Also the cleanup for a failed initialise, when the context may still be null. The flag and
    // the destroy call both need the table, so they come before the reset that frees it.
    if (!g_Cardboard)
        return;
    if (VRSDKShutdownFlag(g_Cardboard->table) != 0 && g_Cardboard->context != nullptr)
        CallVoid(kVRSDKDestroyContext, &g_Cardboard->context);
    g_Cardboard.reset();
}

bool OnMetal()
{
    return IsGfxDevice() && GetGfxDevice().GetRendererType() == kGfxRendererMetal;
}

// The real device binds what the SDK bound behind its back only once it forgets its cached state.
void ForgetDeviceState()
{
    if (IsGfxDevice())
        GetUncheckedRealGfxDevice().InvalidateState();
}

// The SDK's recommended viewports and their angles; on the render thread (configure) each eye's
// viewport is also pointed at its eye (and layer 0 of a multiview buffer) and stored back.
void RefreshViewports(VRSDKAngles* angles, bool configure)
{
    CardboardDevice& d = *g_Cardboard;
    // The list and both viewports are created on first use and then reused until ReleaseViewports
    // nulls them.
    if (d.viewportList == nullptr)
        d.viewportList = Call<void*>(kVRSDKCreateViewportList, nullptr, d.context);
    CallVoid(kVRSDKGetViewports, d.context, d.viewportList);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        if (d.viewports[eye] == nullptr)
            d.viewports[eye] = Call<void*>(kVRSDKCreateViewport, nullptr, d.context);
        CallVoid(kVRSDKGetListViewport, d.viewportList, eye, d.viewports[eye]);
        // The current angles double as the fallback, so a table without this entry leaves them as
        // they were.
        angles[eye] = Call<VRSDKAngles>(kVRSDKViewportAngles, angles[eye], d.viewports[eye]);
        if (configure && !OnMetal())
        {
            if (d.multiview)
                CallVoid(kVRSDKSetViewportLayer, d.viewports[eye], int32_t{0});
            CallVoid(kVRSDKSetViewportEye, d.viewports[eye], eye);
            CallVoid(kVRSDKSetListViewport, d.viewportList, eye, d.viewports[eye]);
        }
    }
}

// Each eye's source rectangle: the corner 0-scale of its buffer.
void ApplyViewportScale(float scale)
{
    CardboardDevice& d = *g_Cardboard;
    if (d.viewportList == nullptr)
        return;
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        if (d.viewports[eye] == nullptr)
            continue;
        CallVoid(kVRSDKGetListViewport, d.viewportList, eye, d.viewports[eye]);
        CallVoid(kVRSDKResetViewportSource, d.viewports[eye]);
        // The edges run from 0 to the scale on both axes: a scale of 0.7 selects 0.7 x 0.7, or 49
        // percent, of the buffer's area.
        CallVoid(kVRSDKSetViewportSource, d.viewports[eye], 0.0f, scale, 0.0f, scale);
        CallVoid(kVRSDKSetListViewport, d.viewportList, eye, d.viewports[eye]);
    }
}

// The swap chain's buffers: one multiview buffer, else one per eye; a new sample count makes a
// new chain.
void CreateSwapChain(int32_t width, int32_t height, int32_t samples)
{
    CardboardDevice& d = *g_Cardboard;
    if (OnMetal())
        return;
    // The destroy entry receives the handle's address and has to null it, because the test below
    // makes a new chain only when the handle is null.
    if (d.swapChain != nullptr && samples != d.swapChainSamples)
        CallVoid(kVRSDKDestroySwapChain, &d.swapChain);
    if (d.swapChain == nullptr)
    {
        void* specs[2] = {nullptr, nullptr};
        const int32_t count = d.multiview ? 1 : 2;
        for (int32_t i = 0; i < count; ++i)
        {
            specs[i] = Call<void*>(kVRSDKCreateBufferSpec, nullptr, d.context);
            CallVoid(kVRSDKSetBufferSize, specs[i], VRSDKSize{width, height});
            CallVoid(kVRSDKSetBufferSamples, specs[i], samples);
            CallVoid(kVRSDKSetBufferColorFormat, specs[i], d.published.use32BitDisplayBuffer ? 0 : 1);
            CallVoid(kVRSDKSetBufferDepthFormat, specs[i], int32_t{255});
            if (d.multiview)
                CallVoid(kVRSDKSetBufferLayers, specs[i], int32_t{2});
        }
        d.swapChain = Call<void*>(kVRSDKCreateSwapChain, nullptr, d.context, static_cast<void**>(specs), count);
        d.swapChainSamples = samples;
        // The specs only describe the buffers to the create call, so they are released straight
        // after it; a spec that could not be created is skipped.
        for (int32_t i = 0; i < count; ++i)
            if (specs[i] != nullptr)
                CallVoid(kVRSDKDestroyBufferSpec, &specs[i]);
    }
    // The refresh loads the recommended viewports again, so the scaled source rectangles have to
    // be written after it, not before.
    RefreshViewports(d.renderAngles, true);
    ApplyViewportScale(d.published.viewportScale);
}

void Publish()
{
    g_Cardboard->published = g_Cardboard->parameters;
}

void ReleaseViewports()
{
    CardboardDevice& d = *g_Cardboard;
    // The loop variable is a reference, so the destroy entry gets the address of the member
    // itself. Nulling all three handles afterwards makes the next RefreshViewports create them
    // anew.
    for (void*& viewport : d.viewports)
        if (viewport != nullptr)
            CallVoid(kVRSDKDestroyViewport, &viewport);
    if (d.viewportList != nullptr)
        CallVoid(kVRSDKDestroyViewportList, &d.viewportList);
    d.viewports[0] = d.viewports[1] = d.viewportList = nullptr;
}

void CheckRenderSize()
{
    CardboardDevice& d = *g_Cardboard;
    const VRSDKSize size = Call<VRSDKSize>(kVRSDKGetRenderSize, VRSDKSize{0, 0}, d.context);
    // Only a changed size does any work. A 2560 x 1440 target gives 1280 x 1440 per eye, and the
    // flag lets the main thread's next frame begin request new eye textures.
    if (size.width == d.lastSize.width && size.height == d.lastSize.height)
        return;
    d.halfWidth = size.width / 2;
    d.height = size.height;
    d.sizeChanged = true;
    RefreshViewports(d.renderAngles, true);
    d.lastSize = size;
}

void SubmitFrame()
{
    CardboardDevice& d = *g_Cardboard;
    // With no acquired frame this does nothing, so it can be called ahead of an acquire and on
    // teardown alike. Clearing the handle at the end keeps a frame from being submitted twice.
    if (d.frame == nullptr)
        return;
    CallVoid(kVRSDKSubmitFrame, d.frame, d.viewportList, d.published.headPose);
    ForgetDeviceState();
    d.frame = nullptr;
}

// The swap chain may hold no free frame for a while; waiting for it forever would stop the player,
// so the wait is bounded: past it the frame is logged as lost and nothing is presented.
bool AcquireFrame(bool bind)
{
    CardboardDevice& d = *g_Cardboard;
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        // At least one attempt is made before the elapsed time is tested, and retries are 10 ms
        // apart. On a timeout `frame` stays null, which turns the next SubmitFrame into a no-op.
        d.frame = d.swapChain != nullptr ? Call<void*>(kVRSDKAcquireFrame, nullptr, d.swapChain) : nullptr;
        if (d.frame != nullptr)
            break;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (waited >= kCardboardFrameWaitMilliseconds)
        {
            ReportMessage(Format("Cardboard: the swap chain yielded no frame within %d ms; nothing is presented "
                                 "this frame.",
                                 kCardboardFrameWaitMilliseconds)
                              .c_str(),
                          0, "", 0, kLogModeError, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (bind)
    {
        const int32_t id = Call<int32_t>(kVRSDKFrameBuffer, 0, d.frame, 0);
        CallVoid(kVRSDKBindFrame, d.frame);
        ForgetDeviceState();
        // Finds which ring set the new frame belongs to by its left frame buffer: with ids {5, 8,
        // 11} remembered, id 8 gives `currentBuffer` 1, which the main thread hands on as
        // `frameIndex`. An unknown id leaves the previous index in place.
        const int32_t* found = std::find(d.frameBuffers, d.frameBuffers + 3, id);
        if (found != d.frameBuffers + 3)
            d.currentBuffer = static_cast<int32_t>(found - d.frameBuffers);
    }
    return true;
}

VRSDKMatrix PredictedHead(int64_t ahead)
{
    CardboardDevice& d = *g_Cardboard;
    // The pose is predicted for now plus `ahead`, then passed through the SDK's neck model at
    // factor 1. Without the pose entry the head is the identity; without the neck entry it is the
    // unadjusted pose.
    const int64_t time = Call<int64_t>(kVRSDKNow, int64_t{0}) + ahead;
    const VRSDKMatrix head = Call<VRSDKMatrix>(kVRSDKHeadPoseAt, Identity(), d.context, time);
    return Call<VRSDKMatrix>(kVRSDKApplyNeckModel, head, d.context, head, 1.0f);
}

// Main-thread side. Event 15 frees the device that `d` refers to, so nothing placed after the
// switch may touch `d`.
void OnEvent(int32_t code, intptr_t value)
{
    if (!g_Cardboard)
        return;
    CardboardDevice& d = *g_Cardboard;
    const VRSDKIntegrationClass* integration = VRSDKLookUpClass(kCardboardIntegrationClass);
    switch (code)
    {
        case 0:
            d.headPose = PredictedHead(kUpdatePredictionNs);
            break;
        case 2:
            // A quality setting below 1 is raised to 1, so the swap chain is not asked for zero
            // samples.
            d.parameters.samples = std::max(GetQualityMSAASamples(), 1);
            d.parameters.predictedTime = Call<int64_t>(kVRSDKNow, int64_t{0}) + kFramePredictionNs;
            d.parameters.headPose = d.headPose = PredictedHead(kFramePredictionNs);
            Publish();
            // Cleared only after publishing: the render thread's copy carries the flag for one
            // published frame and loses it with the next, unless event 4 sets it again. Clearing
            // it earlier would lose the scale change.
            d.parameters.viewportScaleChanged = false;
            // Projections are built from `angles`, so the render thread's latest values are
            // brought over once per frame.
            std::copy(d.renderAngles, d.renderAngles + 2, d.angles);
            d.state->eyeTextureWidth = d.halfWidth;
            d.state->eyeTextureHeight = d.height;
            d.state->frameIndex = d.currentBuffer;
            if (d.multiview)
            {
                d.state->eyeTextureFlags |= 4;
                d.state->supportedLayouts |= 4;
            }
            if (d.sizeChanged)
            {
                // Reset before the request, so one size change asks for one rebuild and not one
                // per frame.
                d.sizeChanged = false;
                GetVRDeviceRegistrationInterface().requestEyeTextureRebuild();
            }
            break;
        case 4:
        {
            // The scale travels as the bit pattern of a float in the low 32 bits of `value`:
            // 0x3F000000 arrives as 0.5. Copying the bytes reinterprets them, where a cast would
            // convert the integer's value.
            const uint32_t bits = static_cast<uint32_t>(value);
            std::memcpy(&d.parameters.viewportScale, &bits, sizeof(bits));
            d.parameters.viewportScaleChanged = true;
            break;
        }
        case 10:
        case 11:
            if (integration != nullptr && integration->onVRChangedEnableStatus != nullptr)
                integration->onVRChangedEnableStatus(code == 10);
            break;
        case 14:
            CallVoid(kVRSDKDeviceEvent14, d.context, value);
            break;
        case 15:
            DeleteDevice();
            break;
        case 16:
            // Only remembered here; DistortionMaterialChanged reports it when next asked.
            if (value == 0)
                d.distortionChanged = true;
            break;
        default:
            break;
    }
}

// Render-thread side: event 4 sets up, 5 tears down, 2 turns over a frame and 6 pauses or resumes.
// While paused, events 0 and 2 do nothing, so no frame is submitted or acquired by them.
void OnRenderThreadEvent(int32_t code, intptr_t value)
{
    if (!g_Cardboard)
        return;
    CardboardDevice& d = *g_Cardboard;
    switch (code)
    {
        case 0:
            if (!d.paused && d.published.viewportScaleChanged)
                ApplyViewportScale(d.published.viewportScale);
            break;
        case 2:
            if (!d.paused)
            {
                // The held frame goes out first because `frame` has room for only one; acquiring
                // over it would lose the handle before submission.
                SubmitFrame();
                AcquireFrame(true);
                CheckRenderSize();
            }
            break;
        case 4:
            if (!d.glInitialised && !OnMetal())
            {
                // GL setup runs once per device object. Teardown leaves this flag and `multiview`
                // set, so a later event 4 goes straight to the size check and the swap chain.
                d.glInitialised = true;
                CallVoid(kVRSDKInitializeGL, d.context);
                if (d.published.stereoPathSet)
                    d.multiview = Call<bool>(kVRSDKSetMultiview, false, d.context, int32_t{1});
            }
            CheckRenderSize();
            // The size just read is passed on directly below, so the main thread need not be asked
            // for a rebuild because of it.
            d.sizeChanged = false;
            CreateSwapChain(d.halfWidth, d.height, d.published.samples);
            break;
        case 5:
            // The order matters: the frame came from the swap chain and its submission needs the
            // viewport list, so it is sent before either is destroyed. Zeroing the last size makes
            // the next setup measure again and recreate the viewports.
            SubmitFrame();
            if (d.swapChain != nullptr)
                CallVoid(kVRSDKDestroySwapChain, &d.swapChain);
            d.swapChain = nullptr;
            d.swapChainSamples = 0;
            ReleaseViewports();
            d.lastSize = VRSDKSize{0, 0};
            break;
        case 6:
            d.paused = value != 0;
            if (d.paused)
                CallVoid(kVRSDKPause, d.context);
            else
            {
                // The viewer is refreshed ahead of the size check, so viewports reloaded for a new
                // size are read after the refresh. The SDK resumes last.
                CallVoid(kVRSDKRefreshViewer, d.context);
                CheckRenderSize();
                CallVoid(kVRSDKResume, d.context);
            }
            break;
        default:
            break;
    }
}

// The eye-from-world transform's rigid inverse, turned from the SDK's right-handed convention into
// ours (z row and column negated).
bool GetTrackedNode(int32_t index, VRTrackedNodeState* out)
{
    if (!g_Cardboard || out == nullptr || (index != 0 && index != 1))
        return false;
    CardboardDevice& d = *g_Cardboard;
    const VRSDKMatrix eye = Call<VRSDKMatrix>(kVRSDKEyeFromHead, Identity(), d.context, index);
    Matrix4x4f eyeFromHead, head, eyeFromWorld, worldFromEye;
    std::memcpy(eyeFromHead.GetPtr(), eye.m, sizeof(eye.m));
    std::memcpy(head.GetPtr(), d.headPose.m, sizeof(d.headPose.m));
    // The head pose maps world to head, so multiplying by the eye's offset from the left gives
    // world to eye.
    MultiplyMatrices4x4(eyeFromHead, head, eyeFromWorld);
    worldFromEye.SetIdentity();
    // A rigid transform inverts without a general matrix inverse: the rotation R is transposed and
    // the translation t becomes -(transposed R) t. With no rotation and t = (0.03, 0, 0), the eye
    // sits at (-0.03, 0, 0). This holds only while the matrix has no scale or shear.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            worldFromEye.Get(r, c) = eyeFromWorld.Get(c, r);
    for (int r = 0; r < 3; ++r)
    {
        float t = 0.0f;
        for (int c = 0; c < 3; ++c)
            t -= eyeFromWorld.Get(c, r) * eyeFromWorld.Get(c, 3);
        worldFromEye.Get(r, 3) = t;
    }
    for (int i = 0; i < 4; ++i)
    {
        // Element (2, 2) is negated by both lines when i is 2 and so keeps its sign, while the z
        // translation flips once: an eye at z = -2 ends up at z = 2.
        worldFromEye.Get(2, i) = -worldFromEye.Get(2, i);
        worldFromEye.Get(i, 2) = -worldFromEye.Get(i, 2);
    }
    // Clears the whole record first, so fields not filled in below read as zero.
    std::memset(out, 0, sizeof(*out));
    VRSetName(out->name, index == 0 ? "HMD1_LeftEye" : "HMD1_RightEye");
    out->position[0] = worldFromEye.Get(0, 3);
    out->position[1] = worldFromEye.Get(1, 3);
    out->position[2] = worldFromEye.Get(2, 3);
    const Quaternionf q = MatrixToQuaternion(Matrix3x3f(worldFromEye));
    out->rotation[0] = q.x;
    out->rotation[1] = q.y;
    out->rotation[2] = q.z;
    out->rotation[3] = q.w;
    return true;
}

VRSDKAngles EyeAngles(int32_t eye)
{
    const CardboardDevice& d = *g_Cardboard;
    if (eye == 0 || eye == 1)
        return d.angles[eye];
    // Any other eye index means one view covering both eyes: the wider left and right angles, with
    // bottom and top from the left eye. Left and right angles of 40/35 and 35/40 degrees merge to
    // 40/40.
    return {std::max(d.angles[0].left, d.angles[1].left), std::max(d.angles[0].right, d.angles[1].right),
            d.angles[0].bottom, d.angles[0].top};
}

bool GetProjection(int32_t eye, float* out, float nearPlane, float farPlane)
{
    if (!g_Cardboard || out == nullptr)
        return false;
    const VRSDKAngles a = EyeAngles(eye);
    const float toRadians = 3.14159265f / 180.0f;
    Matrix4x4f m;
    // The angles are measured outward from the view axis, hence the minus signs for left and
    // bottom. Each eye may be off-centre. At 45 degrees and a near plane of 0.1, the edge lies 0.1
    // from the axis. `out` must hold 16 floats.
    m.SetFrustum(-std::tan(a.left * toRadians) * nearPlane, std::tan(a.right * toRadians) * nearPlane,
                 -std::tan(a.bottom * toRadians) * nearPlane, std::tan(a.top * toRadians) * nearPlane, nearPlane,
                 farPlane);
    std::memcpy(out, m.GetPtr(), 16 * sizeof(float));
    return true;
}

void OnSessionStart(VRDeviceState* state)
{
    if (!g_Cardboard || state == nullptr)
        return;
    const CardboardDevice& d = *g_Cardboard;
    const char* vendor = Call<const char*>(kVRSDKVendor, "", d.context);
    const char* model = Call<const char*>(kVRSDKModel, "", d.context);
    const core::string name = Format("%s - %s", vendor != nullptr ? vendor : "", model != nullptr ? model : "");
    VRSetName(state->modelName, name.c_str());
    state->refreshRate = 60.0f;
    float fov = 0.0f;
    // Doubles the largest vertical half angle of either eye, so the symmetric field covers both:
    // 45 below and 40 above gives 90 degrees.
    for (const VRSDKAngles& a : d.angles)
        fov = std::max(fov, 2.0f * std::max(a.bottom, a.top));
    state->fieldOfView = fov;
    const float toRadians = 3.14159265f / 180.0f;
    const float denominator = std::tan(fov * 0.5f * toRadians);
    // The horizontal half angle is the mean of the two outer angles. With 50 degrees on both sides
    // and a 90 degree field, the aspect is tan 50 / tan 45, about 1.19. If the vertical angles are
    // all zero the divisor is zero and the aspect falls back to 1.
    state->aspect = denominator != 0.0f
                        ? std::tan((d.angles[0].left + d.angles[1].right) * 0.5f * toRadians) / denominator
                        : 1.0f;
}

// An eye texture's surface is the SDK's: the first eye of a frame takes a new frame (set 0's first
// eye makes the swap chain for the surface's size and samples), and the surface renders into the
// texture of that eye's frame buffer. Set i's left frame buffer is remembered, so acquiring a frame
// later tells which ring set it is.
bool CreateEyeSurface(int32_t eye, int32_t setIndex, uint32_t* outNativeTexture, int32_t, const void* size, bool)
{
    if (!g_Cardboard || OnMetal() || size == nullptr || outNativeTexture == nullptr)
        return false;
    CardboardDevice& d = *g_Cardboard;
    // The second eye normally shares the first eye's frame; it acquires one itself only if none is
    // held.
    if (eye == 0 || d.frame == nullptr)
    {
        SubmitFrame();
        if (eye == 0 && setIndex == 0)
        {
            VREyeSurfaceSize record;
            std::memcpy(&record, size, sizeof(record));
            CreateSwapChain(record.width, record.height, record.samples);
        }
        // Acquired without binding, because the frame is bound below and the ring ids that binding
        // looks up are still being gathered.
        if (!AcquireFrame(false))
            return false;
    }
    const int32_t framebuffer = Call<int32_t>(kVRSDKFrameBuffer, 0, d.frame, eye);
    CallVoid(kVRSDKBindFrame, d.frame);
    ForgetDeviceState();
    *outNativeTexture = GetFramebufferColorTexture(static_cast<uint32_t>(framebuffer));
    if (eye == 0 && setIndex >= 0 && setIndex < 3)
        d.frameBuffers[setIndex] = framebuffer;
    return true;
}

// There is nothing to free per eye: the texture belongs to a swap chain buffer, and the chain is
// destroyed by render event 5.
bool DestroyEyeSurface(int32_t, int32_t)
{
    return true;
}

bool DistortionMaterialChanged(void*)
{
    if (!g_Cardboard)
        return false;
    // Reading clears the flag, so one change is reported to one caller only.
    const bool changed = g_Cardboard->distortionChanged;
    g_Cardboard->distortionChanged = false;
    return changed;
}

// The distortion grid: each vertex of a columns x rows grid has the texture coordinate of its place
// in the grid and the position whose distorted image (entry 83) is that coordinate, found by a
// secant search per axis to within 0.001. The search gives up after kDistortionSearchSteps steps
// (an SDK whose distortion does not converge would otherwise hold the frame for ever) and keeps its
// last guess; a step with no usable slope moves by 0.01 of the error.
constexpr int32_t kDistortionSearchSteps = 64;

// Without the entry the point comes back unchanged, which makes the distortion the identity and
// ends the search at once.
VRSDKPoint Distort(int32_t eye, VRSDKPoint point)
{
    return Call<VRSDKPoint>(kVRSDKDistortPoint, point, g_Cardboard->context, eye, point);
}

float SecantSlope(float guess, float previousGuess, float image, float previousImage)
{
    const float step = guess - previousGuess;
    const float rise = image - previousImage;
    // A step too small against the guess, or an image that did not move, would make the quotient
    // below meaningless or divide by zero.
    if (std::fabs(step) <= 1e-8f * std::fabs(guess) || rise == 0.0f)
        return 0.01f;
    // The secant slope is damped by 0.7 and held within -1 to 1, so one step moves no further than
    // the error itself. Guesses 0.5 then 0.6 with images 0.5 then 0.7 give 0.1 / 0.2 * 0.7 = 0.35;
    // for a target of 0.6 the next guess is 0.6 - 0.035 = 0.565.
    const float slope = step / rise * 0.7f;
    return std::isfinite(slope) ? std::clamp(slope, -1.0f, 1.0f) : 0.01f;
}

VRSDKPoint UndistortPoint(int32_t eye, VRSDKPoint target)
{
    const float dx = target.x - 0.5f, dy = target.y - 0.5f;
    // The secant needs a second point away from the first guess, which is the target itself.
    // Targets within about 0.32 of the centre start from (0.7, 0.7), the others from the centre:
    // for (0.5, 0.5) the first step is -0.2 per axis, where starting at the centre would give
    // zero.
    VRSDKPoint previous = dx * dx + dy * dy < 0.1f ? VRSDKPoint{0.7f, 0.7f} : VRSDKPoint{0.5f, 0.5f};
    VRSDKPoint previousImage = Distort(eye, previous);
    VRSDKPoint guess = target;
    VRSDKPoint image = Distort(eye, guess);
    const float tolerance = 0.001f;
    for (int32_t step = 0; step < kDistortionSearchSteps; ++step)
    {
        const float ex = image.x - target.x, ey = image.y - target.y;
        if (ex * ex + ey * ey <= tolerance * tolerance)
            break;
        const float slopeX = SecantSlope(guess.x, previous.x, image.x, previousImage.x);
        const float slopeY = SecantSlope(guess.y, previous.y, image.y, previousImage.y);
        previous = guess;
        previousImage = image;
        guess.x += slopeX * (target.x - image.x);
        guess.y += slopeY * (target.y - image.y);
        image = Distort(eye, guess);
    }
    return guess;
}

void GetDistortionMesh(int32_t eye, int32_t columns, int32_t rows, float* positions, float* uvs, uint16_t* indices)
{
    // At least two columns and rows are required, as the coordinates divide by one less than each.
    // The caller provides 2 * columns * rows floats in both arrays and 6 * (columns - 1) * (rows -
    // 1) indices; columns * rows must not exceed 65536 for 16-bit indices.
    if (!g_Cardboard || columns < 2 || rows < 2 || positions == nullptr || uvs == nullptr || indices == nullptr)
        return;
    int32_t n = 0;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t k = 0; k < columns; ++k, ++n)
        {
            const VRSDKPoint target{static_cast<float>(k) / static_cast<float>(columns - 1),
                                    static_cast<float>(i) / static_cast<float>(rows - 1)};
            const VRSDKPoint position = UndistortPoint(eye, target);
            positions[n * 2] = position.x;
            positions[n * 2 + 1] = position.y;
            uvs[n * 2] = target.x;
            uvs[n * 2 + 1] = target.y;
        }
    int32_t t = 0;
    for (int32_t i = 1; i < rows; ++i)
        for (int32_t k = 1; k < columns; ++k)
        {
            // `v` is the cell's corner with the highest index, and two triangles share the
            // diagonal from it. In a grid of 3 columns the first cell has v = 4 and yields 4, 1, 0
            // and 0, 3, 4.
            const auto v = static_cast<uint16_t>(i * columns + k);
            const uint16_t cell[6] = {v,
                                      static_cast<uint16_t>(v - columns),
                                      static_cast<uint16_t>(v - columns - 1),
                                      static_cast<uint16_t>(v - columns - 1),
                                      static_cast<uint16_t>(v - 1),
                                      v};
            std::copy(cell, cell + 6, indices + t);
            t += 6;
        }
}

// The Cardboard splash: fixed in place, 4.5 s on a grey background 2 m away, fading over 1.5 s,
// which the user may quit.
VRSplashScreen* MakeCardboardSplash()
{
    VRSplashParameters parameters = VRSplashScreen::DefaultParameters(true);
    parameters.placementMode = 0;
    parameters.asyncLoad = 1;
    parameters.displayTime = 4.5f;
    // 0.3019608 is 77 / 255, the 8-bit grey level 77.
    parameters.backgroundColor[0] = parameters.backgroundColor[1] = parameters.backgroundColor[2] = 0.3019608f;
    parameters.backgroundColor[3] = 1.0f;
    parameters.distance = 2.0f;
    parameters.cameraPosition[0] = parameters.cameraPosition[1] = parameters.cameraPosition[2] = 0.0f;
    parameters.fadeTime = 1.5f;
    parameters.allowQuit = 1;
    return new VRSplashScreen(parameters);
}

bool Initialize(VRDeviceState* state, bool /*enable*/)
{
    if (!g_Cardboard)
        g_Cardboard = std::make_unique<CardboardDevice>();
    CardboardDevice& d = *g_Cardboard;
    d.state = state;
    const VRSDKIntegrationClass* integration = VRSDKLookUpClass(kCardboardIntegrationClass);
    // Loading fills the table that later SDK calls go through, so it comes before the context is
    // created. On failure the device is deleted, and the callbacks see no device.
    if (integration == nullptr || integration->loadPluginWithName == nullptr ||
        !integration->loadPluginWithName(&d.table, "gvr"))
    {
        DeleteDevice();
        return false;
    }
    const VRPlayerServices& services = GetVRPlayerServices();
    if (integration->setEnableTransitionView != nullptr)
        integration->setEnableTransitionView(services.cardboardEnableTransitionView != nullptr &&
                                             services.cardboardEnableTransitionView());
    d.context = Call<void*>(kVRSDKCreateContext, nullptr);
    if (d.context == nullptr)
    {
        DeleteDevice();
        return false;
    }
    state->controlsFramePacing = 0;
    state->presentsFrame = 0;
    state->fenceMode = 2;
    state->wantsTrackedNodes = 1;
    state->providesFieldOfView = 1;
    state->providesAspect = 1;
    state->providesSeparation = 1;
    state->renderScaleOffset = kRenderScaleOffset;
    state->pluginContext = d.context;
    if (OnMetal())
        state->presentMode = 4;
    state->supportedLayouts = kVREyeLayoutSeparate;
    state->eyeTextureCount = 1;
    const bool use32Bit = services.use32BitDisplayBuffer == nullptr || services.use32BitDisplayBuffer();
    state->eyeTextureColorFormat = use32Bit ? 0 : 4;
    state->eyeTextureFlags = 0;
    const int32_t depth = services.cardboardDepthFormat != nullptr ? services.cardboardDepthFormat() : 0;
    // Reverses the service's order: 0, 1 and 2 become 2, 1 and 0, and anything else becomes 3.
    // Without the service the depth counts as 0 and gives 2.
    state->eyeTextureDepthFormat = depth >= 0 && depth < 3 ? 2 - depth : 3;
    state->onEvent = OnEvent;
    state->onRenderThreadEvent = OnRenderThreadEvent;
    state->getTrackedNode = GetTrackedNode;
    state->getProjection = GetProjection;
    state->onSessionStart = OnSessionStart;
    state->createEyeSurface = CreateEyeSurface;
    state->destroyEyeSurface = DestroyEyeSurface;
    state->getDistortionMesh = GetDistortionMesh;
    state->distortionMaterialChanged = DistortionMaterialChanged;
    // The manager publishes the device before it initialises it.
    if (VRDevice* device = GetVRDevice())
        device->SetSplashFactory(MakeCardboardSplash);
    d.headPose = Identity();
    // Starts again from the defaults, so no scale or change flag survives from an earlier
    // initialise of the same object.
    d.parameters = CardboardRenderParameters();
    d.parameters.headPose = d.headPose;
    d.parameters.samples = std::max(GetQualityMSAASamples(), 1);
    d.parameters.use32BitDisplayBuffer = use32Bit;
    d.parameters.stereoPathSet = services.stereoRenderingPath != nullptr && services.stereoRenderingPath() != 0;
    RefreshViewports(d.angles, false);
    // Seeds the render thread's angles, because each frame begin copies them back over `angles`;
    // left at zero, they could wipe out the values just read.
    std::copy(d.angles, d.angles + 2, d.renderAngles);
    Publish();
    return true;
}

// Nothing is sensed here, so the user counts as present at each query.
bool AlwaysPresent()
{
    return true;
}
}  // namespace

// Only the callbacks needed before a device exists go in the descriptor; Initialize installs the
// others in the device state. `libraryCount` has to match the number of library names filled in.
VRDeviceDescriptor MakeCardboardDescriptor()
{
    VRDeviceDescriptor descriptor{};
    VRSetName(descriptor.deviceName, "cardboard");
    VRSetName(descriptor.productName, "Cardboard");
    VRSetName(descriptor.libraries[0], "gvr");
    VRSetName(descriptor.libraries[1], "libprotobuf-java-nano");
    VRSetName(descriptor.libraries[2], "vexragvr");
    descriptor.libraryCount = 3;
    descriptor.flagA = 1;
    descriptor.initialize = Initialize;
    descriptor.isUserPresent = AlwaysPresent;
    return descriptor;
}
