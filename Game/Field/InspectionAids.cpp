/*
 * Runs the scene helpers from the engine's update, GUI and gizmo callbacks. The key driver scales
 * its turning by the frame time and acts only on the references that are set. The path gizmo works
 * in two steps: Lines samples the curve into a flat list of point pairs, and OnDrawGizmos reads
 * that list back two at a time, so both must keep to the same layout.
 */
#include "Game/Field/InspectionAids.h"

#include "Game/Scene/BezierPathBehaviour.h"

namespace Game
{
void DebugKeyInput::Update()
{
    const float dt = VexraEngine::Time::get_deltaTime();
    if (Turned)
    {
        VexraEngine::Transform* turned = Turned->get_transform();
        // Scaling by the frame time keeps the speed independent of the frame rate: a frame of 0.02
        // s turns 2 degrees.
        if (VexraEngine::Input::GetKey(kTurnLeftKey))
            turned->Rotate(Vector3f(0.0f, 1.0f, 0.0f), -kTurnRate * dt, VexraEngine::Space::Self);
        if (VexraEngine::Input::GetKey(kTurnRightKey))
            turned->Rotate(Vector3f(0.0f, 1.0f, 0.0f), kTurnRate * dt, VexraEngine::Space::Self);
    }
    // GetKeyDown is true only in the frame the key goes down, so holding it fires one copy.
    if (VexraEngine::Input::GetKeyDown(kSpawnKey) && SpawnPrefab && SpawnPoint)
    {
        VexraEngine::Object* copy =
            VexraEngine::Object::Instantiate(SpawnPrefab.Get(), SpawnPoint->get_position(), SpawnPoint->get_rotation());
        if (VexraEngine::Object::op_Implicit(copy))
            VexraEngine::Object::Destroy(copy, kSpawnLifetime);
    }
}

void DebugKeyInput::OnGUI()
{
    if (!OverlayTexture)
        return;
    const float width = static_cast<float>(OverlayTexture->get_width() / 2);
    const float height = static_cast<float>(OverlayTexture->get_height() / 2);
    VexraEngine::Graphics::DrawTexture(Rectf(0.0f, 0.0f, width, height), OverlayTexture.Get());
}

// The weights make the curve pass through its inner points: t = 0 gives p1 and t = 1 gives p2, so
// neighbouring segments meet.
Vector3f GizmoMarker::CatmullRom(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 + (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

cv::List<Vector3f>* GizmoMarker::Lines()
{
    auto* lines = cv::New<cv::List<Vector3f>>();
    cv::List<VexraEngine::Transform*>* nodes = NodeList();
    const int32_t count = nodes != nullptr ? nodes->get_Count() : 0;
    const auto node = [&](int32_t index) -> VexraEngine::Transform* {
        const int32_t wrapped = index < 0 ? count - 1 : (index >= count ? index - count : index);
        VexraEngine::Transform* transform = nodes->get_Item(wrapped);
        return VexraEngine::Object::op_Implicit(transform) ? transform : nullptr;
    };
    for (int32_t i = 0; i < count; ++i)
    {
        // An open path skips the segments that would need a wrapped neighbour: with five nodes
        // only i = 1 and i = 2 are drawn.
        if (!Loop && (i == 0 || i >= count - 2))
            continue;
        VexraEngine::Transform* t0 = node(i - 1);
        VexraEngine::Transform* t1 = node(i);
        VexraEngine::Transform* t2 = node(i + 1);
        VexraEngine::Transform* t3 = node(i + 2);
        if (t0 == nullptr || t1 == nullptr || t2 == nullptr || t3 == nullptr)
            continue;
        const Vector3f p0 = t0->get_position(), p1 = t1->get_position(), p2 = t2->get_position(), p3 = t3->get_position();
        // Starting at p1 stands for t = 0, so the steps run from 0.2 to 1 and add ten points a
        // segment.
        Vector3f previous = p1;
        for (int32_t step = 1; step <= kLinesPerSegment; ++step)
        {
            const Vector3f point = CatmullRom(p0, p1, p2, p3, static_cast<float>(step) / kLinesPerSegment);
            lines->Add(previous);
            lines->Add(point);
            previous = point;
        }
    }
    return lines;
}

void GizmoMarker::OnDrawGizmos()
{
    // The list is made anew for each draw, so moved nodes show at once.
    cv::List<Vector3f>* lines = Lines();
    GizmoRecorder::SetColor(ColorRGBAf(1, 1, 1, 1));
    for (int32_t i = 0; i + 1 < lines->get_Count(); i += 2)
        GizmoRecorder::DrawLine(lines->get_Item(i), lines->get_Item(i + 1));
}

void LookAtTarget::Update()
{
    if (Target)
        get_transform()->LookAt(Target, Vector3f(0.0f, 1.0f, 0.0f));
}

// A behaviour added to the header needs its own line here to be registered.
void RegisterInspectionAidClasses(cv::Image* image)
{
    cv::RegisterClass<DebugKeyInput>(image);
    cv::RegisterClass<GizmoMarker>(image);
    cv::RegisterClass<LookAtTarget>(image);
    cv::RegisterClass<TextNoteBehaviour>(image);
    cv::RegisterClass<EmptyBehaviour>(image);
}
}  // namespace Game
