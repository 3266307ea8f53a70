/*
 * Drives the route map from a text description and a seed, logs what the map shows, and later
 * swaps it for a grid filled with a test pattern. Start prepares the shared route, the default
 * picker and the saved layout before it creates the map prefab, because the panel reads all three
 * while building. Update waits for a set frame and runs MakeGrid once. The route, picker and saved
 * layout are shared state outside this object; OnDestroy resets the picker alone.
 */
#include "Game/UI/Screens/Misc/RouteMapRun.h"

#include <cmath>
#include <cstdlib>

#include "Game/Device/SecurePrefs.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIWidget.h"

namespace Game
{
namespace
{
// The run's walk: a 64-bit linear congruential pick, the same on every run of a seed.
uint64_t gRouteRunState = 1;

// Uses the high bits because the low bits of such a generator repeat in short cycles, and a count
// of 4 would take just the lowest two. From seed 1 the first shifted value is 908834774, so 4
// candidates give index 2, a step right to (1, 0). The count must be above 0.
int32_t RouteRunPick(const RouteGridPoint*, int32_t count, void*)
{
    gRouteRunState = gRouteRunState * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int32_t>((gRouteRunState >> 33) % static_cast<uint64_t>(count));
}

void RouteRunLog(cv::Str line) { VexraEngine::Debug::Log(cv::Concat({CV_LIT(u"RouteMapRun: "), line})); }
}  // namespace

void RouteMapRun::LoadRoute()
{
    DataRecordSet* route = DataRecordSet::get_Instance();
    route->ClearRoute();
    // Triples "id:stageId:marked" apart by spaces; a missing part reads 0.
    int32_t parts[3] = {0, 0, 0};
    int32_t part = 0;
    bool any = false;
    const int32_t length = cv::Str::IsNullOrEmpty(nodes) ? 0 : nodes.Length();
    // Runs one place past the end, where a made-up space closes the last triple. "1:12:1 3" adds
    // (1, 12, marked) and then (3, 0, unmarked).
    for (int32_t k = 0; k <= length; ++k)
    {
        const char16_t c = k < length ? nodes.Chars()[k] : u' ';
        if (c >= u'0' && c <= u'9')
        {
            // Digits stop counting once the value reaches nine digits, so it stays at or below
            // 999999999 and fits an int32_t.
            if (parts[part] < 100000000)
                parts[part] = parts[part] * 10 + static_cast<int32_t>(c - u'0');
            any = true;
        }
        else if (c == u':' && part < 2)
            ++part;
        else if (c == u' ' && any)
        {
            // Reached only after a digit, so repeated spaces add no nodes.
            route->AddRouteNode(parts[0], parts[1], parts[2] != 0);
            parts[0] = parts[1] = parts[2] = 0;
            part = 0;
            any = false;
        }
    }
    route->routeCurrentIndex = current;
    route->routeSpecialValue = special;
    route->routeTitle = title;
}

void RouteMapRun::Start()
{
    LoadRoute();
    gRouteRunState = static_cast<uint64_t>(seed);
    RouteLayout::SetDefaultPicker(&RouteRunPick, nullptr);
    // A layout left from an earlier run with the same node count would be loaded and the seeded
    // walk never made.
    SecurePrefs::SetString(CV_LIT(RouteLayout::kStoreKey), cv::EmptyString());
    GameSceneManager::GetInstance();  // the prefabs are made through the scene manager
    if (VexraEngine::Transform* made = UIManager::GetInstance()->CreateUnderRoot(UIManager::TextOf(kMapPrefab)))
        panel = made->GetComponent<RandomPickPanel>();
    if (!ScreenParts::IsLive(panel))
    {
        RouteRunLog(CV_LIT(u"no route map"));
        return;
    }
    // Reads the node count and kinds straight after creation, so it relies on the panel's Awake
    // having run by then.
    LogMap();
}

void RouteMapRun::LogMap()
{
    for (int32_t i = 0; i < panel->nodeCount; ++i)
    {
        VexraEngine::Transform* node = panel->NodeAt(i);
        const Vector3f at = node->get_localPosition();
        // The width alone is logged because StyleNodes gives the icon equal sides; a node without
        // an icon logs 0.
        auto* icon = ScreenParts::PartOf<NGUI::UIWidget>(ScreenParts::ChildAt(node, 1));
        RouteRunLog(cv::Format(CV_LIT(u"node {0} kind {1} size {2} at ({3}, {4})"), i, panel->nodeKinds->get_Item(i),
                               icon != nullptr ? icon->get_width() : 0, static_cast<int32_t>(std::lround(at.x)),
                               static_cast<int32_t>(std::lround(at.y))));
    }
    const Vector3f marker = panel->marker->get_localPosition();
    // The two counts differ when a stage has no map row or the route is longer than kMaxNodes.
    RouteRunLog(cv::Format(CV_LIT(u"{0} nodes of {1}, marker at ({2}, {3})"), panel->nodeCount,
                           DataRecordSet::get_Instance()->GetNodeCount(), static_cast<int32_t>(std::lround(marker.x)),
                           static_cast<int32_t>(std::lround(marker.y))));
}

void RouteMapRun::MakeGrid()
{
    // Set before the early return, so a missing cell array is logged once and not on each later
    // frame.
    gridMade = true;
    if (ScreenParts::IsLive(panel))
        panel->get_gameObject()->SetActive(false);
    cv::Array<int32_t>* kinds = GameSceneManager::GetInstance()->GetCellKinds();
    if (kinds == nullptr)
    {
        RouteRunLog(CV_LIT(u"no field cells"));
        return;
    }
    int32_t counts[10] = {};
    const int32_t size = GameSceneManager::kFieldSize;
    for (int32_t row = 0; row < size; ++row)
        for (int32_t column = 0; column < size; ++column)
        {
            const int32_t dr = row - 30, dc = column - 30;
            // A disc of radius 22 around (30, 30), edge excluded: (45, 46) gives 225 + 256 = 481,
            // below 484, and is ground, while (46, 46) gives 512 and is nothing. The next test
            // lays a cross three cells wide over it.
            int32_t kind = dr * dr + dc * dc < 22 * 22 ? GameSceneManager::kCellGround : GameSceneManager::kCellNothing;
            if (kind == GameSceneManager::kCellGround && (std::abs(dr) <= 1 || std::abs(dc) <= 1))
                kind = GameSceneManager::kCellFeature;
            kinds->Elements()[GameSceneManager::CellIndex(row, column)] = kind;
        }
    // These corner cells lie outside the disc and are set after the loop, which would otherwise
    // overwrite them.
    kinds->Elements()[GameSceneManager::CellIndex(0, 0)] = GameSceneManager::kCellBase;
    kinds->Elements()[GameSceneManager::CellIndex(59, 59)] = GameSceneManager::kCellFeature;
    kinds->Elements()[GameSceneManager::CellIndex(0, 1)] = GameSceneManager::kCellGround;
    for (const int32_t kind : *kinds)
        if (kind >= 0 && kind < 10)
            ++counts[kind];
    if (UIManager::GetInstance()->CreateUnderRoot(UIManager::TextOf(kGridPrefab)) == nullptr)
        RouteRunLog(CV_LIT(u"no grid map"));
    // The indices 1, 2 and 9 are written out, so they must keep matching the kinds named in the
    // text.
    RouteRunLog(cv::Format(CV_LIT(u"grid cells: ground {0}, features {1}, base {2}, other {3}"), counts[1], counts[2],
                           counts[9], size * size - counts[1] - counts[2] - counts[9]));
}

void RouteMapRun::Update()
{
    // Uses "at or after", since the frame count may already be past gridFrame at the first Update.
    if (!gridMade && VexraEngine::Time::get_frameCount() >= gridFrame)
        MakeGrid();
}

// Without this, later maps would go on drawing from the seeded sequence.
void RouteMapRun::OnDestroy() { RouteLayout::SetDefaultPicker(nullptr, nullptr); }
}  // namespace Game
