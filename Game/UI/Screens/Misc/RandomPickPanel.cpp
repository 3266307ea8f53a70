/*
 * Turns the player's route into a list of node kinds, makes or reuses one child object per listed
 * node, places them from a saved or fresh layout, and then styles them. Awake runs this chain
 * once. The steps share nodeKinds and nodeCount, so the kinds must be built before objects are
 * added, and objects must exist before they are placed or styled. UpdateMarker reads the placed
 * nodes back, so it needs Build to have run first; it can then be repeated as the player advances
 * without touching the layout.
 */
#include "Game/UI/Screens/Misc/RandomPickPanel.h"

#include <cstdlib>
#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Data/IdKind.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartOf;

const ColorRGBAf kRouteGreen(0.0f, 1.0f, 0.0f, 1.0f);
const ColorRGBAf kRouteRed(1.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kRouteWhite(1.0f, 1.0f, 1.0f, 1.0f);
}  // namespace

void RandomPickPanel::Awake()
{
    VexraEngine::Transform* root = get_transform();
    titleLabel = PartOf<NGUI::UILabel>(UIManager::FindNamed(root, kTitleName));
    marker = UIManager::FindNamed(root, kMarkerName);
    nodeContainer = ChildAt(root, 0);
    Build();
}

void RandomPickPanel::Build()
{
    BuildNodeKinds();
    if (!IsLive(nodeContainer))
    {
        GameLog::Error(CV_LIT(u"The route map has no node container; its nodes are not shown"));
        return;
    }
    // The container may hold more children than the route needs, so all are hidden first and
    // PlaceNodes shows just the ones it positions.
    for (int32_t i = 0; i < nodeContainer->get_childCount(); ++i)
        nodeContainer->GetChild(i)->get_gameObject()->SetActive(false);
    for (int32_t j = nodeContainer->get_childCount(); j < nodeCount; ++j)
    {
        if (!IsLive(nodePrefab))
        {
            GameLog::Error(CV_LIT(u"The route map has no node prefab; nodes past its children are not shown"));
            // Cutting nodeCount to the children that exist keeps the later steps within them. With
            // 5 kinds, 3 children and no prefab, the map has 3 nodes and nodeKinds keeps its 5
            // entries.
            nodeCount = j;
            break;
        }
        NGUI::NGUITools::AddChild(nodeContainer->get_gameObject(), nodePrefab);
    }
    // A saved layout made for another node count is refused, so a route of a new length gets a new
    // layout, which replaces the saved one.
    if (!LoadLayout())
        GenerateLayout();
    StyleNodes();
}

int32_t RandomPickPanel::KindOfMapKey(cv::Str key)
{
    if (cv::Str::IsNullOrEmpty(key))
        return 0;
    const std::u16string_view text(key.Chars(), static_cast<size_t>(key.Length()));
    const std::u16string_view keys[] = {kBossKey, kSpecialKey, kExtraKey, kFieldKey};
    // The order of the keys decides when a map key holds several: one with both "extra" and "boss"
    // stops at k = 0 and gives 4. The match is case-sensitive and may fall anywhere in the text.
    for (int32_t k = 0; k < 4; ++k)
        if (text.find(keys[k]) != std::u16string_view::npos)
            return 4 - k;
    return 0;
}

void RandomPickPanel::BuildNodeKinds()
{
    DataRecordSet* route = DataRecordSet::get_Instance();
    StageMapTable* maps = MasterDataRegistry::get_Instance()->get_StageMapTable();
    nodeKinds = cv::New<cv::List<int32_t>>();
    const int32_t length = route->GetNodeCount();
    int32_t kind = 1;
    for (int32_t i = 0; i < length; ++i)
    {
        bool marked = false;
        switch (IdKind::Classify(route->GetNodeId(i)))
        {
        case IdKind::kRest:
            kind = 1;
            break;
        case IdKind::kSpecial:
            kind = route->GetSpecialValue() + kSpecialKindBase;
            break;
        case IdKind::kStage:
        {
            StageMapRecord* row = maps->Get(route->GetNodeStageId(i));
            // This continues the for loop, not the switch, so no kind is added and later nodes
            // move up one place in nodeKinds.
            if (row == nullptr)
                continue;
            // A row with an id below 1 still adds its node, with the carried kind.
            if (row->id >= 1)
                if (const int32_t keyed = KindOfMapKey(row->mapKey); keyed != 0)
                    kind = keyed;
            marked = route->IsNodeMarked(i);
            break;
        }
        default:
            break;
        }
        // Tested just before adding, so a route of exactly kMaxNodes nodes logs nothing.
        if (nodeKinds->get_Count() == kMaxNodes)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The route has {0} nodes; the route map shows its first {1}"), length,
                                      kMaxNodes));
            break;
        }
        // The sign is put on the added value only, leaving the carried kind unmarked. A marked
        // boss stage adds -4, and a following stage without a key adds 4.
        nodeKinds->Add(marked ? -std::abs(kind) : kind);
    }
    nodeCount = nodeKinds->get_Count();
}

VexraEngine::Transform* RandomPickPanel::NodeAt(int32_t i) const { return ChildAt(nodeContainer, i); }

void RandomPickPanel::PlaceNodes(const std::vector<RoutePosition>& positions)
{
    // Stops at the shorter of the two counts. Positions are local to the container.
    for (int32_t i = 0; i < nodeCount && i < static_cast<int32_t>(positions.size()); ++i)
        if (VexraEngine::Transform* node = NodeAt(i))
        {
            const RoutePosition& at = positions[static_cast<size_t>(i)];
            node->set_localPosition(Vector3f(at.x, at.y, at.z));
            node->get_gameObject()->SetActive(true);
        }
}

bool RandomPickPanel::LoadLayout()
{
    std::vector<RoutePosition> positions;
    if (!RouteLayout::Load(nodeCount, positions))
        return false;
    PlaceNodes(positions);
    return true;
}

void RandomPickPanel::GenerateLayout() { PlaceNodes(RouteLayout::Generate(nodeCount)); }

int32_t RandomPickPanel::IconSize(int32_t kind)
{
    // Widened before taking the absolute value, since the lowest int32_t has no positive
    // counterpart. Kinds 1 to 4 give sizes 45, 60, 75 and 90; -4 also gives 90, and 103 gives 40.
    const int64_t magnitude = std::abs(static_cast<int64_t>(kind));
    if (magnitude >= kSpecialKindBase)
        return kSpecialIconSize;
    return kBaseIconSize + kIconStep * static_cast<int32_t>(magnitude);
}

void RandomPickPanel::StyleNodes()
{
    for (int32_t i = 0; i < nodeCount; ++i)
    {
        VexraEngine::Transform* node = NodeAt(i);
        if (node == nullptr)
            continue;
        const int32_t kind = nodeKinds->get_Item(i);
        // Special wins over marked: a marked stage that carried kind 103 holds -103 and gets the
        // green badge.
        const bool special = std::abs(static_cast<int64_t>(kind)) >= kSpecialKindBase;
        VexraEngine::Transform* badge = ChildAt(node, 2);
        ScreenParts::SetShown(badge, special || kind < 0);
        if (auto* badgeSprite = PartOf<NGUI::UISprite>(badge); badgeSprite != nullptr && (special || kind < 0))
        {
            badgeSprite->set_color(special ? kRouteGreen : kRouteRed);
            badgeSprite->set_spriteName(special ? CV_LIT(kSpecialBadge) : CV_LIT(kMarkedBadge));
        }
        if (auto* icon = PartOf<NGUI::UIWidget>(ChildAt(node, 1)))
            icon->SetDimensions(IconSize(kind), IconSize(kind));
    }
}

void RandomPickPanel::UpdateMarker()
{
    DataRecordSet* route = DataRecordSet::get_Instance();
    if (IsLive(titleLabel))
        titleLabel->set_text(route->GetTitleText());
    const int32_t current = route->GetCurrentIndex();
    if (IsLive(marker))
    {
        VexraEngine::Transform* at = route->FirstIsKind5() ? nullptr : NodeAt(current - 1);
        // NodeAt can return a hidden spare child past nodeCount, which must not take the marker.
        const bool placed = route->FirstIsKind5() || (at != nullptr && current - 1 < nodeCount);
        // Set in world space, so the marker meets the node whatever its own parent is. When it is
        // not placed it keeps its old position.
        if (placed)
            marker->set_position(at != nullptr ? at->get_position() : Vector3f(0.0f, 0.0f, 0.0f));
        ScreenParts::SetShown(ChildAt(marker, 0), placed);
    }
    for (int32_t i = 0; i < nodeCount; ++i)
        if (auto* state = PartOf<NGUI::UISprite>(ChildAt(NodeAt(i), 0)))
        {
            // The current index counts from 1: at 3 the marker is on node 2, and nodes 0 and 1 are
            // done.
            const bool visited = i < current - 1;
            state->set_spriteName(visited ? CV_LIT(kDoneSprite) : CV_LIT(kOpenSprite));
            state->set_color(visited ? kRouteGreen : kRouteWhite);
        }
}

void RandomPickPanel::OnSceneButton()
{
    GameSceneManager::GetInstance()->ChangeScene(CV_LIT(FlowNames::kScene2), false, nullptr);
}

void RandomPickPanel::OnEndPlayButton() { GameSceneManager::EndPlay(); }
}  // namespace Game
