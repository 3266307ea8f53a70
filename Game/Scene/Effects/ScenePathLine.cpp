/*
 * Turns child markers into a smoothed line, in two stages joined by the positions array:
 * CollectPoints fills it, ApplyLine compares it with what was last drawn and redraws on a
 * difference. PushPointSettings works from the points array of the same collection.
 */
#include "Game/Scene/Effects/ScenePathLine.h"

#include "Game/Common/GameLog.h"
#include "Game/Scene/Effects/PathPointMarker.h"
#include "Game/Scene/Support/PathSmoother.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void ScenePathLine::Rebuild()
{
    CollectPoints();
    ApplyLine();
}

void ScenePathLine::CollectPoints()
{
    VexraEngine::Transform* own = get_transform();
    const int32_t children = own->get_childCount();
    int32_t found = 0;
    // Counts first because the arrays have a fixed length. The second pass must use the same test,
    // or the index would not match the size.
    for (int32_t i = 0; i < children; ++i)
        if (PathPointMarker* point = own->GetChild(i)->GetComponent<PathPointMarker>(); point != nullptr && !point->CvEqualsNull())
            ++found;
    points = cv::Array<PathPointMarker*>::New(found);
    positions = cv::Array<Vector3f>::New(found);
    int32_t index = 0;
    for (int32_t i = 0; i < children; ++i)
        if (PathPointMarker* point = own->GetChild(i)->GetComponent<PathPointMarker>(); point != nullptr && !point->CvEqualsNull())
        {
            (*points)[index] = point;
            (*positions)[index] = point->get_transform()->get_position();
            ++index;
        }
}

void ScenePathLine::ApplyLine()
{
    if (positions == nullptr)
        positions = cv::Array<Vector3f>::New(0);
    // A changed number of points starts from a fresh array at the origin, so any point elsewhere
    // counts as moved and the line is redrawn.
    if (lastPositions == nullptr || lastPositions->Length() != positions->Length())
        lastPositions = cv::Array<Vector3f>::New(positions->Length());
    bool moved = false;
    for (int32_t i = 0; i < positions->Length() && !moved; ++i)
        moved = !((*positions)[i] == (*lastPositions)[i]);
    if (!moved)
        return;
    if (line == nullptr || line->CvEqualsNull())
        line = GetComponent<VexraEngine::LineRenderer>();
    if (line == nullptr || line->CvEqualsNull())
    {
        line = nullptr;
        if (!missingLogged)
            GameLog::Error(cv::Format(CV_LIT(u"ScenePathLine {0}: no line renderer to draw on"), get_name()));
        missingLogged = true;
        return;
    }
    cv::Array<Vector3f>* smooth = PathSmoother::SmoothPath(positions, spacing);
    line->set_positionCount(smooth->Length());
    for (int32_t i = 0; i < smooth->Length(); ++i)
        line->SetPosition(i, (*smooth)[i]);
    line->SetWidth(width, width);
    // Recorded only after drawing. When no renderer was found, the move stays pending and the next
    // call tries again.
    for (int32_t i = 0; i < positions->Length(); ++i)
        (*lastPositions)[i] = (*positions)[i];
    ++rebuilds;
}

void ScenePathLine::PushPointSettings()
{
    if (points == nullptr || points->Length() == 0)
        CollectPoints();
    for (int32_t i = 0; i < points->Length(); ++i)
    {
        PathPointMarker* point = (*points)[i];
        point->visible = showPoints;
        point->size = pointSize;
        point->colour = pointColour;
    }
}

// A cubic curve from p0 at t = 0 to p3 at t = 1, with p1 and p2 as pulls. The weights sum to 1: at
// t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
Vector3f ScenePathLine::Bezier(float t, Vector3f p0, Vector3f p1, Vector3f p2, Vector3f p3)
{
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}
}  // namespace Game
