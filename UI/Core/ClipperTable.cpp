// The clipper table and the clip-rectangle math.
#include <algorithm>

#include "UI/Core/ClipperTable.h"

namespace VexraEngine::UI
{
namespace
{
struct ClipperTableSlot
{
    ClipperTable* instance = nullptr;
};
}  // namespace

ClipperTable* ClipperTable::get_Instance()
{
    ClipperTableSlot& slot = cv::Statics<ClipperTableSlot>();
    // The table and its list are created together on first use, so the other methods use
    // m_Clippers without a null test.
    if (slot.instance == nullptr)
    {
        slot.instance = cv::New<ClipperTable>();
        slot.instance->m_Clippers = OrderedSetList<IRectClipper*>::Create();
    }
    return slot.instance;
}

void ClipperTable::Register(IRectClipper* clipper)
{
    if (clipper == nullptr)
        return;
    get_Instance()->m_Clippers->AddIfAbsent(clipper);
}

void ClipperTable::Unregister(IRectClipper* clipper)
{
    if (clipper == nullptr)
        return;
    get_Instance()->m_Clippers->Remove(clipper);
}

void ClipperTable::RunClipping()
{
    for (int32_t i = 0; i < m_Clippers->get_Count(); ++i)
        m_Clippers->get_Item(i)->ApplyClipping();
}

Rectf ClipRectMath::IntersectRects(Rectf a, Rectf b)
{
    // On one axis, spans 0 to 10 and 6 to 16 give left 6 and right 10, a width of 4.
    const float left = std::max(a.x, b.x);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y, b.y);
    const float top = std::min(a.y + a.height, b.y + b.height);
    // Rects that only touch pass this test and give a rect of zero width or height at the shared
    // edge; separate ones give the zero rect.
    if (right >= left && top >= bottom)
        return Rectf(left, bottom, right - left, top - bottom);
    return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

Rectf ClipRectMath::CombinedClipRect(cv::List<Rectf>* maskRects, bool& valid)
{
    // Cleared first so that both early returns report no clip area.
    valid = false;
    if (maskRects == nullptr || maskRects->get_Count() == 0)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Rectf r = (*maskRects)[0];
    // The first rect is intersected with itself too, which turns a single mask of negative size
    // into the zero rect.
    for (int32_t i = 0; i < maskRects->get_Count(); ++i)
        r = IntersectRects(r, (*maskRects)[i]);
    // Masks that merely touch end here, with valid still false.
    if (r.width <= 0.0f || r.height <= 0.0f)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    valid = true;
    const float x0 = r.x;
    const float y0 = r.y;
    const float x1 = r.x + r.width;
    const float y1 = r.y + r.height;
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace VexraEngine::UI
