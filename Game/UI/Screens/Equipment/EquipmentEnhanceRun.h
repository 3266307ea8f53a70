#pragma once
// A scene behaviour for the scripted run of the equipment upgrade screen on a test screen (a
// signed-in session, the loopback server answering the player actions, 1400). The first frame
// makes three owned pieces (the base at plus level 3 with one skill option, a matching material, a piece of another
// rarity; the cost per level is the item parameter row's 250); the shell's scripted keys drive
// the screen:
//
//   key 1 (49)  popup 53 opened on the base the way the inventory opens it (tab 0)
//   key 2 (50)  the material grid opened and the matching piece's cell tapped
//   key 3 (51)  the enhancement sent (the confirmation's action): the answer succeeds at level 4
//   key 4 (52)  popup 78 closed, the material chosen again and the enhancement sent: the answer
//               fails
//   key 5 (53)  the same again: the answer lacks its level field
//   key 6 (54)  popup 78 closed: popup 53 back on tab 0
//   key 7 (55)  the re-roll tab chosen the way its toggle does: the card at the new level and the
//               skill and slot columns' cross-fade
//
// After each enhancement, once popup 43 has shown its final count (kPopupLineFrames after it
// opened), a line gives the count label's text and whether it is the success's gold. The first
// enhancement's popup is also taken as the frame kSuccessFile, kSuccessFrames after it opened: a
// point the run reaches by its state, whatever frame the answer came on.
// Each key logs a line ("EquipmentEnhanceRun: ...") once the answers it asked for are in: the tab,
// the cost and chance labels, the grid's entries and the chosen material, the base's plus level,
// the pending outcome and the action sent. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Equipment/DetailTabScreen.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
class EquipmentEnhanceRun final : public VexraEngine::MonoBehaviour
{
public:
    // Popup 43's success shows its final count 1.9 s after it opens and closes at 2.9 s.
    static constexpr int32_t kPopupLineFrames = 130;
    static constexpr int32_t kEffectPopupId = 43;
    static constexpr int32_t kSuccessFrames = 4;
    static constexpr char16_t kSuccessFile[] = u"equipment-enhance-success.png";
    static constexpr int32_t kResultPopupId = 78;
    static constexpr int32_t kBaseOptionId = 206002;
    int64_t baseUid = 0;
    int64_t materialUid = 0;
    int32_t reportKey = 0;
    int32_t reportFrames = 0;
    // Frames since popup 43 opened for the last enhancement (0: no popup 43 line due); whether an
    // enhancement waits for its popup 43, and whether the success frame was taken.
    int32_t popupFrames = 0;
    bool awaitingPopup = false;
    bool successTaken = false;
    bool made = false;
    DetailTabScreen* screen = nullptr;

    void Start();
    void Update();
    CV_CLASS(EquipmentEnhanceRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(baseUid, materialUid, reportKey, reportFrames, popupFrames, awaitingPopup, successTaken, made, screen),
             CV_METHODS(Start, Update));

private:
    DetailTabScreen* Screen();
    void Press(int32_t key);
    void Report(int32_t key);
    void ReportPopup43();
    void PickMaterial(DetailTabScreen* screen);
};
}  // namespace Game
