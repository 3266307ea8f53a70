#pragma once
// The placement board's scripted run (the placement scenario, Tools/LoopbackServer): at openFrame
// it makes the board's prefab (the resource path prefab) under the interface root, as an opener
// would, and runs its panel's Initialize and Open, and Open again at reopenFrame (a player frame each; 0: never), and at each frame of logFrames (frame
// numbers separated by commas) logs what the board shows ("PlacementRun: ..." lines: the layout
// level, the tile under each unit's icon, the drop marker, whether a close would send the record
// and the record's text). The touches and the panel's own buttons do the rest. At Awake it makes
// the profile the start-up roster is loaded into, as the unit list's run does. Does nothing
// without the interface root or the prefab (logged). Main thread only.
//
//     PlacementRun
//     + Game.PlacementRun openFrame=20 reopenFrame=300 logFrames="60,120,200"
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/UI/Field/DragPlacePanel.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{

class PlacementRun final : public VexraEngine::MonoBehaviour
{
public:
    // The profile's unit capacity (room for the four units).
    static constexpr int32_t kUnitCapacity = 50;
    int32_t openFrame = 0;
    int32_t reopenFrame = 0;
    int32_t endFrame = 0;
    int32_t endCode = 0;
    cv::Str logFrames;
    cv::Str prefab;
    DragPlacePanel* panel = nullptr;

    void Awake();
    void Update();
    // One "PlacementRun: ..." line of what the panel shows.
    static void LogBoard(DragPlacePanel* panel, int32_t frame);

    CV_CLASS(PlacementRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(openFrame, reopenFrame, endFrame, endCode, logFrames, prefab),
             CV_NONSERIALIZED(panel),
             CV_METHODS(Awake, Update));
};
}  // namespace Game
