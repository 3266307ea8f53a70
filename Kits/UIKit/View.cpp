/*
 * Maintains a tree of views linked by plain pointers in both directions, and uses it for hit
 * testing and coordinate conversion. Each frame origin is relative to the superview, so positions
 * are summed up the parent chain when needed. Later subviews lie in front of earlier ones. Touch
 * conversion goes through the root's coordinates, and a window records its root controller
 * changes.
 */
#include "Kits/UIKit/View.h"

#include <algorithm>

namespace uikit
{
View::~View()
{
    // Unlinks both ways so no dangling pointers remain; the children are detached, not deleted.
    RemoveFromSuperview();
    for (View* child : m_Subviews)
        child->m_Superview = nullptr;
}

// Resizes about the centre: x 10 with width 100, set to 60, moves to x 30, keeping the centre at
// 60.
void View::SetBoundsSize(Size size)
{
    m_Frame.origin.x += (m_Frame.size.width - size.width) / 2;
    m_Frame.origin.y += (m_Frame.size.height - size.height) / 2;
    m_Frame.size = size;
}

void View::AddSubview(View* child)
{
    if (child == nullptr || child == this)
        return;
    // Detaching first prevents duplicates; adding an existing child again moves it to the front.
    child->RemoveFromSuperview();
    child->m_Superview = this;
    m_Subviews.push_back(child);
}

void View::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    std::vector<View*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void View::BringSubviewToFront(View* child)
{
    const auto at = std::find(m_Subviews.begin(), m_Subviews.end(), child);
    if (at == m_Subviews.end())
        return;
    m_Subviews.erase(at);
    m_Subviews.push_back(child);
}

Point View::OriginInRoot() const
{
    Point origin;
    // The root's own origin is left out, since it is the reference point.
    for (const View* view = this; view != nullptr && view->m_Superview != nullptr; view = view->m_Superview)
    {
        origin.x += view->m_Frame.origin.x;
        origin.y += view->m_Frame.origin.y;
    }
    return origin;
}

TouchResponder* View::FindTouchResponder()
{
    for (View* view = this; view != nullptr; view = view->m_Superview)
        if (view->m_Responder != nullptr)
            return view->m_Responder;
    return nullptr;
}

View* View::HitTest(Point rootPoint)
{
    if (m_Hidden)
        return nullptr;
    const Point origin = OriginInRoot();
    const float x = rootPoint.x - origin.x;
    const float y = rootPoint.y - origin.y;
    // Children are searched only after this check, so parts outside their parent get no hits. The
    // right and bottom edges are exclusive.
    if (x < 0 || y < 0 || x >= m_Frame.size.width || y >= m_Frame.size.height)
        return nullptr;
    // The front-most child first.
    for (auto child = m_Subviews.rbegin(); child != m_Subviews.rend(); ++child)
        if (View* hit = (*child)->HitTest(rootPoint))
            return hit;
    return this;
}

namespace
{
Point Translate(Point point, const View* from, const View* to)
{
    if (from == nullptr || to == nullptr || from == to)
        return point;
    const Point a = from->OriginInRoot();
    const Point b = to->OriginInRoot();
    return {point.x + a.x - b.x, point.y + a.y - b.y};
}
}  // namespace

Point Touch::LocationInView(const View* other) const
{
    return Translate(location, view, other);
}

Point Touch::PreviousLocationInView(const View* other) const
{
    return Translate(previousLocation, view, other);
}
}  // namespace uikit

namespace uikit
{
void Window::SetRootViewController(ViewController* controller)
{
    m_RootController = controller;
    // Appended on every call, even for an unchanged or null controller, with the size at that
    // moment.
    m_RootChanges.push_back({controller, GetBounds().size});
}
}  // namespace uikit
