#pragma once
// A scene behaviour for scripted runs of the character group screens against a game server,
// standing in for the hub's group entry and for the profile's level data no answer fills yet. It
// sits beside a ServerRecordRun that sends the start-up requests (the roster, the parties and the
// group progress): at Awake it makes the profile and sets the free entries (`freeEntries`); once
// nothing waits it takes the active party and opens the group list (the list screen's prefab
// under the interface root). The scripted keys tap the screens' buttons as a touch does (the
// button's object is sent the kit's click): key 2 (50) the top row's claim, key 3 (51) the detail
// of `detailGroup`'s row, key 4 (52) the change button of popup 75's slot `memberSlot`, key 5 (53)
// the choose button of popup 76's row `pickRow`, key 6 (54) popup 75's start; key 1 (49) logs the
// list ("CharacterGroupRun: category 0 tab 0: 690006/1 690001/0 ..."; a completable group's state
// is followed by "+") and, while they are shown, popup 75's slots (the unit keys) and popup 76's
// candidates. A change of the scene manager's scene is logged ("CharacterGroupRun: scene Battle").
//
//     GroupEntry layer=UI
//     + Game.CharacterGroupRun freeEntries=2 detailGroup=690001
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterGroupRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kLogKeyCode = 49;
    static constexpr int32_t kClaimKeyCode = 50;
    static constexpr int32_t kDetailKeyCode = 51;
    static constexpr int32_t kChangeKeyCode = 52;
    static constexpr int32_t kChooseKeyCode = 53;
    static constexpr int32_t kStartKeyCode = 54;
    static constexpr char16_t kListPrefab[] = u"UI/CharacterGroups/GroupList";

    int32_t capacity = 50;
    int32_t freeEntries = 2;
    int32_t detailGroup = 690001;
    int32_t memberSlot = 0;
    int32_t pickRow = 1;
    bool started = false;
    cv::Str lastScene;

    void Awake();
    void Update();
    static void LogScreens();

    CV_CLASS(CharacterGroupRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(capacity, freeEntries, detailGroup, memberSlot, pickRow), CV_NONSERIALIZED(started, lastScene),
             CV_METHODS(Awake, Update));

private:
    void Start();
    void CheckScene();
};
}  // namespace Game
