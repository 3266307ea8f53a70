/*
 * Steps through a list of prefabs from immediate-mode buttons and orbits a camera around a target
 * with the mouse. In the spawner, OnGUI turns presses into changes of `index`, `spinOn` and
 * `zoom`; a new index goes straight through Respawn and FindAlternate, while Update applies the
 * spin and the zoom to the scene. Start records `startPosition` first, because Update clamps
 * against it. The camera shares no state with the spawner and keeps off its buttons by the fixed
 * rectangle that OverStrip tests.
 */
#include "Game/Showcase/ShowcaseBrowser.h"

#include <cmath>

#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/DebugClasses.h"
#include "ScriptingAPI/IMGUIClasses.h"
#include "ScriptingAPI/InputClasses.h"
#include "ScriptingAPI/PhysicsClasses.h"

namespace Showcase
{
// Matches by object name and takes the first hit in array order. On a miss `alternate` keeps its
// previous value, so the returned flag, stored in `hasAlternate`, tells whether it belongs to the
// current prefab.
bool ScriptObjectSpawner::FindAlternate()
{
    if (alternates == nullptr || index < 0 || index >= PrefabCount() || !VexraEngine::Object::op_Implicit((*prefabs)[index]))
        return false;
    const cv::Str name = (*prefabs)[index]->get_name();
    for (int32_t i = 0; i < alternates->Length(); ++i)
    {
        VexraEngine::GameObject* candidate = (*alternates)[i];
        if (VexraEngine::Object::op_Implicit(candidate) && candidate->get_name() == name)
        {
            alternate = candidate;
            return true;
        }
    }
    return false;
}

void ScriptObjectSpawner::Start()
{
    if (VexraEngine::Object::op_Implicit(zoomTransform))
        startPosition = zoomTransform->get_localPosition();
    hasAlternate = FindAlternate();
}

// The prefab is checked before the clone on show is touched, so a bad index logs an error and
// leaves the old clone standing.
void ScriptObjectSpawner::Respawn()
{
    if (index < 0 || index >= PrefabCount() || !VexraEngine::Object::op_Implicit((*prefabs)[index]))
    {
        VexraEngine::Debug::LogError(cv::Str("ScriptObjectSpawner: no prefab at the current index"), this);
        return;
    }
    if (VexraEngine::Object::op_Implicit(currentInstance))
        VexraEngine::Object::Destroy(currentInstance);
    currentInstance = VexraEngine::Object::Instantiate<VexraEngine::GameObject>((*prefabs)[index]);
}

void ScriptObjectSpawner::PressPrevious()
{
    index -= 1;
    // Stepping back from the first prefab wraps to the last: with 5 prefabs, 0 becomes -1 and then
    // 4. With none it stays -1, which Respawn and FindAlternate both reject.
    if (index < 0)
        index = PrefabCount() - 1;
    Respawn();
    hasAlternate = FindAlternate();
}

void ScriptObjectSpawner::PressNext()
{
    index += 1;
    if (index >= PrefabCount())
        index = 0;
    Respawn();
    hasAlternate = FindAlternate();
}

void ScriptObjectSpawner::PressAlternate()
{
    if (!VexraEngine::Object::op_Implicit(alternate))
        return;
    if (VexraEngine::Object::op_Implicit(currentInstance))
        VexraEngine::Object::Destroy(currentInstance);
    currentInstance = VexraEngine::Object::Instantiate<VexraEngine::GameObject>(alternate);
}

void ScriptObjectSpawner::OnGUI()
{
    using VexraEngine::GUI;
    if (GUI::Button(Rectf(20.0f, 0.0f, 30.0f, 30.0f), cv::Str(kPreviousCaption)))
        PressPrevious();
    // Worked out after the previous button, which may just have changed `index`, so the caption
    // names the new prefab.
    const bool named = index >= 0 && index < PrefabCount() && VexraEngine::Object::op_Implicit((*prefabs)[index]);
    if (GUI::Button(Rectf(50.0f, 0.0f, 200.0f, 30.0f), named ? (*prefabs)[index]->get_name() : cv::Str("")))
        PressName();
    if (GUI::Button(Rectf(250.0f, 0.0f, 30.0f, 30.0f), cv::Str(kNextCaption)))
        PressNext();
    if (hasAlternate && GUI::Button(Rectf(50.0f, 30.0f, 300.0f, 70.0f), cv::Str(kAlternateCaption)))
        PressAlternate();
    const cv::Str spinLabel = spinLabels != nullptr && spinLabels->Length() >= 2
                                  ? (*spinLabels)[spinOn == 1 ? 1 : 0]
                                  : cv::Str(spinOn == 1 ? kSpinOnLabel : kSpinOffLabel);
    if (GUI::Button(Rectf(300.0f, 0.0f, 200.0f, 30.0f), spinLabel))
        PressSpin();
    // The slider's value is cut to a whole step, so 7.9 stores 7, and the next call draws the
    // handle from the stored value.
    zoom = static_cast<int32_t>(GUI::VerticalSlider(Rectf(30.0f, 100.0f, 20.0f, 200.0f), static_cast<float>(zoom), 0.0f,
                                                    static_cast<float>(kZoomSteps)));
}

void ScriptObjectSpawner::Update()
{
    if (spinOn == 1 && VexraEngine::Object::op_Implicit(spinPivot))
        spinPivot->Rotate(Vector3f(0.0f, static_cast<float>(spinSpeed) * VexraEngine::Time::get_deltaTime(), 0.0f));
    if (!VexraEngine::Object::op_Implicit(zoomTransform))
        return;
    const auto move = [this](float dy, float dz) {
        Vector3f position = zoomTransform->get_localPosition();
        position.y += dy;
        zoomTransform->set_localPosition(position);
        position = zoomTransform->get_localPosition();
        position.z += dz;
        zoomTransform->set_localPosition(position);
    };
    // The direction of a change counts, not its size: a jump from 0 to 5 within one frame moves a
    // single step, 0.05 up and 0.3 back.
    if (zoom > previousZoom)
    {
        previousZoom = zoom;
        move(kZoomRise, -kZoomDepth);
    }
    else if (zoom < previousZoom)
    {
        previousZoom = zoom;
        move(-kZoomRise, kZoomDepth);
    }
    else if (zoom == 0)
    {
        // With the slider resting at 0, height and depth return to their start values, which
        // clears any offset left by unequal numbers of steps up and down.
        Vector3f position = zoomTransform->get_localPosition();
        position.y = startPosition.y;
        zoomTransform->set_localPosition(position);
        position = zoomTransform->get_localPosition();
        position.z = startPosition.z;
        zoomTransform->set_localPosition(position);
    }
    Vector3f position = zoomTransform->get_localPosition();
    if (position.y < startPosition.y)
    {
        position.y = startPosition.y;
        zoomTransform->set_localPosition(position);
    }
    position = zoomTransform->get_localPosition();
    if (position.z > startPosition.z)
    {
        position.z = startPosition.z;
        zoomTransform->set_localPosition(position);
    }
}

void MouseOrbitCamera::Start()
{
    const Vector3f angles = get_transform()->get_eulerAngles();
    x = angles.y;
    y = angles.x;
    if (auto* body = GetComponent<VexraEngine::Rigidbody>())
        body->set_freezeRotation(true);
}

// Wraps by one turn at most, then clamps: with limits -20 and 80, 365 becomes 5 and stays, while
// 100 is not wrapped and becomes 80.
float MouseOrbitCamera::ClampAngle(float angle, float min, float max)
{
    if (angle < -360.0f)
        angle += 360.0f;
    if (angle > 360.0f)
        angle -= 360.0f;
    return VexraEngine::Mathf::Clamp(angle, min, max);
}

// The density scale goes in whole steps: 450 gives 2 and so a 760 x 500 area, 326 gives 1, and a
// value below 200, 0 included, also gives 1.
bool MouseOrbitCamera::OverStrip(const Vector3f& pointer, float screenHeight, float dpi)
{
    const float k = dpi >= 200.0f ? std::trunc(dpi / 200.0f) : 1.0f;
    return pointer.x < kStripWidth * k && screenHeight - pointer.y < kStripHeight * k;
}

void MouseOrbitCamera::LateUpdate()
{
    if (!VexraEngine::Object::op_Implicit(target) ||
        (!VexraEngine::Input::GetMouseButton(0) && !VexraEngine::Input::GetMouseButton(1)))
    {
        VexraEngine::Cursor::set_visible(true);
        VexraEngine::Cursor::set_lockState(VexraEngine::CursorLockMode::None);
        return;
    }
    // Returns before the cursor is locked, so a press that starts on the strip can still reach its
    // buttons.
    if (OverStrip(VexraEngine::Input::get_mousePosition(), static_cast<float>(VexraEngine::Screen::get_height()),
                  VexraEngine::Screen::get_dpi()))
        return;
    VexraEngine::Cursor::set_visible(false);
    VexraEngine::Cursor::set_lockState(VexraEngine::CursorLockMode::Locked);
    // At the default speeds one unit of axis movement turns the yaw by 250 * 0.02 = 5 degrees and
    // the pitch by 2.4.
    x += VexraEngine::Input::GetAxis(cv::Str(kYawAxis)) * xSpeed * 0.02f;
    y -= VexraEngine::Input::GetAxis(cv::Str(kPitchAxis)) * ySpeed * 0.02f;
    y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    const Quaternionf rotation = VexraEngine::Quaternion::Euler(y, x, 0.0f);
    // Backing off by `distance` along the rotated z axis leaves the camera facing the target:
    // unrotated at distance 10, it sits at the target's z minus 10.
    const Vector3f offset = VexraEngine::Quaternion::op_Multiply(rotation, Vector3f(0.0f, 0.0f, -distance));
    VexraEngine::Transform* own = get_transform();
    own->set_rotation(rotation);
    own->set_position(offset + target->get_position());
}
}  // namespace Showcase
