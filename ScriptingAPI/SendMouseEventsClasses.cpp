// The mouse messages to scene objects: one pass a frame finds, per camera and layer, the object
// under the pointer and compares it with the last pass's and the press's hits.
#include <cmath>
#include <limits>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
constexpr int32_t kSendMessageDontRequireReceiver = 1;

bool Live(Object* object) { return Object::op_Implicit(object); }
}  // namespace

// Tested anew at each use, because a hit kept from an earlier pass may have lost its object or
// camera since.
bool MouseHitInfo::IsSet() const { return Live(target) && Live(camera); }

// The camera counts too: the same object seen through another camera is a different hit and causes
// an exit and an enter.
bool MouseHitInfo::Same(const MouseHitInfo& a, const MouseHitInfo& b)
{
    return Object::op_Equality(a.target, b.target) && Object::op_Equality(a.camera, b.camera);
}

void MouseHitInfo::Notify(cv::Str message) const
{
    // Callers check IsSet first; this covers a hit that was never filled.
    if (target == nullptr)
        cv::ThrowNullReference();
    target->SendMessage(message, nullptr, kSendMessageDontRequireReceiver);
}

// Fills one hit per layer (0 for GUI elements, 1 for 3D and 2 for 2D raycasts), then delivers the
// messages. Cameras are visited in array order and share the slots, so a later camera's hit
// replaces an earlier one's.
void SendMouseEvents::DoSendMouseEvents(int32_t skipRenderTargetCameras)
{
    const Vector3f mouse = Input::get_mousePosition();
    const int32_t cameraCount = Camera::get_allCamerasCount();
    // The array is reused between passes and replaced only when the number of cameras changes.
    if (s_Cameras == nullptr || s_Cameras->Length() != cameraCount)
        s_Cameras = cv::Array<Camera*>::New(cameraCount);
    Camera::GetAllCameras(s_Cameras);
    for (HitInfo& hit : s_CurrentHit)
        hit = HitInfo();
    // When the mouse is taken the search is skipped but delivery still runs with empty hits, so an
    // object that was under the pointer gets its OnMouseExit.
    if (!s_MouseTaken)
    {
        for (int32_t i = 0; i < s_Cameras->Length(); ++i)
        {
            Camera* camera = (*s_Cameras)[i];
            if (!Live(camera) || (skipRenderTargetCameras != 0 && Live(camera->get_targetTexture())))
                continue;
            const int32_t display = camera->get_targetDisplay();
            const Vector3f relative = Display::RelativeMouseAt(mouse);
            Vector3f position = mouse;
            // A zero vector means there is no display-relative position, and the plain mouse
            // position is used. Otherwise z carries the display number.
            if (relative.x != 0 || relative.y != 0 || relative.z != 0)
            {
                if (static_cast<int32_t>(relative.z) != display)
                    continue;
                float width = static_cast<float>(Screen::get_width());
                float height = static_cast<float>(Screen::get_height());
                if (display > 0)
                {
                    cv::Array<Display*>* displays = Display::get_displays();
                    if (displays != nullptr && display < displays->Length())
                    {
                        width = static_cast<float>((*displays)[display]->get_systemWidth());
                        height = static_cast<float>((*displays)[display]->get_systemHeight());
                    }
                }
                const float u = relative.x / width, v = relative.y / height;
                // Written as a negated range test so that NaN, as from 0 divided by a zero width,
                // is rejected too.
                if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1))
                    continue;
                position = relative;
            }
            else
            {
                const Rectf pixels = camera->get_pixelRect();
                // The right and upper edges are excluded, so cameras side by side never both claim
                // the shared border: with x 0 and width 100, 100 is outside.
                if (!(mouse.x >= pixels.x && mouse.x < pixels.x + pixels.width && mouse.y >= pixels.y &&
                      mouse.y < pixels.y + pixels.height))
                    continue;
            }
            if (GUILayer* layer = camera->GetComponent<GUILayer>(); Live(layer))
            {
                GUIElement* element = layer->HitTest(position);
                // A camera with a live GUI layer overwrites the slot even when it hits nothing;
                // one without leaves the earlier hit.
                s_CurrentHit[0] = Live(element) ? HitInfo{element->get_gameObject(), camera} : HitInfo();
            }
            // Skips only the raycasts; the GUI hit above is already recorded.
            if (camera->get_eventMask() == 0)
                continue;
            const Ray ray = camera->ScreenPointToRay(position);
            const float directionZ = ray.GetDirection().z;
            // Stretches the clip depth by the ray's slope: near 1, far 101 and z 0.5 give 200. A z
            // near 0 would divide by zero, so the ray is unlimited instead.
            const float distance = Mathf::Approximately(0.0f, directionZ)
                                       ? std::numeric_limits<float>::infinity()
                                       : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / directionZ);
            const int32_t mask = camera->get_cullingMask() & camera->get_eventMask();
            const int32_t clearFlags = camera->get_clearFlags();
            GameObject* hit3D = camera->RaycastTry(ray, distance, mask);
            // On a miss, clear flags 1 or 2 wipe the hit of an earlier camera; with other flags
            // that hit stays.
            if (hit3D != nullptr)
                s_CurrentHit[1] = HitInfo{hit3D, camera};
            else if (clearFlags == 1 || clearFlags == 2)
                s_CurrentHit[1] = HitInfo();
            GameObject* hit2D = camera->RaycastTry2D(ray, distance, mask);
            if (hit2D != nullptr)
                s_CurrentHit[2] = HitInfo{hit2D, camera};
            else if (clearFlags == 1 || clearFlags == 2)
                s_CurrentHit[2] = HitInfo();
        }
    }
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
        DeliverForLayer(layer, s_CurrentHit[layer]);
    // The flag holds for one pass and must be set again for the next.
    s_MouseTaken = false;
}

// Handles the button first, then hovering. Pressing on A and releasing over B sends OnMouseUp to A
// without OnMouseUpAsButton, then OnMouseExit to A and OnMouseEnter to B if the pointer moved
// there in that pass.
void SendMouseEvents::DeliverForLayer(int32_t layer, const HitInfo& hit)
{
    HitInfo& press = s_PressHit[layer];
    HitInfo& last = s_LastHit[layer];
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    if (down)
    {
        if (hit.IsSet())
        {
            press = hit;
            press.Notify(CV_LIT(u"OnMouseDown"));
        }
    }
    else if (!held)
    {
        if (press.IsSet())
        {
            if (HitInfo::Same(hit, press))
                press.Notify(CV_LIT(u"OnMouseUpAsButton"));
            press.Notify(CV_LIT(u"OnMouseUp"));
            press = HitInfo();
        }
    }
    else if (press.IsSet())
        press.Notify(CV_LIT(u"OnMouseDrag"));

    if (HitInfo::Same(hit, last))
    {
        if (hit.IsSet())
            hit.Notify(CV_LIT(u"OnMouseOver"));
    }
    else
    {
        if (last.IsSet())
            last.Notify(CV_LIT(u"OnMouseExit"));
        if (hit.IsSet())
        {
            hit.Notify(CV_LIT(u"OnMouseEnter"));
            hit.Notify(CV_LIT(u"OnMouseOver"));
        }
    }
    // Must come last, since the messages above compare against the previous pass. Empty hits are
    // stored too.
    last = hit;
}
}  // namespace VexraEngine
