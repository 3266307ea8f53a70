#pragma once
// A box-shaped view (|x| and |y| up to 10, z from -0.5 down to -100, looking down -z) and a
// deterministic set of scene nodes and boxes around it, for the culling tests and jobs.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererCulling.h"

namespace CullingTestScene
{
class StubRenderer : public BaseRenderer
{
public:
    StubRenderer() : BaseRenderer(kRendererIntermediate) {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    int32_t GetSubMeshIndex(int32_t index) const override { return index; }
};

inline CullingParameters BoxView()
{
    CullingParameters params;
    params.cullingPlanes[kCullingPlaneLeft] = Plane(Vector3f(1, 0, 0), 10);
    params.cullingPlanes[kCullingPlaneRight] = Plane(Vector3f(-1, 0, 0), 10);
    params.cullingPlanes[kCullingPlaneBottom] = Plane(Vector3f(0, 1, 0), 10);
    params.cullingPlanes[kCullingPlaneTop] = Plane(Vector3f(0, -1, 0), 10);
    params.cullingPlanes[kCullingPlaneNear] = Plane(Vector3f(0, 0, -1), -0.5f);
    params.cullingPlanes[kCullingPlaneFar] = Plane(Vector3f(0, 0, 1), 100);
    params.cullingPlaneCount = 6;
    return params;
}

// count entries on a pseudo-random walk through and around the view, with varied layers and
// shadow modes (every 7th shadows only) and every 11th entry removed.
struct Scene
{
    explicit Scene(uint32_t count)
    {
        StubRenderer* renderer = &stub;
        uint32_t state = 12345u;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        };
        for (uint32_t i = 0; i < count; ++i)
        {
            SceneNode node;
            node.renderer = renderer;
            node.layer = static_cast<int32_t>(i % 5);
            if (i % 7 == 3)
                node.flags |= SceneNodeFlags::kShadowCastingMask;
            if (i % 11 == 5)
                node.flags |= SceneNodeFlags::kRemoved;
            nodes.push_back(node);
            bounds.push_back(AABB(Vector3f(next() * 40 - 20, next() * 40 - 20, -next() * 130 + 10),
                                  Vector3f(0.5f, 0.5f, 0.5f)));
        }
    }
    RendererCullingSource Source() const
    {
        return RendererCullingSource{bounds.data(), nodes.data(), static_cast<uint32_t>(nodes.size())};
    }

    StubRenderer stub;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
};

// The plain sequential filter of a whole source.
inline std::vector<int32_t> SequentialCull(const CullingParameters& params, const RendererCullingSource& source)
{
    std::vector<int32_t> indices(source.count);
    IndexList list{indices.data(), 0};
    FilterRangeByVisibility(params, source.nodes, 0, static_cast<int32_t>(source.count), list);
    FilterListByPlanes(params, source.bounds, list);
    FilterListByLayerDistance(params, source.nodes, source.bounds, list);
    indices.resize(static_cast<size_t>(list.size));
    return indices;
}
}  // namespace CullingTestScene
