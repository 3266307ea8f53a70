#pragma once
// The route map: one node object per node of the player's current route (DataRecordSet), laid
// out by RouteLayout (a random walk kept in the encrypted preferences, so the map keeps its
// shape between visits), sized by the node's kind, with a marker on the current node and the
// visited nodes drawn as done. The scene button goes to the home scene; the end-play button
// sends the end-of-play report of kind 3 (GameSceneManager::EndPlay).
//
// Kinds, node by node (a kind carries over to the next node when a node does not set one):
// a rest node (IdKind 3) 1, a special node (IdKind 2) the route's special value + 100, a stage
// node (IdKind 1) by its map row's key (kBossKey 4, kSpecialKey 3, kExtraKey 2, kFieldKey 1, none
// of them: the carried kind), negative while the node is marked; a node of another class keeps
// the carried kind. A stage node whose map row is missing adds no node, so the map can have
// fewer nodes than the route; a route longer than kMaxNodes shows its first kMaxNodes, with a
// log line. The mark belongs to its node alone: the next node carries the kind without it.
//
// A node object (from nodePrefab, under child 0 of the root): child 0 the state sprite
// (kDoneSprite green while visited, else kOpenSprite white), child 1 the icon whose width and
// height show the kind (IconSize), child 2 the badge: green kSpecialBadge from |kind| 100 on,
// red kMarkedBadge on a marked node, hidden otherwise. The marker (kMarkerName) sits on node
// current − 1, or at the world origin when the route's first record is of kind 5; with no such
// node its child 0 hides.
// The title label is on kTitleName. Awake builds the map once; OnEnable refreshes the title,
// the marker and the node states. Main thread only.
#include <cstdint>
#include <vector>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Misc/RouteLayout.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class RandomPickPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kTitleName[] = u"Title";
    static constexpr const char16_t kMarkerName[] = u"Marker";
    static constexpr const char16_t kBossKey[] = u"boss";
    static constexpr const char16_t kSpecialKey[] = u"special";
    static constexpr const char16_t kExtraKey[] = u"extra";
    static constexpr const char16_t kFieldKey[] = u"field";
    static constexpr const char16_t kSpecialBadge[] = u"Shine";
    static constexpr const char16_t kMarkedBadge[] = u"Badge";
    static constexpr const char16_t kDoneSprite[] = u"check_on";
    static constexpr const char16_t kOpenSprite[] = u"check_off";
    static constexpr int32_t kMaxNodes = 256;
    static constexpr int32_t kSpecialKindBase = 100;
    static constexpr int32_t kBaseIconSize = 30, kIconStep = 15, kSpecialIconSize = 40;

    VexraEngine::Transform* nodeContainer = nullptr;
    VexraEngine::Transform* marker = nullptr;
    NGUI::UILabel* titleLabel = nullptr;
    VexraEngine::GameObject* nodePrefab = nullptr;
    cv::List<int32_t>* nodeKinds = nullptr;
    int32_t nodeCount = 0;

    void Awake();
    void OnEnable() { UpdateMarker(); }
    void Build();
    void BuildNodeKinds();
    // Node i's position from the stored layout when it is sound for nodeCount nodes; else false.
    bool LoadLayout();
    // A new random layout for nodeCount nodes, placed and stored.
    void GenerateLayout();
    void StyleNodes();
    void UpdateMarker();
    void OnSceneButton();
    void OnEndPlayButton();
    static bool CompareX(const RouteGridPoint& a, const RouteGridPoint& b) { return a.x < b.x; }
    static bool CompareY(const RouteGridPoint& a, const RouteGridPoint& b) { return a.y < b.y; }
    // The kind a map key gives (4, 3, 2, 1 by the first key it holds), or 0 for none.
    static int32_t KindOfMapKey(cv::Str key);
    // The icon's size for a kind (kSpecialIconSize from |kind| 100 on).
    static int32_t IconSize(int32_t kind);
    // Node object i under the container; null past its children.
    VexraEngine::Transform* NodeAt(int32_t i) const;

    CV_CLASS(RandomPickPanel, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(nodeContainer, marker, titleLabel, nodePrefab, nodeKinds, nodeCount),
             CV_METHODS(Awake, OnEnable, OnSceneButton, OnEndPlayButton));

private:
    void PlaceNodes(const std::vector<RoutePosition>& positions);
};
}  // namespace Game
