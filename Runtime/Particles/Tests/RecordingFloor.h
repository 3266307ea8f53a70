#pragma once
// A ray-cast service of the older emitters' tests: a floor at y = 0 facing up that records every
// ray it is asked and answers its hits with the game object it is given (or null).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Modules/IRaycast.h"

class RecordingFloor final : public IRaycast
{
public:
    GameObject* RaycastClosest(const Ray&, float, uint32_t) override { return nullptr; }
    bool RaycastNearestHit(const Ray& ray, float distance, uint32_t mask, Vector3f& point, Vector3f& normal,
                           GameObject*& hit) override
    {
        rays.push_back({ray.m_Origin, ray.m_Direction, distance, mask});
        const float dy = ray.m_Direction.y;
        if (dy >= 0.0f || ray.m_Origin.y < 0.0f)
            return false;
        const float t = -ray.m_Origin.y / dy;
        if (t > distance)
            return false;
        point = ray.m_Origin + ray.m_Direction * t;
        normal = Vector3f(0, 1, 0);
        hit = floor;
        ++hits;
        return true;
    }
    struct Cast
    {
        Vector3f origin, direction;
        float distance;
        uint32_t mask;
    };
    std::vector<Cast> rays;
    GameObject* floor = nullptr;
    int hits = 0;
};
