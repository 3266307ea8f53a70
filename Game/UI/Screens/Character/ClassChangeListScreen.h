#pragma once
// Popup 24 (`RecordListScreen`): the classes of one class group listed for a unit, and the
// leader's class changed for a first-currency cost of the cost per level times the unit's level
// (player action 34). PopupManager::ShowPopup24(unit key) calls "RecordListScreen.Setup".
//
// The rows show the visible classes (flag 0 or less) of the group sorted by required level (a
// stable sort: equal levels keep the table's order). A row is the leader's current class (marker
// shown, no change button), locked (tinted icon, locked marker, no change button) while the unit's
// level is below the class's required level, or open (change button with the cost). A click on a
// row checks on the client and ends every refusal in a message box with its key; nothing is sent
// then. The confirm sends once: while action 34 is in flight further confirms are refused.
//
// The screen: "Header" (child 0 its level label) and "ClassLabel" found by name; the wrap content
// at child 0 of child 0 of child 0; the row prefab's parts as the row layout below. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterClassRecord;
class ServerRequest;

class RecordListScreen final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 24;
    static constexpr int32_t kChangeClassCode = 34;
    static constexpr int32_t kGuideId = 24;
    static constexpr int32_t kRowCount = 6;
    static constexpr int32_t kDefaultCostPerLevel = 500;
    static constexpr char16_t kSetupCall[] = u"RecordListScreen.Setup";
    // The character parameter whose value is the cost per level.
    static constexpr char16_t kCostParameterName[] = u"class_change_cost";
    // The class groups of filters 0, 1 and 2 (CharacterClassTable familyKey).
    static constexpr char16_t kGroupKey0[] = u"family_blade";
    static constexpr char16_t kGroupKey1[] = u"family_arcane";
    static constexpr char16_t kGroupKey2[] = u"family_wild";
    static constexpr char16_t kHeaderName[] = u"Header";
    static constexpr char16_t kClassLabelName[] = u"ClassLabel";
    static constexpr char16_t kRowButtonName[] = u"RowButton";
    static constexpr char16_t kChangeButtonName[] = u"ChangeButton";
    static constexpr char16_t kCostLabelName[] = u"CostLabel";
    static constexpr char16_t kGuideTargetAName[] = u"GuideTargetA";
    static constexpr char16_t kGuideTargetBName[] = u"GuideTargetB";
    static constexpr char16_t kClassNameSuffix[] = u"_class_name";
    static constexpr char16_t kSkillNameSuffix[] = u"_name";
    static constexpr char16_t kRequiredLevelKey[] = u"class_required_level";
    static constexpr char16_t kCostPrefix[] = u"x";
    static constexpr char16_t kLevelTooLowKey[] = u"msg_class_level_too_low";
    static constexpr char16_t kAlreadyThisClassKey[] = u"msg_class_already_current";
    static constexpr char16_t kChangeConfirmKey[] = u"class_change_confirm";
    static constexpr char16_t kChangeInFlightKey[] = u"msg_request_in_progress";

    // How a class row is drawn.
    enum RowState : int32_t
    {
        kCurrent,
        kLocked,
        kOpen,
    };

    VexraEngine::GameObject* rowPrefab = nullptr;
    VexraEngine::Transform* headerPanel = nullptr;
    CharacterUnitModel* unit = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    cv::List<int32_t>* classIds = nullptr;
    int32_t matchCount = 0;
    CharacterUnitModel* leader = nullptr;
    int32_t guideStep = 0;
    int32_t costPerLevel = kDefaultCostPerLevel;
    cv::Str filterKey = cv::EmptyString();
    // The class the confirmation is for, and whether its action 34 is in flight.
    int32_t pendingClassId = 0;
    bool changeInFlight = false;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void Start();
    void GuideStep();
    void Setup(int64_t unitKey);
    void ShowHeader();
    void ShowClasses(int32_t filter);
    void OnClickFilter();
    void OnInitializeItem(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    void OnClickRow();
    void SendClassChange();
    void OnClassChanged(ServerRequest* response);

    // The ids of the group's visible classes in display order (required level ascending, equal
    // levels in table order); the group's class count, hidden ones included, in matches.
    static cv::List<int32_t>* VisibleClassIds(cv::Str groupKey, int32_t* matches);
    // The cost per level from the cost parameter's value (truncated), 500 without the row.
    static int32_t CostPerLevelFromTable();
    // costPerLevel × level; false when the product is outside the currency range (0 to the
    // largest 32-bit balance), which refuses the change.
    static bool ChangeCost(int32_t perLevel, int32_t level, int32_t& cost);
    static RowState StateOf(int32_t classId, int32_t leaderClassId, int32_t unitLevel, int32_t requiredLevel);

    RecordListScreen();
    CV_CLASS(RecordListScreen, PopupScreenComponent, CV_SERIALIZED(rowPrefab),
             CV_NONSERIALIZED(headerPanel, unit, wrapContent, classIds, matchCount, leader, guideStep, costPerLevel,
                              filterKey, pendingClassId, changeInFlight),
             CV_METHODS(Awake, Start, GuideStep, OnClickFilter, OnClickRow, SendClassChange));

private:
    int32_t UnitLevel() const;
};
}  // namespace Game
