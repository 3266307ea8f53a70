/*
 * Draws a path's control point as a gizmo sphere and, when asked to refresh, has the path
 * component on the parent rebuild its line.
 */
#include "Game/Scene/Effects/PathPointMarker.h"

#include "Game/Scene/Effects/ScenePathLine.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
void PathPointMarker::OnDrawGizmos()
{
    if (!visible)
        return;
    VexraEngine::Gizmos::set_color(colour);
    VexraEngine::Gizmos::DrawSphere(get_transform()->get_position(), size);
    ++markerDraws;
}

void PathPointMarker::RefreshPath()
{
    VexraEngine::Transform* parent = get_transform()->get_parent();
    // A root object has no parent; CvEqualsNull also catches one already destroyed.
    if (parent == nullptr || parent->CvEqualsNull())
        return;
    if (ScenePathLine* path = parent->GetComponent<ScenePathLine>(); path != nullptr && !path->CvEqualsNull())
        path->Rebuild();
}
}  // namespace Game
