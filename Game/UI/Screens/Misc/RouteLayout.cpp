/*
 * Builds node positions for a route in two stages, a walk over free grid cells and a scaling of
 * those cells to map units, and saves or reads back the result as JSON. Generate chains the walk,
 * the placing and the storing, while Load passes the saved text through Parse, which accepts a
 * layout whole or not at all. The default picker and its context are shared by all walks that are
 * given no picker of their own. One key holds one layout, so storing replaces the previous one.
 */
#include "Game/UI/Screens/Misc/RouteLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Device/SecurePrefs.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// Packs both coordinates into one set key. Going through uint32_t stops a negative y from
// sign-extending over the x half; otherwise (1, -1) and (-1, -1) would share a key.
uint64_t RouteCellKey(int32_t x, int32_t y)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

int32_t RouteRandomPick(const RouteGridPoint*, int32_t count, void*)
{
    return VexraEngine::Random::Range(0, count);
}

RouteLayout::Picker gRouteDefaultPick = nullptr;
void* gRouteDefaultContext = nullptr;
}  // namespace

// The context is kept as a bare pointer, so it must stay valid until another picker is set.
void RouteLayout::SetDefaultPicker(Picker pick, void* context)
{
    gRouteDefaultPick = pick;
    gRouteDefaultContext = context;
}

std::vector<RouteGridPoint> RouteLayout::Walk(int32_t count, Picker pick, void* context)
{
    std::vector<RouteGridPoint> path;
    if (count <= 0)
        return path;
    // Picker and context are replaced as a pair: a context passed without a picker is ignored.
    if (pick == nullptr)
    {
        pick = gRouteDefaultPick != nullptr ? gRouteDefaultPick : &RouteRandomPick;
        context = gRouteDefaultPick != nullptr ? gRouteDefaultContext : nullptr;
    }
    path.reserve(static_cast<size_t>(count));
    std::unordered_set<uint64_t> taken;
    taken.reserve(static_cast<size_t>(count) * 2);
    RouteGridPoint current;
    path.push_back(current);
    taken.insert(RouteCellKey(0, 0));
    RouteGridPoint candidates[4];
    for (int32_t step = 1; step < count; ++step)
    {
        int32_t found = 0;
        // A path of `step` cells cannot take all four cells at distance step + 1.
        for (int32_t distance = 1; found == 0 && distance <= step + 1; ++distance)
        {
            const RouteGridPoint around[4] = {{current.x, current.y + distance},
                                              {current.x, current.y - distance},
                                              {current.x + distance, current.y},
                                              {current.x - distance, current.y}};
            // Free cells are packed to the front, so an index is not a fixed direction. After a
            // first step up to (0, 1), the cell below is taken and index 1 means right, not down.
            for (const RouteGridPoint& cell : around)
                if (taken.count(RouteCellKey(cell.x, cell.y)) == 0)
                    candidates[found++] = cell;
        }
        VEXRA_ASSERT(found > 0);
        int32_t index = pick(candidates, found, context);
        // A picker that answers out of range falls back to the first free cell instead of reading
        // past the candidates.
        if (index < 0 || index >= found)
            index = 0;
        current = candidates[index];
        path.push_back(current);
        taken.insert(RouteCellKey(current.x, current.y));
    }
    return path;
}

// Worked example: cells (0, 0), (0, 1), (1, 1) give span 1, scale 600 / 3 = 200 and centre (100,
// 100). They land at (-100, -100), (-40, 100) and (160, 160), the last two including the odd-cell
// shifts.
std::vector<RoutePosition> RouteLayout::Place(const std::vector<RouteGridPoint>& path)
{
    std::vector<RoutePosition> positions;
    if (path.empty())
        return positions;
    positions.reserve(path.size());
    int32_t minX = path[0].x, maxX = path[0].x, minY = path[0].y, maxY = path[0].y;
    for (const RouteGridPoint& cell : path)
    {
        RoutePosition position{static_cast<float>(cell.x), static_cast<float>(cell.y), 0.0f};
        // Compared with 0 rather than 1 because the remainder of a negative odd number is -1.
        if (cell.y % 2 != 0)
            position.x += kOddShift;
        if (cell.x % 2 != 0)
            position.y += kOddShift;
        positions.push_back(position);
        minX = std::min(minX, cell.x);
        maxX = std::max(maxX, cell.x);
        minY = std::min(minY, cell.y);
        maxY = std::max(maxY, cell.y);
    }
    // The height is at least 0, so the divisor below is at least 2. A single cell gives span 0,
    // scale 300 and the position (0, 0).
    const int64_t span = std::max<int64_t>(static_cast<int64_t>(maxX) - minX - 1, static_cast<int64_t>(maxY) - minY);
    // The division is done in whole numbers before the cast: a span of 5 gives 600 / 7 = 85.
    const float scale = static_cast<float>(kMapSize / (span + 2));
    const float centreX = static_cast<float>(static_cast<int64_t>(minX) + maxX) * 0.5f * scale;
    const float centreY = static_cast<float>(static_cast<int64_t>(minY) + maxY) * 0.5f * scale;
    for (RoutePosition& position : positions)
    {
        position.x = position.x * scale - centreX;
        position.y = position.y * scale - centreY;
        position.z = position.z * scale;
    }
    return positions;
}

std::vector<RoutePosition> RouteLayout::Generate(int32_t count, Picker pick, void* context)
{
    std::vector<RoutePosition> positions = Place(Walk(count, pick, context));
    Store(positions);
    return positions;
}

bool RouteLayout::Parse(cv::Str text, int32_t count, std::vector<RoutePosition>& positions)
{
    positions.clear();
    if (cv::Str::IsNullOrEmpty(text))
        return false;
    // The extra node's worth leaves room for the brackets of an empty list; 3 nodes allow 640
    // units. Checking the length first keeps an oversized text away from the parser.
    const int64_t limit = (static_cast<int64_t>(std::max(count, 0)) + 1) * kMaxStoredUnitsPerNode;
    if (text.Length() > limit)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored route layout is too long ({0} characters for {1} nodes) and is replaced"),
                                  text.Length(), count));
        return false;
    }
    cv::List<RouteStoredPoint*>* stored = nullptr;
    try
    {
        stored = JsonUtil::Deserialize<cv::List<RouteStoredPoint*>>(text);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored route layout does not parse and is replaced: {0}"), e->get_Message()));
        return false;
    }
    // A negative count also ends here, since no list has that size, so the reserve below gets a
    // count of 0 or more.
    if (stored == nullptr || stored->get_Count() != count)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored route layout holds {0} positions for {1} nodes and is replaced"),
                                  stored == nullptr ? 0 : stored->get_Count(), count));
        return false;
    }
    positions.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        RouteStoredPoint* point = stored->get_Item(i);
        if (point == nullptr || !std::isfinite(point->x) || !std::isfinite(point->y) || !std::isfinite(point->z))
        {
            GameLog::Error(cv::Format(CV_LIT(u"The stored route layout's position {0} is not a finite point; the layout is replaced"), i));
            // Drops the points already copied, so a caller never sees part of a refused layout.
            positions.clear();
            return false;
        }
        positions.push_back({point->x, point->y, point->z});
    }
    return true;
}

bool RouteLayout::Load(int32_t count, std::vector<RoutePosition>& positions)
{
    return Parse(SecurePrefs::GetString(CV_LIT(kStoreKey), cv::Str()), count, positions);
}

// Writes the same element type that Parse reads, so a change to the fields of RouteStoredPoint
// affects both directions.
void RouteLayout::Store(const std::vector<RoutePosition>& positions)
{
    auto* list = cv::New<cv::List<RouteStoredPoint*>>();
    for (const RoutePosition& position : positions)
    {
        auto* point = cv::New<RouteStoredPoint>();
        point->x = position.x;
        point->y = position.y;
        point->z = position.z;
        list->Add(point);
    }
    SecurePrefs::SetString(CV_LIT(kStoreKey), JsonUtil::Serialize(list));
}
}  // namespace Game
