#pragma once
// Texture coordinates for the points of a cut face, projected flat onto two axes in the face.
//
//     Game::CapUvMapper mapper;                      // the defaults: a small patch of the texture
//     std::vector<Vector2f> uvs = mapper.Map(points, normal);
//
// Axis u = cross(n, up) (cross(n, forward) when that is zero), v = cross(u, n), both normalised.
// The projections are normalised to the face's bounds (squared first with `squareBounds`, then made
// symmetric about the origin with `centreOnOrigin`), tiled, offset, and squeezed into the patch
// from (0.26, 0.38) to (0.27, 0.39), so that a cut face shows the colour the texture keeps there.
// A bound of no width (every point on one line) scales that axis by 0: its coordinates sit at the
// patch's low edge. The same coordinates serve both halves of a cut.
//
// FlatCapMapper is the component a breakable object carries to choose the settings; without one
// the shatter uses the defaults.
#include <vector>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
struct CapUvMapper
{
    Vector2f uvOffset = Vector2f(0.0f, 0.0f);
    Vector2f uvTiling = Vector2f(1.0f, 1.0f);
    bool squareBounds = false;
    bool centreOnOrigin = true;

    // One coordinate per point, in point order.
    std::vector<Vector2f> Map(const std::vector<Vector3f>& points, const Vector3f& normal) const;
    // The two axes in the face for the normal (u, then v).
    static void Axes(const Vector3f& normal, Vector3f& u, Vector3f& v);
};

class FlatCapMapper final : public VexraEngine::MonoBehaviour
{
public:
    Vector2f uvOffset = Vector2f(0.0f, 0.0f);
    Vector2f uvTiling = Vector2f(1.0f, 1.0f);
    bool squareBounds = false;
    bool centreOnOrigin = true;

    CapUvMapper Settings() const { return CapUvMapper{uvOffset, uvTiling, squareBounds, centreOnOrigin}; }

    CV_CLASS(FlatCapMapper, VexraEngine::MonoBehaviour, CV_SERIALIZED(uvOffset, uvTiling, squareBounds, centreOnOrigin));
};
}  // namespace Game
