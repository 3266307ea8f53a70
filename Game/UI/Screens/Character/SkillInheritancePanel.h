#pragma once
// Popup 12 (`SkillInheritancePanel`): the player's own character (the unit of state 2, whose class
// and skills of slots 1 to 3 the profile holds) takes a skill, with its level, from another unit
// of its class. PopupManager::ShowPopup12(unit key, slot) calls "SkillInheritancePanel.Setup".
//
// The candidates are the skills of the other units (every main unit while the profile's state is
// 3, else the current party) that could fill the target slot: slot 0 (the class skill) takes the
// others' slot 0 only, slots 1 to 3 take their slots 1, 2 and 3; a unit of another class, an empty
// or a disabled slot gives none, and the edited unit itself is never listed. A click on a row
// checks on the client (SkillScreenRules::CheckInherit: already learnt, one active skill, then the
// cost, cost per level times the candidate's level, truncated) and ends every refusal in a message
// box with its key; nothing is sent then. The confirmation sends action 33 once: while it is in
// flight further clicks and confirms are refused. The answer gives the character the skill and
// level, refreshes its battle unit and the HUD's slot icon when it fights, and shows popup 43; a
// request error or an unusable answer closes popup 12 and changes nothing. Each Setup reads the cost
// per level (the "skill_panel_item_price" character parameter) and the header before it draws the
// rows, since the opener calls it before the first frame's Start; Start runs guide 25.
//
// The panel: child 1 the header label (the class name), its child 0 the class icon; "GuideTarget"
// found by name. The candidate row (`itemPrefab`, children by index): 0 the skill icon (its child 0
// the kind label), 1 the name, 2 the level, 3 the description, 4 the power, 6 and 7 shown with
// them (5 left alone); by name "InheritButton" (UIButton and IntTag), "NumberHolder" (its child 0 a
// label), "OwnerIcon" (a sprite), "CostLabel". Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "MasterRows/Skills/SkillTable.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// One candidate: the owning unit's key, its character row id, the slot and the unit's level of the
// skill, the skill row and the unit's icon name.
class SkillInheritCandidate final : public System::Object
{
public:
    int64_t unitKey = 0;
    int32_t characterId = 0;
    int32_t slot = 0;
    int32_t level = 0;
    SkillRecord* skill = nullptr;
    cv::Str iconName = cv::EmptyString();
    CV_CLASS(SkillInheritCandidate, System::Object,
             CV_NONSERIALIZED(unitKey, characterId, slot, level, skill, iconName));
};

class SkillInheritancePanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 12;
    static constexpr int32_t kGuideId = 25;
    static constexpr int32_t kRowCount = 6;
    static constexpr int32_t kFirstGuideStep = 4;
    static constexpr float kDefaultCostPerLevel = 10000.0f;
    static constexpr char16_t kSetupCall[] = u"SkillInheritancePanel.Setup";
    // The character parameter whose value is the cost per level.
    static constexpr char16_t kCostParameterName[] = u"skill_panel_item_price";
    static constexpr char16_t kRowButtonName[] = u"InheritButton";
    static constexpr char16_t kNumberHolderName[] = u"NumberHolder";
    static constexpr char16_t kOwnerIconName[] = u"OwnerIcon";
    static constexpr char16_t kCostLabelName[] = u"CostLabel";
    static constexpr char16_t kGuideTargetName[] = u"GuideTarget";
    static constexpr char16_t kRowNamePrefix[] = u"Candidate";
    static constexpr char16_t kClassNameSuffix[] = u"_class_name";
    static constexpr char16_t kNameSuffix[] = u"_name";
    static constexpr char16_t kDescriptionSuffix[] = u"_desc";
    static constexpr char16_t kLevelPrefix[] = u"Lv.";
    static constexpr char16_t kCostPrefix[] = u"x";
    static constexpr char16_t kValuePrefix[] = u"[ffd040]";
    static constexpr char16_t kValueSuffix[] = u"[-]";
    // The kind keys (shared with the skill list and the unit detail's skill slots).
    static constexpr char16_t kActiveKindKey[] = u"unit_skill_active";
    static constexpr char16_t kMainSlotKindKey[] = u"unit_skill_passive_leader";
    static constexpr char16_t kSubSlotKindKey[] = u"unit_skill_passive";
    static constexpr char16_t kAlreadyLearntKey[] = u"msg_skill_inherit_learnt";
    static constexpr char16_t kOneActiveSkillKey[] = u"msg_skill_inherit_one_active";
    static constexpr char16_t kConfirmKey[] = u"skill_inherit_confirm";
    static constexpr char16_t kResultKey[] = u"skill_inherit_done";
    static constexpr char16_t kInFlightKey[] = u"msg_request_in_progress";

    VexraEngine::Transform* panelTransform = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    VexraEngine::GameObject* itemPrefab = nullptr;
    VexraEngine::GameObject* emptyObject = nullptr;
    CharacterUnitModel* unitModel = nullptr;
    int32_t targetSlot = 0;
    float costPerLevel = kDefaultCostPerLevel;
    int32_t guideStep = kFirstGuideStep;
    cv::List<SkillInheritCandidate*>* otherSkills = nullptr;
    int32_t selectedRow = 0;
    // The candidate the confirmation is for (kept as it was when clicked), and whether its action
    // 33 is in flight.
    SkillInheritCandidate* pending = nullptr;
    bool inheritInFlight = false;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void Start();
    void ShowHeader();
    void InitList();
    void NextGuideStep();
    void Setup(int64_t unitKey, int32_t slot);
    void RefreshList();
    void OnInitializeItem(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    void OnClickItem();
    void SendInherit();
    void OnInheritDone();
    void OnInheritFailed();
    void OnClickClose();
    void OnClickBack();

    // The cost per level: the cost parameter's value, the default (logged) without the row.
    static float CostPerLevelFromTable();

    SkillInheritancePanel();
    CV_CLASS(SkillInheritancePanel, PopupScreenComponent, CV_SERIALIZED(wrapContent, itemPrefab, emptyObject),
             CV_NONSERIALIZED(panelTransform, unitModel, targetSlot, costPerLevel, guideStep, otherSkills, selectedRow,
                              pending, inheritInFlight),
             CV_METHODS(Awake, Start, NextGuideStep, OnClickItem, SendInherit, OnInheritDone, OnInheritFailed,
                        OnClickClose, OnClickBack));
};
}  // namespace Game
