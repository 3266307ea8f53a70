// The scene manager's layout, colour and child operations: pure arithmetic on their arguments or
// one pass over a transform's children.
#include "Game/Flow/Scene/GameSceneManager.h"

#include <algorithm>

#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
namespace
{
// Returns a reference to the manager's own field, so callers copy the channels and change the
// copy. Types outside 2 to 5, negative ones included, share colorOther.
const ColorRGBAf& ColorOfType(const GameSceneManager& manager, int32_t type)
{
    switch (type)
    {
        case 2: return manager.colorType2;
        case 3: return manager.colorType3;
        case 4: return manager.colorType4;
        case 5: return manager.colorType5;
        default: return manager.colorOther;
    }
}

// Raises the managed null reference error before a null parent is used. The child operations pass
// their parent through here first, which is why ChildObject does not test it again.
VexraEngine::Transform* Checked(VexraEngine::Transform* parent)
{
    if (parent == nullptr)
        cv::Throw(cv::NewException(System::NullReferenceException::StaticClass(),
                                   "Object reference not set to an instance of an object."));
    return parent;
}

VexraEngine::GameObject* ChildObject(VexraEngine::Transform* parent, int32_t index)
{
    return parent->GetChild(index)->get_gameObject();
}

// Centres a grid on the origin, filling rows from the top down. With 5 items in 3 columns at
// spacing 10, index 4 is second in a last row of two: unclamped, that row is centred by its own
// length and x is 5; clamped, it keeps the full row's left edge and x is 0. Both give y -5.
Vector3f GridOffset(int32_t count, int32_t columns, int32_t index, float spacingX, float spacingY, bool clamped)
{
    // A column count of 0 or less becomes a single column, which also keeps the divisions below
    // from dividing by zero.
    const int32_t c = std::max(columns, 1);
    const int32_t full = (count / c) * c;
    const int32_t rowLength = index < full ? c : count - full;
    const int32_t shown = std::min(c, clamped ? count : rowLength);
    const float x = static_cast<float>(index % c) * spacingX - static_cast<float>(shown - 1) * spacingX * 0.5f;
    const float y = static_cast<float>((count - 1) / c) * spacingY * 0.5f - static_cast<float>(index / c) * spacingY;
    return Vector3f(x, y, 0.0f);
}

// Every child active itself, in index order, with its place among them.
template <class Place>
void PlaceActiveChildren(VexraEngine::Transform* parent, Place place)
{
    // The active children are counted first because a centred place depends on the total. The test
    // is the child's own flag, so a layout also works while the parent is hidden.
    const int32_t children = Checked(parent)->get_childCount();
    int32_t active = 0;
    for (int32_t i = 0; i < children; ++i)
        if (ChildObject(parent, i)->get_activeSelf())
            ++active;
    int32_t k = 0;
    for (int32_t i = 0; i < children; ++i)
    {
        VexraEngine::Transform* child = parent->GetChild(i);
        // The place number advances only for active children, so inactive ones leave no gap and
        // keep their position. The whole local position is replaced, z included.
        if (child->get_gameObject()->get_activeSelf())
            child->set_localPosition(place(active, k++));
    }
}
}  // namespace

// The stored alpha is ignored: the result has 0.3 whatever the field holds.
ColorRGBAf GameSceneManager::GetTypeColor(int32_t type) const
{
    const ColorRGBAf& c = ColorOfType(*this, type);
    return ColorRGBAf(c.r, c.g, c.b, 0.3f);
}

// Types 2, 3 and 5 take a fixed green in place of the stored one; type 4 and the rest keep theirs.
ColorRGBAf GameSceneManager::GetTypeTint(int32_t type) const
{
    const ColorRGBAf& c = ColorOfType(*this, type);
    float green = c.g;
    if (type == 2)
        green = 0.7f;
    else if (type == 3)
        green = 0.2f;
    else if (type == 5)
        green = 0.4f;
    return ColorRGBAf(c.r, green, c.b, 0.15f);
}

// Counts calendar days, not spans of 24 hours, because the time of day is dropped first: from
// 23:59 in b to 00:01 the next day in a is 1. The result is negative when a is the earlier date.
int32_t GameSceneManager::DaysBetween(System::DateTime a, System::DateTime b)
{
    constexpr int64_t kTicksPerDay = 864000000000LL;
    return static_cast<int32_t>((a.get_Date().get_Ticks() - b.get_Date().get_Ticks()) / kTicksPerDay);
}

// Three items at spacing 10 land at -10, 0 and 10; four land at -15, -5, 5 and 15.
Vector3f GameSceneManager::CenteredRowOffset(int32_t count, int32_t index, float spacing)
{
    return Vector3f(static_cast<float>(index) * spacing + static_cast<float>(count - 1) * spacing * -0.5f, 0, 0);
}

// Runs downward from the top in whole numbers, so an odd total length is halved toward zero: two
// items at spacing 5 land at 2 and -3.
Vector3f GameSceneManager::CenteredColumnOffset(int32_t count, int32_t index, int32_t spacing)
{
    return Vector3f(0, static_cast<float>((count - 1) * spacing / 2 - index * spacing), 0);
}

Vector3f GameSceneManager::RowOffset(int32_t index, int32_t start, float spacing)
{
    return Vector3f(static_cast<float>(index) * spacing + static_cast<float>(start), 0, 0);
}

// A positive start pushes the column down, not up: index 2 at spacing 10 with start 5 gives -25.
Vector3f GameSceneManager::ColumnOffset(int32_t index, int32_t spacing, int32_t start)
{
    return Vector3f(0, static_cast<float>(-(spacing * index + start)), 0);
}

Vector3f GameSceneManager::CenteredDepthOffset(int32_t count, int32_t index, float spacing)
{
    return Vector3f(0, 0, static_cast<float>(index) * spacing + static_cast<float>(count - 1) * spacing * -0.5f);
}

Vector3f GameSceneManager::GridItemOffset(int32_t count, int32_t columns, int32_t index, float spacingX,
                                          float spacingY)
{
    return GridOffset(count, columns, index, spacingX, spacingY, false);
}

Vector3f GameSceneManager::GridItemOffsetClamped(int32_t count, int32_t columns, int32_t index, float spacingX,
                                                 float spacingY)
{
    return GridOffset(count, columns, index, spacingX, spacingY, true);
}

// Also true for a parent with no children, and for one that is itself hidden, since the count goes
// by the state in the hierarchy.
bool GameSceneManager::AreAllChildrenInactive(VexraEngine::Transform* parent)
{
    return CountActiveChildren(parent) == 0;
}

// A child switched on under a hidden parent is not counted here, unlike in PlaceActiveChildren,
// which reads the child's own flag.
int32_t GameSceneManager::CountActiveChildren(VexraEngine::Transform* parent)
{
    const int32_t children = Checked(parent)->get_childCount();
    int32_t active = 0;
    for (int32_t i = 0; i < children; ++i)
        if (ChildObject(parent, i)->get_activeInHierarchy())
            ++active;
    return active;
}

// Goes by the child's own flag, so under a hidden parent it can return null although
// AreAllChildrenInactive is true.
VexraEngine::Transform* GameSceneManager::FindFirstInactiveChild(VexraEngine::Transform* parent)
{
    const int32_t children = Checked(parent)->get_childCount();
    for (int32_t i = 0; i < children; ++i)
        if (!ChildObject(parent, i)->get_activeSelf())
            return parent->GetChild(i);
    return nullptr;
}

void GameSceneManager::SetChildrenActive(VexraEngine::Transform* parent, bool active)
{
    const int32_t children = Checked(parent)->get_childCount();
    for (int32_t i = 0; i < children; ++i)
        ChildObject(parent, i)->SetActive(active);
}

// The offset shifts the line across its direction: y for a row, x for a column.
void GameSceneManager::LayoutActiveChildrenCentered(VexraEngine::Transform* parent, bool horizontal, int32_t spacing,
                                                    int32_t offset)
{
    PlaceActiveChildren(parent, [&](int32_t count, int32_t k) {
        return horizontal ? CenteredRowOffset(count, k, static_cast<float>(spacing)) +
                                Vector3f(0, static_cast<float>(offset), 0)
                          : CenteredColumnOffset(count, k, spacing) + Vector3f(static_cast<float>(offset), 0, 0);
    });
}

// The first active child sits at 0 along the line and the others follow to the right or downward
// for a positive spacing, so the number of children does not move it.
void GameSceneManager::LayoutActiveChildren(VexraEngine::Transform* parent, bool horizontal, int32_t spacing,
                                            int32_t offset)
{
    PlaceActiveChildren(parent, [&](int32_t, int32_t k) {
        return horizontal ? RowOffset(k, 0, static_cast<float>(spacing)) + Vector3f(0, static_cast<float>(offset), 0)
                          : ColumnOffset(k, spacing, 0) + Vector3f(static_cast<float>(offset), 0, 0);
    });
}
}  // namespace Game
