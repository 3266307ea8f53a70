#pragma once
// Popup 53, the equipment upgrade screen: one owned piece (the base, by its unique id; 0: none)
// on two tabs. Tab 0 enhances the base by consuming a second, matching piece (the material) for
// the first currency (player action 77, with a chance tier by enhancement level and a failure
// outcome); tab 1 re-rolls the base's three skill options for the re-roll material and the first
// currency (player action 78). PopupManager::ShowPopup53Variant2(uid) hands the base
// ("DetailTabScreen.Setup").
//
// The layout, under the screen's root: child 0 the content root (child 0 the stats root with the
// base card and its placeholder, child 1 the material pair: card, placeholder and caption, child 2
// the stats label, child 3 the chance panel, child 4 the skill column, child 5 the slot column,
// and the parts named below: "Name", "ActionPanel" with "ConfirmButton" and "CostLabel",
// "NoticePanel"), "Name" (the title), "TabToggle" and "ListPanel" (the selection grid: child 0 the
// scroll view holding the wrap content, "ListModeToggle", "ListHeader"). The grid recycles six rows
// of five cells (`rowPrefab`).
//
// Costs: the enhancement cost is the cost per level (a parameter of the store, read as a number, so
// a value the server sets may be a fraction, NaN or huge) times the base's equipment level,
// truncated by TruncToInt32; a cost that
// leaves the currency range (or is negative) refuses the action with the currency shortage
// message and sends nothing. Answers are read field by field: an answer missing a field, or naming
// a skill option without a row, shows the failure presentation, is logged, and leaves the base's
// record as it was. A confirm is refused while its action is in flight. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{

class DetailTabScreen final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 53;
    static constexpr int32_t kEnhanceCode = 77;
    static constexpr int32_t kRerollCode = 78;
    static constexpr int32_t kMaxEnhanceLevel = 10;
    static constexpr int32_t kGridRows = 6;
    static constexpr int32_t kGridColumns = 5;
    static constexpr int32_t kMinCells = 20;
    static constexpr int32_t kDefaultTier = 4;
    static constexpr char16_t kSetupCall[] = u"DetailTabScreen.Setup";

    // Parameters and the re-roll material (a MaterialTable name key).
    // The first-currency cost per equipment level (an item parameter row, "equipment_level_cost").
    static constexpr char16_t kCostFactorKey[] = u"equipment_level_cost";
    static constexpr char16_t kTierKeyPrefix[] = u"equipment_enhance_tier_";
    static constexpr char16_t kRerollMaterialKey[] = u"mat_seal_a";

    // Localisation keys.
    static constexpr char16_t kTitleKey0[] = u"equip_upgrade_title_enhance";
    static constexpr char16_t kTitleKey1[] = u"equip_upgrade_title_reroll";
    static constexpr char16_t kCaptionKey0[] = u"equip_upgrade_caption_material";
    static constexpr char16_t kCaptionKey1[] = u"equip_upgrade_caption_reroll";
    static constexpr char16_t kButtonKey0[] = u"equip_upgrade_button_enhance";
    static constexpr char16_t kButtonKey1[] = u"equip_upgrade_button_reroll";
    static constexpr char16_t kTierKey1[] = u"equip_upgrade_chance_1";
    static constexpr char16_t kTierKey2[] = u"equip_upgrade_chance_2";
    static constexpr char16_t kTierKey3[] = u"equip_upgrade_chance_3";
    static constexpr char16_t kTierKey4[] = u"equip_upgrade_chance_4";
    static constexpr char16_t kHintKey0[] = u"equip_upgrade_hint_enhance";
    static constexpr char16_t kHintKey1[] = u"equip_upgrade_hint_reroll";
    static constexpr char16_t kChooseMaterialHeaderKey[] = u"equip_upgrade_choose_material";
    static constexpr char16_t kGainLabelKey[] = u"equip_upgrade_gain";
    static constexpr char16_t kSpecialPieceKey[] = u"equip_upgrade_special_piece";
    static constexpr char16_t kNoSlotKey[] = u"equip_upgrade_no_slot";
    static constexpr char16_t kMaterialFirstKey[] = u"msg_equip_choose_material_first";
    static constexpr char16_t kBaseFirstKey[] = u"msg_equip_choose_base_first";
    static constexpr char16_t kMaxLevelKey[] = u"msg_equip_enhance_max_level";
    static constexpr char16_t kCannotRerollKey[] = u"msg_equip_cannot_reroll";
    static constexpr char16_t kMaterialShortKey[] = u"msg_equip_reroll_material_short";
    static constexpr char16_t kEnhanceConfirmKey[] = u"msg_equip_enhance_confirm";
    static constexpr char16_t kRerollConfirmKey[] = u"msg_equip_reroll_confirm";
    static constexpr char16_t kEnhanceSuccessKey[] = u"equip_enhance_success";
    static constexpr char16_t kEnhanceFailureKey[] = u"equip_enhance_failure";
    static constexpr char16_t kRerollDoneKey[] = u"equip_reroll_done";

    // Texts of the layout.
    static constexpr char16_t kCostPrefix[] = u"x";
    static constexpr char16_t kLevelPrefix[] = u"Lv";
    static constexpr char16_t kSpecialLevelText[] = u"--";
    static constexpr char16_t kPlusPrefix[] = u"+";
    static constexpr char16_t kRarityPrefix[] = u"frame_rarity_";
    static constexpr char16_t kNeedPrefix[] = u"0/";
    static constexpr char16_t kEnoughFormat[] = u"{0}/{1}";
    static constexpr char16_t kShortFormat[] = u"[ff0000]{0}[-]/{1}";
    static constexpr char16_t kNoStockText[] = u"0";

    // Child names.
    static constexpr char16_t kNameName[] = u"Name";
    static constexpr char16_t kListPanelName[] = u"ListPanel";
    static constexpr char16_t kActionPanelName[] = u"ActionPanel";
    static constexpr char16_t kNoticePanelName[] = u"NoticePanel";
    static constexpr char16_t kConfirmButtonName[] = u"ConfirmButton";
    static constexpr char16_t kCostLabelName[] = u"CostLabel";
    static constexpr char16_t kTabToggleName[] = u"TabToggle";
    static constexpr char16_t kListModeToggleName[] = u"ListModeToggle";
    static constexpr char16_t kListHeaderName[] = u"ListHeader";
    static constexpr char16_t kMarkerName[] = u"NewMarker";

    VexraEngine::GameObject* rowPrefab = nullptr;
    VexraEngine::Transform* contentRoot = nullptr;
    VexraEngine::Transform* listPanel = nullptr;
    VexraEngine::Transform* actionPanel = nullptr;
    VexraEngine::Transform* noticePanel = nullptr;
    NGUI::UIWrapContent* wrap = nullptr;
    int64_t baseUid = 0;
    int64_t resultUid = 0;
    int64_t materialUid = 0;
    int32_t tab = 0;
    bool pickingBase = true;
    bool refreshPending = true;
    // The outcome waiting for popup 78: -1 a failed enhancement, 1 a success, 2 a re-roll; 0 none.
    int32_t pendingResult = 0;
    int32_t listMode = 0;
    int32_t cellCount = 0;
    // The action sent and not answered yet (0: none): its confirm is refused meanwhile.
    int32_t inFlight = 0;
    // The cross-fade of the two skill columns on tab 1 (running while fadeOn).
    bool fadeOn = false;
    float fadePhase = 0;
    int32_t fadeSpeed = 5;
    cv::List<DataEntry*>* shownEntries = nullptr;
    cv::List<int32_t>* afterSkills = nullptr;
    cv::List<int32_t>* beforeSkills = nullptr;

    DetailTabScreen();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void Update();
    void Setup(int64_t uid);
    void SwitchTab(int32_t t);
    void HideList();
    void Refresh();
    void ShowStats(DataEntry* entry);
    void OnClickTab();
    void OnClickCloseList();
    void OnClickPickBase();
    void OnClickPickMaterial();
    void OnClickListMode0() { SetListMode(0); }
    void OnClickListMode1() { SetListMode(1); }
    void OnClickCell();
    void OnClickConfirm();
    // The close button: popup 53 closed.
    void OnClose();
    void OpenList();
    void OnInitializeItem(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    void ConfirmEnhance();
    void SendEnhanceRequest();
    void ConfirmReroll();
    void SendRerollRequest();
    void OnEnhanceDone(UserValueRecord* answer);
    void OnRerollDone(UserValueRecord* answer);
    void OnRequestError();
    // One step of the skill columns' cross-fade (t runs 0 -> 3 -> -1 -> 3 ...).
    void StepCrossFade(float deltaTime);

    // The enhancement cost of the base: the cost factor times the equipment level, truncated; a
    // value outside 0..INT32_MAX gives -1 (refused).
    static int32_t EnhanceCost(DataEntry* base);
    // The chance tier of an enhancement level (the stored tunable; a missing one stores 4).
    static int32_t ChanceTier(int32_t enhanceLevel);
    // Whether a piece may be consumed to enhance the base.
    static bool IsMaterialFor(DataEntry* base, DataEntry* piece);
    // The grid's cells for a number of entries: a multiple of five, at least 20.
    static int32_t CellCountFor(int32_t entries);
    // The entries in source order without the base; only materials for it when filtered.
    static cv::List<DataEntry*>* SelectEntries(cv::List<DataEntry*>* source, int64_t baseUid, DataEntry* filterBase);
    // The enhancement answer's result and new level (text1 and text2, decimal); false when one is
    // missing or no number.
    static bool ReadEnhanceAnswer(UserValueRecord* answer, int32_t& result, int32_t& level);
    // The re-roll answer's option ids before (text1) and after (text2), three decimal ids separated
    // by commas each; false when a field is missing or no list of three numbers, or an id (other
    // than 0, no option) names no skill pool row.
    static bool ReadRerollAnswer(UserValueRecord* answer, cv::List<int32_t>* before, cv::List<int32_t>* after);
    static void FillCell(VexraEngine::Transform* cell, DataEntry* entry);
    static void FillCellBadges(VexraEngine::Transform* cell, DataEntry* entry);
    static cv::List<DataEntry*>* GetEntriesByMode(int32_t mode);

    CV_CLASS(DetailTabScreen, PopupScreenComponent,
             CV_SERIALIZED(rowPrefab),
             CV_NONSERIALIZED(contentRoot, listPanel, actionPanel, noticePanel, wrap, baseUid, resultUid, materialUid,
                              tab, pickingBase, refreshPending, pendingResult, listMode, cellCount, inFlight, fadeOn,
                              fadePhase, fadeSpeed, shownEntries, afterSkills, beforeSkills),
             CV_METHODS(Awake, Update, OnClickTab, OnClickCloseList, OnClickPickBase, OnClickPickMaterial,
                        OnClickListMode0, OnClickListMode1, OnClickCell, OnClickConfirm, OnClose, SendEnhanceRequest,
                        SendRerollRequest, OnRequestError),
             CV_PRIVATE(m_RerollRecord));

private:
    void SetListMode(int32_t mode);
    void ShowFailure(cv::Str why);
    void SetColumnAlphas(float skill, float slot);
    UserValueRecord* m_RerollRecord = nullptr;
};

void RegisterEquipmentScreenClasses(cv::Image* image);
}  // namespace Game
