/*
 * Builds a denser path in two passes over the gaps between points. After the early exits for short
 * input and an unusable spacing, CurveThrough makes one curve per axis; the first pass then counts
 * the samples each gap gets, and the second fills an array of exactly that size. Nothing is kept
 * between calls, and the input array is only read.
 */
#include "Game/Scene/Support/PathSmoother.h"

#include <cmath>

#include "Kits/Corvic/String.h"

namespace Game
{
namespace
{
// More samples than this between two neighbours (a spacing far too small for the path) are refused.
constexpr int32_t kMostSamplesPerStep = 1 << 20;

cv::Array<Vector3f>* CopyOfPoints(cv::Array<Vector3f>* points)
{
    const int32_t count = points->Length();
    auto* copy = cv::Array<Vector3f>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*copy)[i] = (*points)[i];
    return copy;
}

// Keys are timed by point index and not by distance, so gap j covers the times j to j + 1 whatever
// its length. Axis 0 is x, 1 is y and other values are z.
VexraEngine::AnimationCurve* CurveThrough(cv::Array<Vector3f>* points, int axis)
{
    const int32_t count = points->Length();
    auto* keys = cv::Array<VexraEngine::Keyframe>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f& p = (*points)[i];
        (*keys)[i] = VexraEngine::Keyframe(static_cast<float>(i), axis == 0 ? p.x : axis == 1 ? p.y : p.z);
    }
    return VexraEngine::AnimationCurve::Create(keys);
}
}  // namespace

cv::Array<Vector3f>* PathSmoother::SmoothPath(cv::Array<Vector3f>* points, float spacing)
{
    if (points == nullptr)
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: points"));
    const int32_t count = points->Length();
    if (count < 2)
        return CopyOfPoints(points);
    // The comparison is negated so that NaN, for which it is false, is refused too.
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
    {
        VexraEngine::Debug::LogError(cv::Str("PathSmoother: the spacing must be a positive number; the path is left as it is"));
        return CopyOfPoints(points);
    }
    VexraEngine::AnimationCurve* curveX = CurveThrough(points, 0);
    VexraEngine::AnimationCurve* curveY = CurveThrough(points, 1);
    VexraEngine::AnimationCurve* curveZ = CurveThrough(points, 2);
    for (int32_t i = 0; i < count; ++i)
    {
        curveX->SmoothTangents(i, 0.0f);
        curveY->SmoothTangents(i, 0.0f);
        curveZ->SmoothTangents(i, 0.0f);
    }
    // The samples between each pair of neighbours: h - 1 for h = distance / spacing truncated
    // (none for a distance below twice the spacing).
    auto* between = cv::Array<int32_t>::New(count);
    int32_t total = count;
    for (int32_t j = 0; j + 1 < count; ++j)
    {
        const double steps = std::trunc(static_cast<double>(VexraEngine::Vector3::Distance((*points)[j], (*points)[j + 1])) /
                                        static_cast<double>(spacing));
        // For distance 2.6 and spacing 0.5, 5.2 truncates to 5 steps and gives 4 samples. The
        // range is checked on the double before the cast, since casting a value that int32_t can't
        // hold is undefined; a NaN fails the check and gives 0.
        const int32_t inserted = steps >= 2.0 && steps <= static_cast<double>(kMostSamplesPerStep)
                                     ? static_cast<int32_t>(steps) - 1
                                     : 0;
        if (steps > static_cast<double>(kMostSamplesPerStep))
        {
            VexraEngine::Debug::LogError(cv::Str("PathSmoother: two neighbouring points lie too far apart for the spacing; no samples between them"));
        }
        (*between)[j] = inserted;
        total += inserted;
    }
    auto* path = cv::Array<Vector3f>::New(total);
    int32_t at = 0;
    for (int32_t j = 0; j < count; ++j)
    {
        (*path)[at++] = (*points)[j];
        if (j + 1 >= count)
            break;
        const int32_t h = (*between)[j] + 1;
        for (int32_t k = 1; k < h; ++k)
        {
            // With h = 5 and j = 2 the times are 2.2, 2.4, 2.6 and 2.8; k leaves out 0 and h
            // because those times are the input points, which are copied exactly.
            const float t = static_cast<float>(k) / static_cast<float>(h) + static_cast<float>(j);
            (*path)[at++] = Vector3f(curveX->Evaluate(t), curveY->Evaluate(t), curveZ->Evaluate(t));
        }
    }
    return path;
}
}  // namespace Game
