/*
 * Keeps a rendered object turned toward a camera and scrolls its material textures. Awake finds
 * the camera and renderer, and Start binds the scroll records and applies the sorting. From then
 * on Update scrolls and LateUpdate turns the object, after the frame's Update calls. SetTime runs
 * both steps at once for a given time and leaves the running total as it was.
 */
#include "Game/Scene/Effects/CameraFacingSprite.h"

namespace Game
{
void SceneCameraBehaviour01::Awake()
{
    targetCamera = VexraEngine::Camera::get_main();
    targetRenderer = GetComponent<VexraEngine::Renderer>();
}

void SceneCameraBehaviour01::Update()
{
    elapsed += VexraEngine::Time::get_deltaTime();
    ApplyScrollers(elapsed);
}

void SceneCameraBehaviour01::SetupScrollers()
{
    // The lookup is repeated because the renderer may be missing or destroyed by the time this is
    // called.
    if (!VexraEngine::Object::op_Implicit(targetRenderer))
        targetRenderer = GetComponent<VexraEngine::Renderer>();
    if (!VexraEngine::Object::op_Implicit(targetRenderer))
        return;
    if (scrollers == nullptr)
        scrollers = cv::New<cv::List<TextureScroller*>>();
    TextureScroller::BindRecords(scrollers, targetRenderer->get_sharedMaterials());
    ApplySorting();
}

void SceneCameraBehaviour01::ApplySorting()
{
    if (!applySorting || !VexraEngine::Object::op_Implicit(targetRenderer))
        return;
    targetRenderer->set_sortingLayerID(sortingLayerId);
    targetRenderer->set_sortingOrder(sortingOrder);
}

void SceneCameraBehaviour01::FaceCamera()
{
    if (!faceCamera)
        return;
    if (!VexraEngine::Object::op_Implicit(targetCamera))
        targetCamera = VexraEngine::Camera::get_main();
    if (!VexraEngine::Object::op_Implicit(targetCamera))
        return;
    VexraEngine::Transform* own = get_transform();
    const Quaternionf q = targetCamera->get_transform()->get_rotation();
    const Vector3f p = own->get_position();
    // Using the camera's own up makes the object follow the camera's roll in modes 0 and 1.
    const Vector3f up = VexraEngine::Quaternion::op_Multiply(q, Vector3f(0.0f, 1.0f, 0.0f));
    switch (billboardMode)
    {
    case 0:
        own->LookAt(p + VexraEngine::Quaternion::op_Multiply(q, Vector3f(0.0f, 0.0f, 1.0f)), up);
        break;
    case 1:
    {
        own->LookAt(p + VexraEngine::Quaternion::op_Multiply(q, Vector3f(0.0f, -1.0f, 0.0f)), up);
        const Vector3f euler = own->get_eulerAngles();
        own->set_rotation(VexraEngine::Quaternion::Euler(90.0f, euler.y, euler.z));
        break;
    }
    case 2:
    {
        Vector3f flat = targetCamera->get_transform()->get_forward();
        // Dropping y keeps the object upright however far the camera tilts: a forward of (0.6,
        // -0.8, 0) becomes (0.6, 0, 0).
        flat.y = 0.0f;
        own->set_rotation(VexraEngine::Quaternion::LookRotation(flat, Vector3f(0.0f, 1.0f, 0.0f)));
        break;
    }
    default:
        break;
    }
}

void SceneCameraBehaviour01::SetTime(float t)
{
    FaceCamera();
    ApplyScrollers(t);
}

void SceneCameraBehaviour01::ApplyScrollers(float t)
{
    if (scrollers == nullptr)
        return;
    for (TextureScroller* record : *scrollers)
        if (record != nullptr)
            record->Apply(t);
}
}  // namespace Game
