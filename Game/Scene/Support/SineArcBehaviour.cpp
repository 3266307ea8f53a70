/*
 * Samples a sine curve into points, hands them to a band builder on a child object, and separately
 * orders keyed records. LocalArcPoints is the single source of the curve: Build passes its result
 * on unchanged, while ArcPoints converts it to world space for the gizmos. Each call computes a
 * new array from the current fields, so later field changes show in the gizmos but not in a band
 * already built.
 */
#include "Game/Scene/Support/SineArcBehaviour.h"

#include <cmath>

namespace Game
{
cv::Array<Vector3f>* SineArcBehaviour::LocalArcPoints()
{
    // A negative count is treated as 0 and gives an empty array.
    const int32_t count = segmentCount > 0 ? segmentCount : 0;
    auto* points = cv::Array<Vector3f>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // A single point has no span: it stands at the first angle.
        const float fraction = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        // Dividing by count - 1 puts the last point exactly on the end angle: 5 points from 0 to
        // pi have fractions 0, 0.25, 0.5, 0.75 and 1, the middle one being (pi/2, 1, 0).
        const float angle = VexraEngine::Mathf::Lerp(startAngle, endAngle, fraction);
        points->Elements()[i] = Vector3f(angle, std::sin(angle), 0.0f);
    }
    return points;
}

cv::Array<Vector3f>* SineArcBehaviour::ArcPoints()
{
    cv::Array<Vector3f>* points = LocalArcPoints();
    VexraEngine::Transform* own = get_transform();
    // Overwriting in place is fine because LocalArcPoints made this array for this call alone.
    for (int32_t i = 0; i < points->Length(); ++i)
        points->Elements()[i] = own->TransformPoint(points->Elements()[i]);
    return points;
}

void SineArcBehaviour::Build()
{
    auto* child = cv::New<VexraEngine::GameObject>();
    child->Construct();
    child->get_transform()->SetParent(get_transform(), false);
    child->AddComponent<VexraEngine::MeshFilter>();
    child->AddComponent<VexraEngine::MeshRenderer>()->set_material(lineMaterial);
    band = child->AddComponent<MeshMaterialEffectB>();
    band->SetOption(true);
    band->SetColour(arcColour.r, arcColour.g, arcColour.b, arcColour.a);
    band->SetSize(kBandSize);
    // The band's child sits on this object, so it takes the points in this object's space (world
    // points would be carried through this transform twice).
    band->SetPoints(LocalArcPoints());
}

void SineArcBehaviour::DrawGizmos()
{
    VexraEngine::Gizmos::set_color(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    cv::Array<Vector3f>* points = ArcPoints();
    for (int32_t i = 0; i < points->Length(); ++i)
        VexraEngine::Gizmos::DrawSphere(points->Elements()[i], kGizmoRadius);
}

int32_t FloatKeyComparer::Compare(FloatKeyRecord* a, FloatKeyRecord* b)
{
    if (a == nullptr)
        return b == nullptr ? 0 : 1;
    if (b == nullptr)
        return -1;
    const bool nanA = std::isnan(a->key), nanB = std::isnan(b->key);
    // NaN fails both < and >, so without this branch it would equal every number and the order
    // would contradict itself: 1 = NaN and NaN = 2, yet 1 < 2.
    if (nanA || nanB)
        return nanA && nanB ? 0 : (nanA ? -1 : 1);
    return a->key < b->key ? -1 : (a->key > b->key ? 1 : 0);
}
}  // namespace Game
