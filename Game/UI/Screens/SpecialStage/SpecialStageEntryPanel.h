#pragma once
// The special stage's entry panel: the count of entry items held, the start's confirmation (or
// the shop, popup 100 on its page 1, when none is held), the prize-box condition, request 1309 and,
// on its success, the stage mode with the current party prepared.
//
// The entry item is an item of the category kEntryItemKey (its row comes with the server's master
// data); the count and the confirmation both read the item storage's (slot 1) stacks of it.
//
// Children: 0/1 the count label; its buttons reach ConfirmStart and OpenInfo by message. The
// special stage is the first stage of area kSpecialArea; the
// condition asks for at least one ticket entry of positive worth per box of kind kBoxKind.
//
// The start checks every party unit before it changes anything: a unit not ready (its current
// first stat below 1) shows kUnitStateKey and leaves the game mode and the party as they were.
// Only then the managers are reset, the mode set to kStageMode and the party activated; each unit
// gets its effects refreshed, both stats restored and its items request (kItemEntryA, kItemEntryB),
// and the roster's units are saved. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterUnitModel;

class SpecialStageEntryPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSpecialArea = 100;
    static constexpr int32_t kBoxKind = 5;
    static constexpr int32_t kStageMode = 2;
    static constexpr int32_t kShopPage = 1;
    // The entry items: the item storage's (slot 1) stacks of the item category kEntryItemKey.
    static constexpr int32_t kEntrySlot = 1;
    static constexpr char16_t kEntryItemKey[] = u"special_stage_ticket";
    static constexpr char16_t kPlaceholder[] = u"-";
    static constexpr char16_t kUseOneKey[] = u"special_stage_use_one";
    static constexpr char16_t kNoneHeldKey[] = u"special_stage_none_held";
    static constexpr char16_t kRequirementKey[] = u"special_stage_requirement_not_met";
    static constexpr char16_t kStartFailedKey[] = u"special_stage_start_failed";
    static constexpr char16_t kUnitStateKey[] = u"special_stage_unit_not_ready";
    static constexpr char16_t kItemEntryA[] = u"statA";
    static constexpr char16_t kItemEntryB[] = u"statB";

    NGUI::UILabel* countLabel = nullptr;

    void Initialise();
    void Refresh();
    // Each showing: the parts found once, then the count.
    void OnEnable();
    void ConfirmStart();
    // False when nothing was sent (no special stage, the condition unmet, no ready session); true
    // once request 1309 is handed to the request layer.
    bool StartSpecialStage();
    void OnStageStarted(ServerRequest* answer);
    void OnStartFailed(ServerRequest* answer);
    void OpenInfo();
    void OpenShop();
    void StartFromBox() { StartSpecialStage(); }
    // The number of entry items held: the counts of every stack of the category in the item
    // storage, bounded to 2^31 - 1 (0 when none).
    static int32_t HeldEntryItems();
    // The first party unit that is not ready; null when every unit is.
    static CharacterUnitModel* FirstUnreadyUnit();

    CV_CLASS(SpecialStageEntryPanel, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(countLabel),
             CV_METHODS(OnEnable, ConfirmStart, OpenInfo, OpenShop, StartFromBox));
};

void RegisterSpecialStageClasses(cv::Image* image);
}  // namespace Game
