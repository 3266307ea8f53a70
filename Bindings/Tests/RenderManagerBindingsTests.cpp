// The render manager's script side: a custom render pipeline named by the graphics settings takes
// the frame's cameras (the sample pipeline clears each; the managed manager makes, keeps and
// replaces pipelines), a camera rendered on demand goes to the pipeline alone, the context's
// temporaries go when the hand-off ends; and the behaviours with "OnRenderObject" are called after
// each camera's render loop, with the camera current, between "OnPostRender" and the final image
// filters, surviving changes to their list made from inside the calls.
#include <cstring>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ScriptableRenderPipeline.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "ScriptingAPI/RenderPipelineClasses.h"

namespace RenderProbe
{
// What the probes and the callbacks saw, in order.
inline std::vector<std::string> s_Log;

// A null object gives "none", so a log entry or name list can still be compared whole when there
// is no current camera.
inline std::string NameOf(VexraEngine::Object* object)
{
    return object != nullptr ? Utf8Of(object->get_name()) : "none";
}

// Logs "OnRenderObject" with the current camera; may disable itself and enable another probe.
class RenderObjectProbe final : public VexraEngine::MonoBehaviour
{
public:
    // Set directly by a test, this makes the receiver list shrink while the render manager is
    // still walking it.
    bool disableSelf = false;
    // The counterpart of disableSelf: the list grows during the walk. The probe does not own the
    // behaviour it points to.
    VexraEngine::Behaviour* enableOther = nullptr;
    void OnRenderObject()
    {
        // Logged before either switch acts, so a probe that disables itself still leaves its entry
        // for this call. Probe "A" under camera "Main" gives "object A Main".
        s_Log.push_back("object " + NameOf(this) + " " + NameOf(VexraEngine::Camera::get_current()));
        if (disableSelf)
            set_enabled(false);
        if (enableOther != nullptr)
            enableOther->set_enabled(true);
    }
    CV_CLASS(RenderObjectProbe, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(disableSelf, enableOther));
};

// On a camera's game object: logs its "OnPostRender".
class PostRenderProbe final : public VexraEngine::MonoBehaviour
{
public:
    void OnPostRender() { s_Log.push_back("post " + NameOf(this)); }
    CV_CLASS(PostRenderProbe, VexraEngine::MonoBehaviour);
};

// A pipeline asset that makes no pipeline.
class EmptyPipelineAsset final : public VexraEngine::ScriptableObject,
                                 public VexraEngine::Experimental::Rendering::IPipelineAsset
{
public:
    // Nothing to destroy, since CreatePipeline below never makes an instance.
    void DestroyCreatedInstances() override {}
    // The null reaches the managed manager in place of a pipeline, and
    // AFailingPipelineIsLoggedAndTheFrameGoesOn expects the resulting NullReferenceException in
    // the log.
    VexraEngine::Experimental::Rendering::IPipeline* CreatePipeline() override { return nullptr; }
    // The interface is a second base, so its pointer need not equal the object's address; this
    // gets from the interface back to the script object.
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(EmptyPipelineAsset, VexraEngine::ScriptableObject,
             CV_INTERFACES(VexraEngine::Experimental::Rendering::IPipelineAsset));
};
}  // namespace RenderProbe

// Kept outside the unnamed namespace so that code in another source file can call it. It has one
// line for each script class declared in RenderProbe.
void RegisterRenderManagerTestScripts(cv::Image* image)
{
    cv::RegisterClass<RenderProbe::RenderObjectProbe>(image);
    cv::RegisterClass<RenderProbe::PostRenderProbe>(image);
    cv::RegisterClass<RenderProbe::EmptyPipelineAsset>(image);
}

namespace
{
using RenderProbe::s_Log;
using Rendering = VexraEngine::Experimental::Rendering::RenderPipelineManager;
using Names = std::vector<std::string>;

// Counts calls of the callback that RenderFrame passes to RenderCameras. It is a global because a
// plain function pointer carries no state, so SetUp has to zero it.
int32_t gCallbacks = 0;
void CountCallback() { ++gCallbacks; }
// Registered on cameraPreRender, so the entry means that this callback fired for the camera. A
// render on demand logs it even when a pipeline then takes the camera over.
void LogBuiltInRender(Camera& camera) { s_Log.push_back("built-in " + std::string(camera.GetName())); }

// The recording device keeping the viewport, scissor and back-face mode it is given.
class StateDevice final : public SpyGfxDevice
{
public:
    // The viewport is kept exactly as given, which lets a test compare the state before and after
    // a render.
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override
    {
        // Setting a rectangle also turns the scissor on, while DisableScissor leaves the rectangle
        // in place. A test of restored state therefore has to check both the flag and the
        // rectangle.
        m_Scissor = rect;
        m_ScissorEnabled = true;
    }
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetUserBackfaceMode(bool enable) override { m_UserBackface = enable; }

private:
    RectInt m_Viewport, m_Scissor;
    bool m_ScissorEnabled = false;
};

// The smallest usable renderer: identity matrix, a box of extent 1 around the origin and no
// material. Callers hand it straight to a camera's list and keep no pointer; the tests then count
// what is left in the list.
IntermediateRenderer* MakeIntermediate()
{
    IntermediateRenderer* renderer = VEXRA_NEW(IntermediateRenderer, MemLabel::Renderer)();
    renderer->Initialize(Matrix4x4f::identity, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), PPtr<Material>(), 0, 0,
                         false);
    return renderer;
}

class RenderManagerBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The viewport expected by ARenderOnDemandPutsBackTheDeviceStateAndTheCurrentCamera
        // follows from this size, so changing it changes those numbers.
        GetFixedSizeScreenManager().SetSize(64, 32);
        SetGfxDevice(&m_Device);
        // Made once the device is in place, and destroyed in TearDown before the device is taken
        // away.
        CreateTextureLookupMap();
        m_Settings = Object::Produce<GraphicsSettings>();
        SetGameManager(kGraphicsSettings, m_Settings);
        GetGlobalCallbackArrays().cameraPreRender.Register(&LogBuiltInRender);
        // The log and the counter are globals that outlive a test, so entries left by the one
        // before would break the exact comparisons.
        s_Log.clear();
        gCallbacks = 0;
    }
    // Undoes SetUp with the base fixture in the middle: its own teardown still finds the graphics
    // settings, the texture map and the device in place.
    void TearDown() override
    {
        // The manager's current pipeline is static, so it is dropped here while the script side is
        // still up, and the next test starts with none.
        Rendering::CleanupRenderPipeline();
        GetGlobalCallbackArrays().cameraPreRender.Unregister(&LogBuiltInRender);
        BindingsTest::TearDown();
        // Cleared before the object is destroyed, so the manager table does not point at dead
        // settings.
        SetGameManager(kGraphicsSettings, nullptr);
        DestroyObject(m_Settings);
        DestroyTextureLookupMap();
        // m_Device is a member of the fixture and dies with it, so the global device pointer must
        // let go of it first.
        SetGfxDevice(nullptr);
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
    // Depth is set apart from the order of creation, so a test can create cameras in one order and
    // expect them rendered in another.
    Camera& MakeCamera(const char* name, float depth)
    {
        GameObject* gameObject = MakeGameObject(name);
        Camera& camera = *static_cast<Camera*>(AddComponent(*gameObject, Camera::GetClassTypeStatic()));
        camera.SetDepth(depth);
        return camera;
    }
    // A script object of the class (a pipeline asset), made the graphics settings' pipeline.
    template <class Asset>
    Asset* UsePipelineAsset()
    {
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        // The cast of the instance below holds because this same class is set on the behaviour
        // here.
        behaviour->SetScriptClass(Asset::StaticClass());
        m_Made.push_back(behaviour->GetInstanceID());
        // A second call replaces the pipeline in the settings but does not destroy the earlier
        // asset, whose counters a test can go on reading.
        m_Settings->SetCustomRenderPipeline(PPtr<MonoBehaviour>(behaviour));
        return static_cast<Asset*>(behaviour->GetInstance());
    }
    // Gives null for a missing list as well as for an index past its end, so a test can check that
    // an asset's pipelines are gone without caring which of the two happened. The index must not
    // be negative.
    static Sample::SamplePipeline* PipelineOf(Sample::SamplePipelineAsset* asset, int32_t index)
    {
        return asset->pipelines != nullptr && index < asset->pipelines->get_Count() ? (*asset->pipelines)[index]
                                                                                   : nullptr;
    }
    // A null array gives an empty list, so a pipeline that was handed no cameras shows up as a
    // failed comparison instead of a crash.
    static Names NamesOf(cv::Array<VexraEngine::Camera*>* cameras)
    {
        Names names;
        for (int32_t i = 0; cameras != nullptr && i < cameras->Length(); ++i)
            names.push_back(RenderProbe::NameOf((*cameras)[i]));
        return names;
    }
    // One frame as the tests see it: the offscreen cameras first, then those of display 0, with
    // CountCallback passed as the per-camera callback.
    static void RenderFrame()
    {
        GetRenderManager()->RenderOffscreenCameras();
        GetRenderManager()->RenderCameras(0, &CountCallback);
    }

    StateDevice m_Device;
    GraphicsSettings* m_Settings = nullptr;
};
}  // namespace

// --- The custom render pipeline ---

TEST_F(RenderManagerBindingsTest, WithoutALivePipelineAssetTheBuiltInLoopRenders)
{
    MakeCamera("Main", 0.0f);
    MonoBehaviour* gone = Object::Produce<MonoBehaviour>();
    // The ID is read while the object lives. After the destruction it names nothing, which gives
    // the loop a dangling reference to try beside the null one, 0.
    const int32_t goneID = gone->GetInstanceID();
    DestroyObject(gone);
    for (int32_t reference : {0, goneID})
    {
        SCOPED_TRACE(reference);
        m_Settings->SetCustomRenderPipeline(PPtr<MonoBehaviour>::FromInstanceID(reference));
        // Both records start afresh for each reference; otherwise the second turn would see two
        // entries and a count of 2.
        s_Log.clear();
        gCallbacks = 0;
        EXPECT_FALSE(IsCustomRenderPipelineActive());
        RenderFrame();
        EXPECT_EQ(s_Log, Names({"built-in Main"}));
        EXPECT_EQ(gCallbacks, 1);
    }
}

TEST_F(RenderManagerBindingsTest, ThePipelineRendersTheDisplaysCamerasInDepthOrderInsteadOfTheBuiltInLoop)
{
    // Created before "First" but deeper, so the expected order First, Second can come from depth
    // and not from creation.
    Camera& second = MakeCamera("Second", 1.0f);
    Camera& first = MakeCamera("First", 0.0f);
    // With depth -1 this camera would lead the list if the cameras were not picked by display, as
    // RenderFrame renders display 0.
    MakeCamera("OtherDisplay", -1.0f).SetTargetDisplay(1);
    first.GetIntermediateRenderers().Add(MakeIntermediate());
    second.GetIntermediateRenderers().Add(MakeIntermediate());
    Sample::SamplePipelineAsset* asset = UsePipelineAsset<Sample::SamplePipelineAsset>();
    ASSERT_TRUE(IsCustomRenderPipelineActive());
    // Recording starts after the set-up, so the two "Clear" calls counted below belong to the
    // frame: one for each camera handed over.
    m_Device.SetRecording(true);
    LogCapture log;
    RenderFrame();
    EXPECT_EQ(0u, log.Count());
    EXPECT_TRUE(s_Log.empty());   // no camera went through the built-in render
    EXPECT_EQ(gCallbacks, 0);     // nor was the per-camera callback called
    Sample::SamplePipeline* pipeline = PipelineOf(asset, 0);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(asset->created, 1);
    EXPECT_EQ(pipeline->renders, 1);
    EXPECT_EQ(NamesOf(pipeline->lastCameras), Names({"First", "Second"}));
    EXPECT_NE(pipeline->lastContext, 0);
    EXPECT_EQ(pipeline->clearedCameras, 2);
    EXPECT_EQ(m_Device.CountCalls("Clear"), 2u);
    // The handed cameras' intermediate renderers went.
    EXPECT_EQ(first.GetIntermediateRenderers().GetCount() + second.GetIntermediateRenderers().GetCount(), 0u);
    m_Device.SetRecording(false);
}

TEST_F(RenderManagerBindingsTest, TheManagerKeepsItsPipelineReplacesADisposedOneAndCleansUpAReplacedAsset)
{
    Camera& main = MakeCamera("Main", 0.0f);
    Sample::SamplePipelineAsset* asset = UsePipelineAsset<Sample::SamplePipelineAsset>();
    RenderFrame();
    RenderFrame();
    // Two frames but one creation: the manager kept the pipeline from the first frame and rendered
    // with it again.
    EXPECT_EQ(asset->created, 1);
    EXPECT_EQ(PipelineOf(asset, 0)->renders, 2);

    // The flag alone makes the manager ask the asset for another pipeline. The disposed one stays
    // in the asset's list at index 0, so the replacement is found at index 1.
    PipelineOf(asset, 0)->disposed = true;
    RenderFrame();
    EXPECT_EQ(asset->created, 2);
    EXPECT_EQ(PipelineOf(asset, 1)->renders, 1);

    // Another asset: the first one's pipelines go before the new one makes its own.
    Sample::SamplePipelineAsset* next = UsePipelineAsset<Sample::SamplePipelineAsset>();
    RenderFrame();
    EXPECT_EQ(asset->cleanups, 1);
    EXPECT_TRUE(PipelineOf(asset, 0) == nullptr);   // both of its pipelines were disposed of
    EXPECT_EQ(next->created, 1);
    EXPECT_EQ(PipelineOf(next, 0)->renders, 1);

    // An asset that is not live goes to the manager as null, which cleans up and renders nothing.
    m_Settings->SetCustomRenderPipeline(PPtr<MonoBehaviour>());
    // The hand-off is called directly because a whole frame with no live asset would take the
    // built-in loop and never reach the managed manager.
    dynamic_array<Camera*> cameras(MemLabel::TempAlloc);
    cameras.push_back(&main);
    RenderCamerasWithCustomPipeline(cameras);
    EXPECT_EQ(next->cleanups, 1);
    EXPECT_EQ(PipelineOf(next, 0), nullptr);
    EXPECT_EQ(Rendering::get_currentPipeline(), nullptr);
    // With no asset the managed entry point reports that it rendered nothing, and the null camera
    // array is accepted along with it.
    EXPECT_FALSE(Rendering::DoRenderLoop_Internal(nullptr, nullptr, 0));
}

TEST_F(RenderManagerBindingsTest, ACameraRenderedOnDemandGoesToThePipelineAlone)
{
    Camera& main = MakeCamera("Main", 0.0f);
    MakeCamera("Other", 1.0f);
    Sample::SamplePipelineAsset* asset = UsePipelineAsset<Sample::SamplePipelineAsset>();
    // This probe proves a point by staying silent: a "post Main" entry would mean that the
    // built-in loop had run after the hand-off.
    AddScript<RenderProbe::PostRenderProbe>(main.GetGameObject());
    // "Other" is enabled too, yet the pipeline must receive just the camera that was asked to
    // render.
    main.StandaloneRender(Camera::kRenderFlagSetViewport, nullptr, core::string());
    Sample::SamplePipeline* pipeline = PipelineOf(asset, 0);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(NamesOf(pipeline->lastCameras), Names({"Main"}));
    // The camera's own callbacks before the hand-off ran; the built-in loop's after it did not.
    EXPECT_EQ(s_Log, Names({"built-in Main"}));
}

TEST_F(RenderManagerBindingsTest, AFailingPipelineIsLoggedAndTheFrameGoesOn)
{
    Camera& main = MakeCamera("Main", 0.0f);
    main.GetIntermediateRenderers().Add(MakeIntermediate());
    UsePipelineAsset<RenderProbe::EmptyPipelineAsset>();
    LogCapture log;
    RenderFrame();
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].message.find("NullReferenceException"), std::string::npos)
        << log.Messages()[0].message;
    // An instance ID of 0 means that the message is tied to no object.
    EXPECT_EQ(log.Messages()[0].instanceID, 0);
    // The intermediate renderers are dropped even though the pipeline failed, so they do not pile
    // up from frame to frame.
    EXPECT_EQ(main.GetIntermediateRenderers().GetCount(), 0u);
    // A failure does not fall back to the built-in loop: the camera goes undrawn for that frame.
    EXPECT_TRUE(s_Log.empty());
}

TEST_F(RenderManagerBindingsTest, TheContextReleasesItsTemporariesAndCullResultsWhenTheHandOffEnds)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    // The pool is shared, so the counts below are compared with this starting value and not with
    // zero.
    const size_t taken = pool.GetTakenCount();
    {
        // The inner scope stands for the hand-off: the context's destructor at its end gives the
        // temporary back, which the count after the scope confirms.
        ScriptableRenderContext context;
        RenderTexture* temporary = pool.GetTempBuffer(16, 16, 0, 0, 0, 1, 0, 1);
        ASSERT_NE(temporary, nullptr);
        context.AddTemporaryTexture(1, temporary);
        context.CreateCullResults();
        EXPECT_EQ(pool.GetTakenCount(), taken + 1);
        EXPECT_EQ(context.GetCullResultsCount(), 1u);
        EXPECT_NE(context.GetPageBuffer().Append(64), nullptr);
    }
    EXPECT_EQ(pool.GetTakenCount(), taken);
}

// --- "OnRenderObject" ---

TEST_F(RenderManagerBindingsTest, OnRenderObjectRunsAfterEachCamerasPostRenderAndBeforeItsFinalFilters)
{
    Camera& first = MakeCamera("First", 0.0f);
    Camera& second = MakeCamera("Second", 1.0f);
    AddScript<RenderProbe::PostRenderProbe>(first.GetGameObject());
    AddScript<RenderProbe::PostRenderProbe>(second.GetGameObject());
    AddScript<RenderProbe::RenderObjectProbe>(*MakeGameObject("Probe"));
    // Spinner is the control: having no "OnRenderObject", it must not be counted, so the receiver
    // count stays at 1.
    AddScript<Sample::Spinner>(*MakeGameObject("NoReceiver"));
    EXPECT_EQ(GetRenderManager()->GetRenderObjectReceiverCount(), 1u);
    // A camera with filters renders into the stack's intermediate texture.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    // The capabilities are global. They are changed so that the stack can make its intermediate
    // texture on the recording device, and the saved copy is put back at the end.
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDefault] = true;
    GetGraphicsCaps().npotRenderTextureSupport = 2;
    // The hooks are registered by address, so they are static, and the test sets the pointer back
    // to null when done.
    static constexpr CameraStackHooks kStackHooks{[](Camera& camera) { return camera.HasImageFilters(); },
                                                  [](Camera&) { return false; }};
    SetCameraStackHooks(&kStackHooks);
    ImageFilter filter;
    filter.component = &first;
    // The filter copies nothing; its log entry is enough to place it in the order. Having no
    // captures, the lambda converts to a plain function pointer.
    filter.render = [](void*, RenderTexture*, RenderTexture*) { s_Log.push_back("final filter"); };
    first.AddImageFilter(filter);
    RenderFrame();
    // Only the first camera has a filter, so "final filter" must fall between its probe's entry
    // and the start of the second camera.
    EXPECT_EQ(s_Log, Names({"built-in First", "post First", "object Probe First", "final filter", "built-in Second",
                            "post Second", "object Probe Second"}));
    first.RemoveImageFilter(filter);
    SetCameraStackHooks(nullptr);
    GetGraphicsCaps() = savedCaps;
    // Zero here shows that the stack's intermediate texture went back to the pool. Cleanup then
    // frees what the pool still keeps.
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
    GetRenderBufferManager().Cleanup();
}

TEST_F(RenderManagerBindingsTest, TheManagedCameraEventsHearEachCameraAroundItsMessages)
{
    Camera& first = MakeCamera("First", 0.0f);
    Camera& second = MakeCamera("Second", 1.0f);
    // Just the first camera gets a probe, so the second shows the managed events following each
    // other with no message between them.
    AddScript<RenderProbe::PostRenderProbe>(first.GetGameObject());
    using VexraEngine::Camera;
    Camera::onPreRender = Camera::CameraCallback::FromLambda(
        [](Camera* camera) { s_Log.push_back("managed pre " + RenderProbe::NameOf(camera)); });
    Camera::onPostRender = Camera::CameraCallback::FromLambda(
        [](Camera* camera) { s_Log.push_back("managed post " + RenderProbe::NameOf(camera)); });
    RenderFrame();
    // The events are static, so callbacks left in place would go on logging in later tests.
    Camera::onPreRender = nullptr;
    Camera::onPostRender = nullptr;
    EXPECT_EQ(s_Log, Names({"built-in First", "managed pre First", "post First", "managed post First",
                            "built-in Second", "managed pre Second", "managed post Second"}));
    (void)second;
}

TEST_F(RenderManagerBindingsTest, PreRenderCallbacksRunOneCallbackDeepWithTheCameraNotDestroyable)
{
    Camera& plain = MakeCamera("Plain", 0.0f);
    Camera& flagged = MakeCamera("Flagged", 1.0f);
    flagged.SetHideFlags(kHideFlagDestroyNotAllowed | kHideInHierarchy);   // keeps it after the callbacks
    using VexraEngine::Camera;
    // The state is recorded from inside the callback because both the depth and the added flag are
    // gone again once the frame ends.
    Camera::onPreRender = Camera::CameraCallback::FromLambda([](Camera* camera) {
        s_Log.push_back(RenderProbe::NameOf(camera) + " depth " + std::to_string(GetRendererScene().GetCallbackDepth()) +
                        " flags " + std::to_string(camera->get_hideFlags()));
    });
    RenderFrame();
    Camera::onPreRender = nullptr;
    // During the callback the plain camera reads 64, the flag that forbids destruction. The
    // flagged one already had it together with kHideInHierarchy, so it reads 64 + 1 = 65 before,
    // during and after.
    EXPECT_EQ(s_Log, Names({"built-in Plain", "Plain depth 1 flags 64", "built-in Flagged", "Flagged depth 1 flags 65"}));
    EXPECT_EQ(GetRendererScene().GetCallbackDepth(), 0);
    // The flag is taken away only where the render had added it: the plain camera returns to 0,
    // while the flagged one keeps its own 65.
    EXPECT_EQ(plain.GetHideFlags(), 0u);
    EXPECT_EQ(flagged.GetHideFlags(), 65u);
    // Drops the flag that forbids destruction, so that the camera can be destroyed when the test
    // is torn down.
    flagged.SetHideFlags(kHideInHierarchy);
}

TEST_F(RenderManagerBindingsTest, BehavioursJoinTheReceiversWhileEnabledAndChangesDuringAPassKeepTheRestCalled)
{
    MakeCamera("Main", 0.0f);
    auto* a = AddScript<RenderProbe::RenderObjectProbe>(*MakeGameObject("A"));
    auto* b = AddScript<RenderProbe::RenderObjectProbe>(*MakeGameObject("B"));
    auto* c = AddScript<RenderProbe::RenderObjectProbe>(*MakeGameObject("C"));
    auto* late = AddScript<RenderProbe::RenderObjectProbe>(*MakeGameObject("Late"));
    RenderManager& manager = *GetRenderManager();
    EXPECT_EQ(manager.GetRenderObjectReceiverCount(), 4u);
    late->set_enabled(false);
    EXPECT_EQ(manager.GetRenderObjectReceiverCount(), 3u);

    // A disables itself, B enables Late: C is still called; Late only from the next pass.
    a->disableSelf = true;
    b->enableOther = late;
    // The list starts as A, B, C. A is called and leaves: B, C. B moves to the end and Late joins
    // behind it: C, B, Late. C is called and moves to the end: B, Late, C, the order of the next
    // pass. Late joined during this pass, so it is not called in it.
    RenderFrame();
    EXPECT_EQ(s_Log, Names({"built-in Main", "object A Main", "object B Main", "object C Main"}));
    b->enableOther = nullptr;
    s_Log.clear();
    RenderFrame();
    // Each receiver goes back to the end of the list as it is called: Late joined after B.
    EXPECT_EQ(s_Log, Names({"built-in Main", "object B Main", "object Late Main", "object C Main"}));

    // B, Late and C are enabled at this point. Destroying C takes it off the list without its
    // being disabled first, leaving 2.
    DestroyObject(Native(c));
    EXPECT_EQ(manager.GetRenderObjectReceiverCount(), 2u);
}

TEST_F(RenderManagerBindingsTest, ARenderOnDemandCallsTheReceiversButAReplacementShaderRenderDoesNot)
{
    Camera& main = MakeCamera("Main", 0.0f);
    main.SetEnabled(false);   // an explicit render draws a disabled camera too
    AddScript<RenderProbe::RenderObjectProbe>(*MakeGameObject("Probe"));
    Shader* replacement = Object::Produce<Shader>();
    m_Made.push_back(replacement->GetInstanceID());
    main.StandaloneRender(Camera::kRenderFlagSetViewport, replacement, core::string());
    // The camera did render, as its "built-in" entry shows, but the probe was not called.
    EXPECT_EQ(s_Log, Names({"built-in Main"}));
    s_Log.clear();
    main.StandaloneRender(Camera::kRenderFlagSetViewport, nullptr, core::string());
    EXPECT_EQ(s_Log, Names({"built-in Main", "object Probe Main"}));
}

// --- The state around a render on demand ---

TEST_F(RenderManagerBindingsTest, ARenderOnDemandPutsBackTheDeviceStateAndTheCurrentCamera)
{
    Camera& outer = MakeCamera("Outer", 0.0f);
    Camera& other = MakeCamera("Other", 1.0f);
    // On the 64 by 32 screen this is the rectangle at 32, 16 with size 32 by 16, which the case
    // without state saving must leave on the device.
    other.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    // Makes another camera current, so the test can tell "put back" from "left at the camera just
    // rendered".
    GetRenderManager()->SetCurrentCamera(&outer);
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport{1, 2, 30, 20};
    const RectInt scissor{3, 4, 5, 6};
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    struct Case
    {
        const char* what;
        uint32_t flags;
        bool restored;
    };
    for (const Case& c : {Case{"saved", Camera::kRenderFlagSetViewport, true},
                          Case{"not saved", Camera::kRenderFlagSetViewport | Camera::kRenderFlagNoStateSave, false}})
    {
        SCOPED_TRACE(c.what);
        // The state is set on every turn, since a render that does not save it leaves its own
        // values behind.
        device.SetViewport(viewport);
        device.SetScissorRect(scissor);
        device.SetUserBackfaceMode(true);
        other.StandaloneRender(c.flags, nullptr, core::string());
        // Checked for both cases: the current camera comes back even with kRenderFlagNoStateSave,
        // which affects the device state alone.
        EXPECT_EQ(GetRenderManager()->GetCurrentCamera(), &outer);
        EXPECT_EQ(device.GetViewport() == viewport, c.restored);
        EXPECT_EQ(device.GetUserBackfaceMode(), c.restored);   // the render turns it off
        if (c.restored)
        {
            EXPECT_TRUE(device.IsScissorEnabled());
            EXPECT_EQ(device.GetScissorRect(), scissor);
        }
        else
            EXPECT_EQ(device.GetViewport(), (RectInt{32, 16, 32, 16}));   // the other camera's
    }
    // The view the outer camera set up comes back after a saved render.
    device.SetViewMatrix(view);
    other.StandaloneRender(Camera::kRenderFlagSetViewport, nullptr, core::string());
    // A byte comparison of all 16 floats: the view must come back exactly as it was set, not
    // recomputed to something close.
    EXPECT_EQ(std::memcmp(device.GetViewMatrix().GetPtr(), view.GetPtr(), sizeof(float) * 16), 0);
}
