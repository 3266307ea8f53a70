#pragma once
// The route map's node layout: a random walk on a square grid, one cell a node, scaled to fit a
// 600-unit square and centred on the origin, kept in the protected preferences (kStoreKey) so the
// map keeps its shape between visits.
//
// The walk steps to a free cell at distance 1 (up, down, right, left, in that order, one picked
// at random); when all four are taken it widens to distance 2, 3, ... up to the node count, so a
// walk that boxes itself in still places every node (a path of n cells cannot fill all four cells
// at distance n + 1). Cells odd in y are moved 0.3 right, cells odd in x 0.3 up.
//
// A stored layout is read back only when it parses, holds exactly one finite position per node
// and is no longer than kMaxStoredUnitsPerNode units a node; anything else is logged and the
// caller makes a new one.
//
//     std::vector<Game::RoutePosition> placed;
//     if (!Game::RouteLayout::Load(count, placed))
//         placed = Game::RouteLayout::Generate(count);   // also stores it
#include <cstdint>
#include <vector>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
struct RouteGridPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

struct RoutePosition
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One stored node position as the JSON text holds it.
class RouteStoredPoint final : public System::Object
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    CV_CLASS(RouteStoredPoint, System::Object, CV_SERIALIZED(x, y, z));
};

class RouteLayout final
{
public:
    static constexpr const char16_t kStoreKey[] = u"route_map_layout";
    static constexpr int32_t kMapSize = 600;
    static constexpr float kOddShift = 0.3f;
    static constexpr int64_t kMaxStoredUnitsPerNode = 160;

    // Picks one of count (> 0) candidates; returns an index in [0, count).
    using Picker = int32_t (*)(const RouteGridPoint* candidates, int32_t count, void* context);

    // The picker a walk without one uses (null: Random.Range); a scripted run or a test sets it to
    // replay a given walk through the callers that pass none (the route map panel).
    static void SetDefaultPicker(Picker pick, void* context);
    // The walk of count cells from (0, 0) (empty for count <= 0); picks with the default picker
    // when pick is null.
    static std::vector<RouteGridPoint> Walk(int32_t count, Picker pick = nullptr, void* context = nullptr);
    // The placed, scaled and centred positions of a walk's cells.
    static std::vector<RoutePosition> Place(const std::vector<RouteGridPoint>& path);
    // A new layout of count nodes, stored under kStoreKey.
    static std::vector<RoutePosition> Generate(int32_t count, Picker pick = nullptr, void* context = nullptr);
    // The stored layout when it is sound for count nodes (see above).
    static bool Load(int32_t count, std::vector<RoutePosition>& positions);
    // The same check over a given text (empty: false without a log line).
    static bool Parse(cv::Str text, int32_t count, std::vector<RoutePosition>& positions);
    static void Store(const std::vector<RoutePosition>& positions);
};
}  // namespace Game
