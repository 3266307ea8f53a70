#pragma once
// A scene behaviour for the scripted run of the route map and the field's grid map on a test
// screen (no server). Start sets the current route from `nodes` (space-separated
// "id:stageId:marked" triples), `current`, `special` and `title`, replays the walk with a seeded
// pick (`seed`) and makes the route map (kMapPrefab) under the interface root; it logs each node's
// kind, icon size and position and the marker's place ("RouteMapRun: ..."). At frame `gridFrame`
// the map hides, the scene manager's field cells are set (a disc of ground, a cross of features,
// the base at cell [0, 0], a feature at [59, 59], ground at [0, 1]) and the grid map
// (kGridPrefab) is made; it logs the cells by kind. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Misc/RandomPickPanel.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class RouteMapRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kMapPrefab[] = u"UI/RouteMap/RouteMap";
    static constexpr const char16_t kGridPrefab[] = u"UI/Field/FieldGridMap";

    cv::Str nodes = cv::EmptyString();
    int32_t current = 1;
    int32_t special = 0;
    cv::Str title = cv::EmptyString();
    int32_t seed = 1;
    int32_t gridFrame = 20;
    RandomPickPanel* panel = nullptr;
    bool gridMade = false;

    void Start();
    void Update();
    void OnDestroy();
    CV_CLASS(RouteMapRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(nodes, current, special, title, seed, gridFrame),
             CV_NONSERIALIZED(panel, gridMade), CV_METHODS(Start, Update, OnDestroy));

private:
    void LoadRoute();
    void LogMap();
    void MakeGrid();
};
}  // namespace Game
