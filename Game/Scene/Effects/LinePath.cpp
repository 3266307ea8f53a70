/*
 * Copies the world positions of the object's children into a line renderer, which it looks up
 * again whenever the one it holds is gone; a run that finds none leaves the rebuild count as it
 * was.
 */
#include "Game/Scene/Effects/LinePath.h"

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void LinePath::Rebuild()
{
    if (line == nullptr || line->CvEqualsNull())
        line = GetComponent<VexraEngine::LineRenderer>();
    if (line == nullptr || line->CvEqualsNull())
    {
        line = nullptr;
        if (!missingLogged)
            GameLog::Error(cv::Format(CV_LIT(u"LinePath {0}: no line renderer to draw on"), get_name()));
        missingLogged = true;
        return;
    }
    VexraEngine::Transform* own = get_transform();
    const int32_t count = own->get_childCount();
    // The count is set first so that every index written below lies within the line; without
    // children the line ends up empty.
    line->set_positionCount(count);
    for (int32_t i = 0; i < count; ++i)
        line->SetPosition(i, own->GetChild(i)->get_position());
    ++rebuilds;
}
}  // namespace Game
