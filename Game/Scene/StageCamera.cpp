#include "Game/Scene/StageCamera.h"

namespace Game
{
void CameraFollowOffset::SetTarget(VexraEngine::Transform* followed, float followSpeed)
{
    target = followed;
    speed = followSpeed;
}

void CameraFollowOffset::MoveTo(Vector3f to, float moveSpeed)
{
    target = nullptr;
    speed = moveSpeed;
    PlaceAt(to);
}

void CameraFollowOffset::PlaceAt(Vector3f at)
{
    point = at;
    ++placements;
    get_transform()->set_position(at);
}

void LightFlicker::SetLit(bool on)
{
    lit = on;
    if (VexraEngine::Light* light = GetComponent<VexraEngine::Light>())
        light->set_enabled(on);
}
}  // namespace Game
