/*
 * Draws this point's gizmo sphere and hands redrawing to the LinePath on its direct parent, which
 * rebuilds from its own side; with no live parent or path there, nothing happens.
 */
#include "Game/Flow/Field/LinePathPoint.h"

#include "Game/Scene/Effects/LinePath.h"

namespace Game
{
void LinePathPoint::OnDrawGizmos()
{
    if (!drawGizmo)
        return;
    VexraEngine::Gizmos::set_color(gizmoColor);
    VexraEngine::Gizmos::DrawSphere(get_transform()->get_position(), gizmoRadius);
    ++gizmoDraws;
}

void LinePathPoint::RefreshPath()
{
    VexraEngine::Transform* parent = get_transform()->get_parent();
    if (parent == nullptr || parent->CvEqualsNull())
        return;
    if (LinePath* path = parent->GetComponent<LinePath>(); path != nullptr && !path->CvEqualsNull())
        path->Rebuild();
}
}  // namespace Game
