#pragma once
// A scene behaviour for the scripted run of the equipment upgrade screen on a test screen (a
// signed-in session, the loopback server answering the player actions, 1400). The first frame
// makes three owned pieces (the base at plus level 3, a matching material, a piece of another
// rarity; the cost per level is the item parameter row's 250); the shell's scripted keys drive
// the screen:
//
//   key 1 (49)  popup 53 opened on the base the way the inventory opens it (tab 0)
//   key 2 (50)  the material grid opened and the matching piece's cell tapped
//   key 3 (51)  the enhancement sent (the confirmation's action): the answer succeeds at level 4
//   key 4 (52)  the material chosen again and the enhancement sent: the answer fails
//   key 5 (53)  the enhancement sent again: the answer lacks its level field
//
// Each key logs a line ("EquipmentEnhanceRun: ...") once the answers it asked for are in: the tab,
// the cost and chance labels, the grid's entries and the chosen material, the base's plus level,
// the pending outcome and the action sent. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Equipment/DetailTabScreen.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class EquipmentEnhanceRun final : public VexraEngine::MonoBehaviour
{
public:
    int64_t baseUid = 0;
    int64_t materialUid = 0;
    int32_t reportKey = 0;
    int32_t reportFrames = 0;
    bool made = false;
    DetailTabScreen* screen = nullptr;

    void Start();
    void Update();
    CV_CLASS(EquipmentEnhanceRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(baseUid, materialUid, reportKey, reportFrames, made, screen),
             CV_METHODS(Start, Update));

private:
    DetailTabScreen* Screen();
    void Press(int32_t key);
    void Report(int32_t key);
    void PickMaterial(DetailTabScreen* screen);
};
}  // namespace Game
