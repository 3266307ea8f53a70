#pragma once
// Popup 31: one row of the feature table raised level by level. It shows the current and the next
// level side by side with their effects, the material an upgrade needs against the amount held,
// and offers the upgrade (player action 35), the previous and next reachable rows (1 up to the
// row before the first locked number) and the material's source. PopupManager::ShowPopup31(number)
// hands it the row ("FeatureUpgradePopup.Setup") and shows it; showing fills it. A missing row or
// one at its maximum closes the popup; a successful upgrade stores the level, fills the popup
// again (closing it at the maximum) and opens popup 43 with the new level.
//
// The popup's root: child 0 the current column (icon, level text, effect), child 1 the next one,
// child 2 the cost block (needed amount, material icon, material name, held amount), the child
// "Name" (the row's name) and the guide targets "GuideTargetA" and "GuideTargetB" (guide 19's
// steps 5 and 6). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class FeatureUnlockRecord;

class FeatureUpgradePopup final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 31;
    static constexpr int32_t kUpgradeCode = 35;
    static constexpr int32_t kGuideId = 19;
    static constexpr char16_t kSetupCall[] = u"FeatureUpgradePopup.Setup";
    static constexpr char16_t kNeededFormatKey[] = u"feature_needed_amount";
    static constexpr char16_t kHeldNoneText[] = u"0";
    static constexpr char16_t kUpgradeConfirmKey[] = u"feature_upgrade_confirm";
    static constexpr char16_t kNotEnoughMaterialKey[] = u"feature_not_enough_material";
    static constexpr char16_t kUpgradedKey[] = u"feature_upgraded";
    static constexpr char16_t kMaterialSourceKey[] = u"feature_material_source";
    static constexpr char16_t kGuideTargetAName[] = u"GuideTargetA";
    static constexpr char16_t kGuideTargetBName[] = u"GuideTargetB";

    int32_t rowNumber = 0;
    // The player's stack of the upgrade material, found on each fill (null without one).
    ServerDataEntry* costEntry = nullptr;
    int32_t guideStep = 4;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(int32_t number) { rowNumber = number; }
    void OnEnable();
    void OnNextClick();
    void OnPreviousClick();
    void OnUpgradeClick();
    void SendUpgrade();
    void OnUpgraded(int32_t featureId, int32_t level);
    void OnGetMoreClick();
    void NextGuideStep();
    static int32_t CostAt(FeatureUnlockRecord* row, int32_t level);

    CV_CLASS(FeatureUpgradePopup, PopupScreenComponent, CV_NONSERIALIZED(rowNumber, costEntry, guideStep),
             CV_METHODS(OnEnable, OnNextClick, OnPreviousClick, OnUpgradeClick, SendUpgrade, OnGetMoreClick,
                        NextGuideStep));

private:
    FeatureUnlockRecord* Row() const;
    void Close();
};
}  // namespace Game
