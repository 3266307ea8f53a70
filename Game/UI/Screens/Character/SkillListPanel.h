#pragma once
// Popup 11 (`SkillListPanel`): the four skill slots of one unit (any unit but the player's own
// character, whose slots the inheritance popup shows), the selected slot's skill at its level and
// the next, and either the level-up's rate, cost and requirement or, for a locked slot, what
// unlocks it. PopupManager::ShowPopup11(unit key, slot) calls "SkillListPanel.Setup".
//
// The level-up (player action 32) and the level reset (action 85) are the unit model's
// (CharacterUnitModel::LevelUpSkill, ResetSkillSlot): their client checks end in a message box
// with its key and send nothing (a locked slot's level-up "msg_skill_slot_locked"). Each of the two is sent once: while its action is in flight a
// further tap shows "msg_request_in_progress" and sends nothing; a failed outcome or a request
// error releases it. The arrows step through the unit list (SkillScreenRules::StepUnit: wrapping,
// stepping over the player's own character; a unit whose data property 2 is not 0 ignores them).
//
// The panel's widgets (found under it by name; the level rows are its children 0 and 1, each with
// its description label at child 0 and a "LevelLabel"): "SlotRoot" (children 0-3 the slot
// buttons, each with an IntTag of its index, child 0 the icon, child 1 the not-selected marker,
// child 2 the selected one), "UnitName", "SkillName" (child 0 the kind label), "PowerLabel",
// "NumberHolder" (child 0 its label), "CostBlock" ("CostLabel", "RequirementLabel"), "RateLabel",
// "LockBlock" (child 0 its label), the buttons "LevelUpButton", "ResetButton", "NextButton",
// "PrevButton" and "CloseButton", the guide targets "SkillGuideTargetA" and "SkillGuideTargetB".
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterUnitModel;
class SkillLevelCostRecord;

class SkillListPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 11;
    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kGuideId = 20;
    static constexpr int32_t kOwnUnitState = 2;
    static constexpr char16_t kSetupCall[] = u"SkillListPanel.Setup";
    // Widget names.
    static constexpr char16_t kSlotRootName[] = u"SlotRoot";
    static constexpr char16_t kUnitNameName[] = u"UnitName";
    static constexpr char16_t kSkillNameName[] = u"SkillName";
    static constexpr char16_t kPowerLabelName[] = u"PowerLabel";
    static constexpr char16_t kNumberHolderName[] = u"NumberHolder";
    static constexpr char16_t kCostBlockName[] = u"CostBlock";
    static constexpr char16_t kCostLabelName[] = u"CostLabel";
    static constexpr char16_t kRequirementLabelName[] = u"RequirementLabel";
    static constexpr char16_t kRateLabelName[] = u"RateLabel";
    static constexpr char16_t kLockBlockName[] = u"LockBlock";
    static constexpr char16_t kLevelLabelName[] = u"LevelLabel";
    static constexpr char16_t kLevelUpButtonName[] = u"LevelUpButton";
    static constexpr char16_t kResetButtonName[] = u"ResetButton";
    static constexpr char16_t kNextButtonName[] = u"NextButton";
    static constexpr char16_t kPrevButtonName[] = u"PrevButton";
    static constexpr char16_t kCloseButtonName[] = u"CloseButton";
    static constexpr char16_t kGuideTargetAName[] = u"SkillGuideTargetA";
    static constexpr char16_t kGuideTargetBName[] = u"SkillGuideTargetB";
    // Texts: the kind keys and the skill name and description suffixes are the unit detail's.
    static constexpr char16_t kActiveKindKey[] = u"unit_skill_active";
    static constexpr char16_t kMainSlotKindKey[] = u"unit_skill_passive_leader";
    static constexpr char16_t kSubSlotKindKey[] = u"unit_skill_passive";
    static constexpr char16_t kNameSuffix[] = u"_name";
    static constexpr char16_t kDescriptionSuffix[] = u"_desc";
    static constexpr char16_t kLevelPrefix[] = u"Lv.";
    static constexpr char16_t kCostPrefix[] = u"x";
    static constexpr char16_t kBandPrefix[] = u"Rank ";
    static constexpr char16_t kValuePrefix[] = u"[50ff50]";
    static constexpr char16_t kValueSuffix[] = u"[-]";
    static constexpr char16_t kLockedColour[] = u"[808080]";
    static constexpr char16_t kValueFormat[] = u"{0:F1}";
    static constexpr char16_t kResetQuestionKey[] = u"skill_reset_confirm";
    static constexpr char16_t kResetRefusedKey[] = u"msg_skill_reset_level_low";
    static constexpr char16_t kResetResultKey[] = u"skill_reset_result";
    static constexpr char16_t kResetCurrencyIcon[] = u"icon_gem";
    static constexpr char16_t kInFlightKey[] = u"msg_request_in_progress";
    static constexpr char16_t kSlotLockedKey[] = u"msg_skill_slot_locked";

    VexraEngine::Transform* slotCursor = nullptr;
    cv::Array<VexraEngine::Transform*>* levelRows = nullptr;
    VexraEngine::Transform* panelTransform = nullptr;
    VexraEngine::Transform* slotRoot = nullptr;
    int64_t unitKey = 0;
    int32_t slot = 0;
    int32_t guideStep = 4;
    // Whether action 32 or 85 of this panel waits for its answer.
    bool levelUpInFlight = false;
    bool resetInFlight = false;

    SkillListPanel();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void Start();
    void Setup(int64_t key, int32_t s);
    void Refresh();
    void NextGuideStep();
    void HighlightSlot(int32_t index);
    void OnClickSlot();
    void OnClickLevelUp();
    void OnClickResetLevel();
    void OnResetConfirmed();
    void OnResetDone(int32_t n);
    void OnClickNext();
    void OnClickPrev();
    void OnClickClose();

    // The level-up cost row of a skill level: the first of that level in row order; null when none.
    static SkillLevelCostRecord* CostRowOfLevel(int32_t level);
    // The unit the arrows step to from `key` (forward or back), or 0 when they do not move.
    static int64_t SteppedUnitKey(int64_t key, bool forward);

    CV_CLASS(SkillListPanel, PopupScreenComponent, CV_SERIALIZED(slotCursor),
             CV_NONSERIALIZED(levelRows, panelTransform, slotRoot, unitKey, slot, guideStep, levelUpInFlight,
                              resetInFlight),
             CV_METHODS(Awake, Start, Refresh, NextGuideStep, OnClickSlot, OnClickLevelUp, OnClickResetLevel,
                        OnResetConfirmed, OnClickNext, OnClickPrev, OnClickClose));

private:
    void SetSlotIcons(CharacterUnitModel* unit);
    void ShowCostOrLock(CharacterUnitModel* unit, int32_t level);
    void ShowKindAndPower(CharacterUnitModel* unit, int32_t level);
    void ShowLevelRows(CharacterUnitModel* unit, int32_t level);
    void Step(bool forward);
    // The shown unit for an action; null (after the in-flight message while `inFlight`) when none.
    CharacterUnitModel* ActionUnit(bool inFlight) const;
    VexraEngine::Transform* Named(const char16_t* name) const;
};
}  // namespace Game
