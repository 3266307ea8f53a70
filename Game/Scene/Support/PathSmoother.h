#pragma once
// Turns a coarse list of points into a denser, smooth path: one animation curve per coordinate
// through the points (key i at time i), the tangents of every key smoothed with weight 0, then
// between every two neighbours h - 1 samples of the curves, h = distance / spacing truncated.
// The input points are kept exactly; neighbours closer than twice the spacing get no samples.
// Fewer than two points come back unchanged (a copy). A spacing that is not a positive finite
// number is refused with a log line and the points come back unchanged as well; so is a pair of
// neighbours that would take more than about a million samples (a spacing far too small).
//
//     cv::Array<Vector3f>* path = Game::PathSmoother::SmoothPath(points, 0.5f);
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class PathSmoother final : public VexraEngine::MonoBehaviour
{
public:
    static cv::Array<Vector3f>* SmoothPath(cv::Array<Vector3f>* points, float spacing);

    CV_CLASS(PathSmoother, VexraEngine::MonoBehaviour, CV_METHODS(SmoothPath));
};
}  // namespace Game
