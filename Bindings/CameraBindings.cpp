// The native side of VexraEngine.Camera: every entry unwraps `this` (System.NullReferenceException
// with an empty message for a null or destroyed camera) and forwards to the camera; struct values
// cross through their by-reference slots. CopyFrom refuses a null source, and the frustum corners
// need an array of at least four vectors. GetAllCameras raises for a null array or one shorter
// than the camera count. RaycastTry asks the registered ray-cast service for the nearest hit on the
// camera's culling and event layers without "Ignore Raycast" (layer 2), RaycastTry2D the 2D
// physics module for the first 2D collider on the same layers; the layer-mask argument is not
// read (scripts pass the event mask they want through the camera).
#include "Bindings/BindingsCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Takes the address of the caller's own parameter because ScriptingObjectToNative re-reads the
// wrapper through it. The dereference relies on the raise for a null or destroyed camera not
// returning, so callers can use the reference without a check of their own. The cast to Camera is
// not verified at run time.
Camera& ThisCamera(ScriptingObject* const* self) { return *ScriptingObjectToNative<Camera>(self); }
}  // namespace

float Camera_get_fieldOfView(ScriptingObject* self) { return ThisCamera(&self).GetFieldOfView(); }
void Camera_set_fieldOfView(ScriptingObject* self, float value) { ThisCamera(&self).SetFieldOfView(value); }
float Camera_get_nearClipPlane(ScriptingObject* self) { return ThisCamera(&self).GetNear(); }
void Camera_set_nearClipPlane(ScriptingObject* self, float value) { ThisCamera(&self).SetNear(value); }
float Camera_get_farClipPlane(ScriptingObject* self) { return ThisCamera(&self).GetFar(); }
void Camera_set_farClipPlane(ScriptingObject* self, float value) { ThisCamera(&self).SetFar(value); }
int32_t Camera_get_allowHDR(ScriptingObject* self) { return ThisCamera(&self).GetAllowHDR() ? 1 : 0; }
// Flags cross the script boundary as 32-bit integers: a non-zero value counts as true on the way
// in, and the getters hand back exactly 1 or 0.
void Camera_set_allowHDR(ScriptingObject* self, int32_t value) { ThisCamera(&self).SetAllowHDR(value != 0); }
// Reads the same camera flag as allowHDR, so the two properties cannot disagree.
int32_t Camera_get_hdr(ScriptingObject* self) { return ThisCamera(&self).GetAllowHDR() ? 1 : 0; }
float Camera_get_orthographicSize(ScriptingObject* self) { return ThisCamera(&self).GetOrthographicSize(); }
void Camera_set_orthographicSize(ScriptingObject* self, float value) { ThisCamera(&self).SetOrthographicSize(value); }
int32_t Camera_get_orthographic(ScriptingObject* self) { return ThisCamera(&self).GetOrthographic() ? 1 : 0; }
void Camera_set_orthographic(ScriptingObject* self, int32_t value) { ThisCamera(&self).SetOrthographic(value != 0); }
int32_t Camera_get_transparencySortMode(ScriptingObject* self) { return ThisCamera(&self).GetTransparencySortMode(); }
void Camera_set_transparencySortMode(ScriptingObject* self, int32_t value) { ThisCamera(&self).SetTransparencySortMode(value); }
float Camera_get_depth(ScriptingObject* self) { return ThisCamera(&self).GetDepth(); }
void Camera_set_depth(ScriptingObject* self, float value) { ThisCamera(&self).SetDepth(value); }
float Camera_get_aspect(ScriptingObject* self) { return ThisCamera(&self).GetAspect(); }
// The mask is unsigned in the camera and signed for scripts, with the bits unchanged by the casts:
// all 32 layers, 0xFFFFFFFF, reads as -1, and setting -1 selects all of them again.
int32_t Camera_get_cullingMask(ScriptingObject* self) { return static_cast<int32_t>(ThisCamera(&self).GetCullingMask()); }
void Camera_set_cullingMask(ScriptingObject* self, int32_t value) { ThisCamera(&self).SetCullingMask(static_cast<uint32_t>(value)); }
int32_t Camera_get_eventMask(ScriptingObject* self) { return static_cast<int32_t>(ThisCamera(&self).GetEventMask()); }
void Camera_set_eventMask(ScriptingObject* self, int32_t value) { ThisCamera(&self).SetEventMask(static_cast<uint32_t>(value)); }
// If the unwrap raises, the assignment does not take place and the caller's slot keeps its old
// contents. The other getters that fill a slot work the same way.
void Camera_INTERNAL_get_backgroundColor(ScriptingObject* self, ColorRGBAf* value) { *value = ThisCamera(&self).GetBackgroundColor(); }
void Camera_INTERNAL_set_backgroundColor(ScriptingObject* self, const ColorRGBAf* value) { ThisCamera(&self).SetBackgroundColor(*value); }
void Camera_INTERNAL_get_rect(ScriptingObject* self, Rectf* value) { *value = ThisCamera(&self).GetNormalizedViewportRect(); }
void Camera_INTERNAL_set_rect(ScriptingObject* self, const Rectf* value) { ThisCamera(&self).SetNormalizedViewportRect(*value); }
void Camera_INTERNAL_get_pixelRect(ScriptingObject* self, Rectf* value) { *value = ThisCamera(&self).GetScreenViewportRect(); }
ScriptingObject* Camera_get_targetTexture(ScriptingObject* self)
{
    return Scripting::WrapperForObject(ThisCamera(&self).GetTargetTexture());
}
void Camera_set_targetTexture(ScriptingObject* self, ScriptingObject* value)
{
    // Only the camera has to exist here. A null or destroyed texture unwraps to a null pointer
    // without raising and is passed on as null, so a script can assign null to this property.
    ThisCamera(&self).SetTargetTexture(static_cast<RenderTexture*>(Scripting::NativePointerOfWrapper(value)));
}
void Camera_INTERNAL_get_worldToCameraMatrix(ScriptingObject* self, Matrix4x4f* value) { *value = ThisCamera(&self).GetWorldToCameraMatrix(); }
void Camera_INTERNAL_get_projectionMatrix(ScriptingObject* self, Matrix4x4f* value) { *value = ThisCamera(&self).GetProjectionMatrix(); }
int32_t Camera_get_clearFlags(ScriptingObject* self) { return static_cast<int32_t>(ThisCamera(&self).GetClearFlags()); }
// The integer reaches the camera as it is, with no check here that it names a known clear mode; a
// negative value turns into a large unsigned one.
void Camera_set_clearFlags(ScriptingObject* self, int32_t value) { ThisCamera(&self).SetClearFlags(static_cast<uint32_t>(value)); }
int32_t Camera_get_stereoEnabled(ScriptingObject* self) { return ThisCamera(&self).GetStereoEnabled() ? 1 : 0; }
int32_t Camera_get_stereoActiveEye(ScriptingObject* self) { return ThisCamera(&self).GetStereoActiveEye(); }
void Camera_INTERNAL_CALL_GetStereoViewMatrix(ScriptingObject* self, int32_t eye, Matrix4x4f* value)
{
    *value = ThisCamera(&self).GetStereoViewMatrix(eye);
}
void Camera_INTERNAL_CALL_GetStereoProjectionMatrix(ScriptingObject* self, int32_t eye, Matrix4x4f* value)
{
    *value = ThisCamera(&self).GetStereoProjectionMatrix(eye);
}
int32_t Camera_get_targetDisplay(ScriptingObject* self) { return ThisCamera(&self).GetTargetDisplay(); }
int32_t Camera_get_depthTextureMode(ScriptingObject* self) { return ThisCamera(&self).GetDepthTextureMode(); }
void Camera_set_depthTextureMode(ScriptingObject* self, int32_t value) { ThisCamera(&self).SetDepthTextureMode(value); }

void Camera_CopyFrom(ScriptingObject* self, ScriptingObject* other)
{
    // Unwrapped before the source is looked at, so a null `this` raises even when the source is
    // null too. The error below also needs this camera for its instance id.
    Camera& camera = ThisCamera(&self);
    // Uses the plain unwrap, not ThisCamera, because a missing source is to be logged rather than
    // raised as an exception.
    Camera* source = static_cast<Camera*>(Scripting::NativePointerOfWrapper(other));
    if (source == nullptr)
    {
        // The message is tied to the destination camera, the only one that exists at this point,
        // and the return leaves its settings as they were.
        ErrorStringObject("Camera to copy from must not be null", camera.GetInstanceID());
        return;
    }
    camera.CopyFrom(*source);
}

ScriptingObject* Camera_get_main() { return Scripting::WrapperForObject(FindMainCamera()); }

namespace
{
// The ray-test rules both camera ray tests share: null for a distance below the single-precision
// epsilon or a direction of length 1e-5 or less (NaN fails both); otherwise the ray with its
// direction normalised and the camera's culling and event layers without "Ignore Raycast".
bool PrepareCameraRayTest(const Camera& camera, const Ray& ray, float distance, Ray& unit, uint32_t& mask)
{
    constexpr float kSingleEpsilon = 1.1920929e-7f;
    constexpr uint32_t kIgnoreRaycastLayer = 1u << 2;
    // Written as a negated >= so that NaN is refused; `distance < kSingleEpsilon` would be false
    // for NaN and let it through. A distance equal to the epsilon passes, and so does positive
    // infinity.
    if (!(distance >= kSingleEpsilon))
        return false;
    const float length = Magnitude(ray.GetDirection());
    // Guards the division below: a zero direction would give a ray of NaNs. The negated form again
    // catches a NaN length.
    if (!(length > 1e-5f))
        return false;
    // With a unit direction, the distance is a plain length along the ray whatever the scale of
    // the script's vector: direction (0, 0, 10) becomes (0, 0, 1), so a distance of 5 means 5
    // units and not 50.
    unit = Ray(ray.GetOrigin(), ray.GetDirection() / length);
    // A layer has to be in both masks to be tested. With culling 0b0111 and event 0b0110 the
    // common layers are 0b0110, and clearing layer 2 (0b0100) leaves 0b0010. The result can be 0,
    // which still counts as a prepared test. The two outputs are written only on this success
    // path.
    mask = camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayer;
    return true;
}
}  // namespace

ScriptingObject* Camera_INTERNAL_CALL_RaycastTry(ScriptingObject* self, const Ray* ray, float distance, int32_t /*layerMask*/)
{
    Camera& camera = ThisCamera(&self);
    IRaycast* raycast = GetRaycastInterface();
    Ray unit;
    uint32_t mask = 0;
    // The service is tested first, so without one the ray is not examined. A missing service and a
    // refused ray both give scripts null, with nothing logged or raised.
    if (raycast == nullptr || !PrepareCameraRayTest(camera, *ray, distance, unit, mask))
        return nullptr;
    return Scripting::WrapperForObject(raycast->RaycastClosest(unit, distance, mask));
}

ScriptingObject* Camera_INTERNAL_CALL_RaycastTry2D(ScriptingObject* self, const Ray* ray, float distance, int32_t /*layerMask*/)
{
    Camera& camera = ThisCamera(&self);
    IPhysics2D* physics = GetIPhysics2D();
    Ray unit;
    uint32_t mask = 0;
    // The same gate as in the 3D test, so both refuse the same rays and use the same layers; only
    // the module asked differs.
    if (physics == nullptr || !PrepareCameraRayTest(camera, *ray, distance, unit, mask))
        return nullptr;
    return Scripting::WrapperForObject(physics->GetRayIntersection(unit, distance, mask));
}

ScriptingObject* Camera_get_current()
{
    RenderManager* manager = GetRenderManager();
    // Before the render manager exists, or once it is gone, there is no current camera and scripts
    // get null.
    return manager != nullptr ? Scripting::WrapperForObject(manager->GetCurrentCamera()) : nullptr;
}
int32_t Camera_get_allCamerasCount()
{
    RenderManager* manager = GetRenderManager();
    return manager != nullptr ? manager->GetCameraCount() : 0;
}
int32_t Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    // Checked ahead of the manager, so a null array raises even when there is no render manager.
    // The length is checked only once a manager is found.
    if (cameras == nullptr)
        Scripting::RaiseNullReferenceException("(null)");
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return 0;
    dynamic_array<Camera*> found(MemLabel::TempAlloc);
    // The slots hold garbage until GetAllCameras fills them, so only the first `count` of them may
    // be read.
    found.resize_uninitialized(static_cast<size_t>(manager->GetCameraCount()));
    // The length is cast to a signed value to match the camera count. With 3 cameras an array of 2
    // raises before any element is written, while an array of 5 is accepted.
    if (static_cast<int32_t>(ScriptingArray::GetLength(cameras)) < manager->GetCameraCount())
        Scripting::RaiseArgumentException("%s", RenderManager::kGetAllCamerasArrayTooSmall);
    const int32_t count = manager->GetAllCameras(found.data(), static_cast<int32_t>(found.size()));
    // Elements past `count` are left alone: with 3 cameras and an array of 5, the last two keep
    // what the script had there, so scripts must go by the returned count and not by the array's
    // length.
    for (int32_t i = 0; i < count; ++i)
        ScriptingArray::SetObjectElement(cameras, i, Scripting::WrapperForObject(found[i]));
    return count;
}
// The null shader and empty tag mean no replacement; Camera_RenderWithShader makes the same call
// when its shader and tag are both null.
void Camera_Render(ScriptingObject* self) { ThisCamera(&self).StandaloneRender(Camera::kRenderFlagSetViewport, nullptr, core::string()); }
void Camera_RenderWithShader(ScriptingObject* self, ScriptingObject* shader, ScriptingStringPtr tag)
{
    Camera& camera = ThisCamera(&self);
    // A null or destroyed shader gives a null pointer here and does not raise.
    Shader* native = static_cast<Shader*>(Scripting::NativePointerOfWrapper(shader));
    // The test keeps a null managed string away from the conversion; a null tag is treated as an
    // empty one.
    camera.StandaloneRender(Camera::kRenderFlagSetViewport, native, tag != nullptr ? Scripting::StringToCoreString(tag) : core::string());
}

void Camera_INTERNAL_CALL_WorldToScreenPoint(ScriptingObject* self, const Vector3f* p, Vector3f* out)
{
    *out = ThisCamera(&self).WorldToScreenPoint(*p);
}
void Camera_INTERNAL_CALL_WorldToViewportPoint(ScriptingObject* self, const Vector3f* p, Vector3f* out)
{
    *out = ThisCamera(&self).WorldToViewportPoint(*p);
}
void Camera_INTERNAL_CALL_ViewportToWorldPoint(ScriptingObject* self, const Vector3f* p, Vector3f* out)
{
    *out = ThisCamera(&self).ViewportToWorldPoint(*p);
}
void Camera_INTERNAL_CALL_ScreenToWorldPoint(ScriptingObject* self, const Vector3f* p, Vector3f* out)
{
    *out = ThisCamera(&self).ScreenToWorldPoint(*p);
}
void Camera_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObject* self, const Vector3f* p, Vector3f* out)
{
    *out = ThisCamera(&self).ScreenToViewportPoint(*p);
}
void Camera_INTERNAL_CALL_ViewportToScreenPoint(ScriptingObject* self, const Vector3f* p, Vector3f* out)
{
    *out = ThisCamera(&self).ViewportToScreenPoint(*p);
}
// Only x and y are used: (100, 200, 0) and (100, 200, 5) give the same ray. The viewport variant
// below drops z too.
void Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObject* self, const Vector3f* p, Ray* out)
{
    *out = ThisCamera(&self).ScreenPointToRay(Vector2f(p->x, p->y));
}
void Camera_INTERNAL_CALL_ViewportPointToRay(ScriptingObject* self, const Vector3f* p, Ray* out)
{
    *out = ThisCamera(&self).ViewportPointToRay(Vector2f(p->x, p->y));
}

void Camera_INTERNAL_CALL_CalculateFrustumCornersInternal(ScriptingObject* self, const Rectf* viewport, float z, int32_t eye,
                                                          ScriptingArrayPtr corners)
{
    Camera& camera = ThisCamera(&self);
    // Tested apart from the length so that a null array raises the argument-null exception with
    // the parameter's name and not the size message.
    if (corners == nullptr)
        Scripting::RaiseArgumentNullException("outCorners");
    if (ScriptingArrayLengthOrZero(corners) < 4)
        Scripting::RaiseArgumentException("outCorners minimum size is 4");
    // The corners are computed into a local first, so the managed array is untouched until the
    // camera has finished, and its raw address is not held across that call.
    Vector3f out[4];
    camera.CalculateFrustumCorners(*viewport, z, eye, out);
    // Vectors are plain values, so they can be written straight into the array's storage, unlike
    // the object references in Camera_GetAllCameras, which go through SetObjectElement. The
    // element size given must match the array's element type.
    Vector3f* target = static_cast<Vector3f*>(ScriptingArray::ElementAddress(corners, 0, sizeof(Vector3f)));
    // Exactly four elements are written; a longer array keeps the rest of its contents.
    for (int i = 0; i < 4; ++i)
        target[i] = out[i];
}
