#pragma once
// The engine assembly's managed classes of one area (CameraClasses.h): cameras and lights, culling groups and command buffers.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// A view of the scene (the native Camera): its projection and clip planes, its viewport part of
// the screen or of its target texture, the layers it sees and its order among cameras, and the
// conversions between world, screen (pixels, origin bottom-left, z the depth in front) and
// viewport (0..1 over the camera's pixel rectangle) space.
// onPreCull, onPreRender and onPostRender run, with the camera, each time a camera is about to
// cull, about to render and has rendered (the engine calls FireOnPreCull, FireOnPreRender and
// FireOnPostRender after the camera's game object had the message of the same name).
class Camera final : public Behaviour
{
public:
    using CameraCallback = cv::Delegate<void(Camera*)>;
    // A process global: the collector scans static data, so the handler stays alive while set.
    static inline CameraCallback* onPreCull = nullptr;
    static inline CameraCallback* onPreRender = nullptr;
    static inline CameraCallback* onPostRender = nullptr;
#include "ScriptingAPI/Members/CameraMembers.h"
    static void FireOnPreCull(Camera* camera) { Fire(onPreCull, camera); }
    static void FireOnPreRender(Camera* camera) { Fire(onPreRender, camera); }
    static void FireOnPostRender(Camera* camera) { Fire(onPostRender, camera); }
    // The four corners of the viewport's frustum at distance z into elements 0 to 3 of outCorners.
    // A null array raises ArgumentNullException, one of fewer than 4 elements ArgumentException;
    // nothing is written then.
    void CalculateFrustumCorners(const Rectf& viewport, float z, int32_t eye, cv::Array<Vector3f>* outCorners);
    CV_CLASS(Camera, Behaviour, CV_METHODS(FireOnPreCull, FireOnPreRender, FireOnPostRender, CalculateFrustumCorners));

private:
    static void Fire(CameraCallback* callback, Camera* camera)
    {
        if (callback != nullptr)
            callback->Invoke(camera);
    }
};

// A light of the scene (the native Light): its type, colour, intensity, range and shadow values.
class Light final : public Behaviour
{
public:
#include "ScriptingAPI/Members/LightMembers.h"
    CV_CLASS(Light, Behaviour);
};
}  // namespace VexraEngine

namespace VexraEngine
{
// A bounding sphere of a culling group: centre and radius, the native sphere's layout.
struct BoundingSphere
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    BoundingSphere() = default;
    BoundingSphere(const Vector3f& p, float r) : position(p), radius(r) {}
    CV_STRUCT(BoundingSphere, CV_SERIALIZED(position, radius));
};

// One sphere's state change (the native event's layout, 8 bytes): bit 7 of a state is the
// visibility, bits 0-6 the distance band.
struct CullingGroupEvent
{
    int32_t m_Index = 0;
    uint8_t m_PrevState = 0;
    uint8_t m_ThisState = 0;
    uint8_t m_Padding[2] = {0, 0};
    int32_t get_index() const { return m_Index; }
    bool get_isVisible() const { return (m_ThisState & 0x80) != 0; }
    bool get_wasVisible() const { return (m_PrevState & 0x80) != 0; }
    bool get_hasBecomeVisible() const { return get_isVisible() && !get_wasVisible(); }
    bool get_hasBecomeInvisible() const { return !get_isVisible() && get_wasVisible(); }
    int32_t get_currentDistance() const { return m_ThisState & 0x7F; }
    int32_t get_previousDistance() const { return m_PrevState & 0x7F; }
    CV_STRUCT(CullingGroupEvent, CV_NATIVE(m_Index, m_PrevState, m_ThisState),
              CV_METHODS(get_index, get_isVisible, get_wasVisible, get_hasBecomeVisible, get_hasBecomeInvisible,
                         get_currentDistance, get_previousDistance));
};

// A script's culling group: its first field is the native group (made by the constructor, freed
// by Dispose, which a script must call on the main thread; a group finalised undisposed reports
// it and is disposed then). The engine calls SendEvents with each cull's changes of the target
// camera, and onStateChanged runs once per change. The sphere array stays referenced here: the
// native group reads it in place.
class CullingGroup final : public System::Object
{
public:
    using StateChanged = cv::Delegate<void(CullingGroupEvent)>;
    void* m_Ptr = nullptr;
    StateChanged* m_OnStateChanged = nullptr;
    cv::Array<BoundingSphere>* m_BoundingSpheres = nullptr;
#include "ScriptingAPI/Members/CullingGroupMembers.h"
    void Construct() { Init(); }
    StateChanged* get_onStateChanged() { return m_OnStateChanged; }
    void set_onStateChanged(StateChanged* handler) { m_OnStateChanged = handler; }
    void SetDistanceReferencePoint(Vector3f point) { SetDistanceReferencePoint_InternalVector3(point); }
    void SetDistanceReferencePoint(Transform* transform) { SetDistanceReferencePoint_InternalTransform(transform); }
    // The events of one batch, count records 8 bytes apart at events.
    static void SendEvents(CullingGroup* group, intptr_t events, int32_t count);
    void Finalize();
    CV_CLASS(CullingGroup, System::Object, CV_NATIVE(m_Ptr), CV_PRIVATE(m_OnStateChanged, m_BoundingSpheres),
             CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Dispose, SendEvents, get_onStateChanged, set_onStateChanged));
};
CV_ASSERT_OFFSET(CullingGroup, m_Ptr, 16)
}  // namespace VexraEngine

namespace VexraEngine::Rendering
{
CV_NAMESPACE("VexraEngine.Rendering");

// A list of rendering commands a script owns: its one field is the native buffer (one reference),
// made by InitBuffer from the constructor and let go by ReleaseBuffer (once; Release and the
// finalizer call it). Cameras and Graphics.ExecuteCommandBuffer take it; every call raises a
// null-reference exception ("GetRef") once the buffer is gone.
class CommandBuffer final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/CommandBufferMembers.h"
    static CommandBuffer* Create();
    void Construct() { InitBuffer(); }
    void Release() { ReleaseBuffer(); }
    void Finalize();
    CV_CLASS(CommandBuffer, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"));
};
CV_ASSERT_OFFSET(CommandBuffer, m_Ptr, 16)

// An order-2 spherical-harmonics lighting term: nine coefficients of red, then of green, then of
// blue (the first of each the ambient term), as the engine's probes hold them.
struct SphericalHarmonicsL2
{
    float shr0 = 0, shr1 = 0, shr2 = 0, shr3 = 0, shr4 = 0, shr5 = 0, shr6 = 0, shr7 = 0, shr8 = 0;
    float shg0 = 0, shg1 = 0, shg2 = 0, shg3 = 0, shg4 = 0, shg5 = 0, shg6 = 0, shg7 = 0, shg8 = 0;
    float shb0 = 0, shb1 = 0, shb2 = 0, shb3 = 0, shb4 = 0, shb5 = 0, shb6 = 0, shb7 = 0, shb8 = 0;
    CV_STRUCT(SphericalHarmonicsL2, CV_PRIVATE(shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8, shg0, shg1, shg2,
                                               shg3, shg4, shg5, shg6, shg7, shg8, shb0, shb1, shb2, shb3, shb4, shb5,
                                               shb6, shb7, shb8));
};
static_assert(sizeof(SphericalHarmonicsL2) == 108);
}  // namespace VexraEngine::Rendering

#undef VEXRA_ROW
