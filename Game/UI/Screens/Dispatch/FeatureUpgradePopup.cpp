/*
 * Fills popup 31 from one row of the feature table and raises that row's level through a server
 * request. The row number is the state the methods share: ReceiveCall stores it, the paging
 * buttons change it, and OnEnable redraws the widgets from it and from the level manager. An
 * upgrade runs from OnUpgradeClick through a confirmation box to SendUpgrade, and the answer
 * reaches OnUpgraded, which stores the level before drawing again.
 */
#include "Game/UI/Screens/Dispatch/FeatureUpgradePopup.h"

#include <algorithm>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Units/FeatureLevelManager.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Screens/Dispatch/DispatchParts.h"
#include "Game/UI/Screens/Dispatch/PagedGridPanelA.h"

namespace Game
{

int32_t FeatureUpgradePopup::CostAt(FeatureUnlockRecord* row, int32_t level) { return PagedGridPanelA::CostAt(row, level); }

// Only stores the row number and draws nothing, so it must run before the popup is shown. Another
// call name, or a first argument that is not a number, leaves the current row in place.
void FeatureUpgradePopup::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t number = 0;
    if (call == cv::Str(CV_LIT(kSetupCall)) && ScreenParts::ArgNumber(args, 0, number))
        Setup(number);
}

// Looked up afresh on each use, so it follows rowNumber as the player pages. Callers check for
// null before using the row.
FeatureUnlockRecord* FeatureUpgradePopup::Row() const
{
    return MasterDataRegistry::get_Instance()->get_FeatureUnlockTable()->GetByNumber(rowNumber);
}

void FeatureUpgradePopup::Close() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

// Runs when the popup is shown and is also called directly to redraw it. The checks come first, so
// a row that fails one leaves the widgets untouched.
void FeatureUpgradePopup::OnEnable()
{
    FeatureUnlockRecord* row = Row();
    if (row == nullptr)
    {
        Close();
        return;
    }
    const int32_t m = FeatureLevelManager::get_Instance()->GetLevel(row->id);
    const int32_t leader = UnitRosterManager::get_Instance()->GetLeaderLevel();
    if (m < 0 && leader < row->requiredLevel)
    {
        DispatchParts::Message(CV_LIT(PagedGridPanelA::kLeaderLevelTooLowKey));
        return;
    }
    // Past this check m is below the maximum, so the m + 1 used for the next column stays within
    // the row's levels. With a maximum of 10, level 9 shows 9 beside 10, and level 10 closes the
    // popup.
    if (m >= row->maxLevel)
    {
        Close();
        return;
    }
    VexraEngine::Transform* p = get_transform();
    const int32_t need = CostAt(row, m);
    DispatchParts::SetSprite(ScreenParts::PartAt<NGUI::UISprite>(p, {0, 0}), row->iconName);
    DispatchParts::SetSprite(ScreenParts::PartAt<NGUI::UISprite>(p, {1, 0}), row->iconName);
    DispatchParts::SetText(ScreenParts::PartOf<NGUI::UILabel>(DispatchParts::Named(p, CV_LIT(PagedGridPanelA::kNameLabelName))), PagedGridPanelA::RowName(row));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(p, {0, 1}), PagedGridPanelA::LevelText(m, row->maxLevel));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(p, {1, 1}), PagedGridPanelA::LevelText(m + 1, row->maxLevel));
    // At level 0 or below there is no current effect to show, so the left column gets the
    // not-built text while the right one shows the effect of m + 1.
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(p, {0, 2}),
            m <= 0 ? Localization::Get(CV_LIT(PagedGridPanelA::kNotBuiltKey))
                   : PagedGridPanelA::EffectText(row, PagedGridPanelA::EffectValue(row, m), false));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(p, {1, 2}),
            PagedGridPanelA::EffectText(row, PagedGridPanelA::EffectValue(row, m + 1), false));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(p, {2, 0}), DispatchParts::Format1(CV_LIT(kNeededFormatKey), need));
    DispatchParts::SetSprite(ScreenParts::PartAt<NGUI::UISprite>(p, {2, 1}), RewardDisplay::GetIconSprite(row->costKind, row->costId));
    DispatchParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(p, {2, 2}), RewardDisplay::GetName(row->costKind, row->costId));
    costEntry = PagedGridPanelA::HeldEntry(row->costId);
    const bool hasCostEntry = costEntry != nullptr;
    const int32_t costEntryCount = hasCostEntry ? costEntry->GetValueIfValid() : 0;
    NGUI::UILabel* held = ScreenParts::PartAt<NGUI::UILabel>(p, {2, 3});
    if (hasCostEntry)
    {
        DispatchParts::SetText(held, cv::DecimalText(costEntryCount));
        // Red when the held amount is too small, green when it is enough. Holding exactly the
        // needed amount counts as enough: 10 of 10 is green, 9 of 10 red.
        if (ScreenParts::IsLive(held))
            held->set_color(costEntryCount < need ? ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f) : ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    }
    else
        DispatchParts::SetText(held, CV_LIT(kHeldNoneText));
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field != nullptr && field->CanInteract(kGuideId) && field->GetCurrentGuide() == kGuideId)
    {
        // Each fill while this guide is current starts again from 4, so paging or an upgrade
        // points the guide at its first target again.
        guideStep = 4;
        NextGuideStep();
    }
}

// Passes itself to Show as the callback, so each call leads to the next. The value 4 shows guide
// step 5, 5 shows step 6, and at 6 neither branch matches and the chain ends.
void FeatureUpgradePopup::NextGuideStep()
{
    const int32_t s = guideStep;
    // Raised before Show is called, so a callback that comes at once already sees the next value.
    guideStep = s + 1;
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field == nullptr)
        return;
    if (s == 4)
        field->Show(kGuideId, 5, DispatchParts::Named(get_transform(), CV_LIT(kGuideTargetAName)),
                    cv::Bind<&FeatureUpgradePopup::NextGuideStep>(this));
    else if (s == 5)
        field->Show(kGuideId, 6, DispatchParts::Named(get_transform(), CV_LIT(kGuideTargetBName)),
                    cv::Bind<&FeatureUpgradePopup::NextGuideStep>(this));
}

// Stops at the row before the first locked one. With row 5 locked the limit is 4, so row 3 moves
// to 4 and row 4 stays. OnEnable is called by hand because the popup is already active and the
// engine will not call it again.
void FeatureUpgradePopup::OnNextClick()
{
    if (rowNumber < FeatureLevelManager::GetFirstLockedNumber() - 1)
    {
        ++rowNumber;
        OnEnable();
    }
}

void FeatureUpgradePopup::OnPreviousClick()
{
    if (rowNumber > 1)
    {
        --rowNumber;
        OnEnable();
    }
}

void FeatureUpgradePopup::OnUpgradeClick()
{
    FeatureUnlockRecord* row = Row();
    if (row == nullptr)
        return;
    const int32_t m = FeatureLevelManager::get_Instance()->GetLevel(row->id);
    // The box shows the price at the present level, but nothing is charged or sent until it is
    // confirmed. SendUpgrade takes no values from here and works them out again.
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kUpgradeConfirmKey)),
                            cv::Bind<&FeatureUpgradePopup::SendUpgrade>(this), nullptr,
                            RewardDisplay::GetIconSprite(row->costKind, row->costId), cv::DecimalText(CostAt(row, m)),
                            cv::EmptyString(), cv::EmptyString());
}

void FeatureUpgradePopup::SendUpgrade()
{
    FeatureUnlockRecord* row = Row();
    if (row == nullptr)
        return;
    // The level is read again because it may have changed while the confirmation box was open, and
    // because SendUpgrade can be called without the box.
    const int32_t m = FeatureLevelManager::get_Instance()->GetLevel(row->id);
    if ((m < 0 && UnitRosterManager::get_Instance()->GetLeaderLevel() < row->requiredLevel) || m >= row->maxLevel)
        return;
    // A negative level is priced as level 0.
    const int32_t need = CostAt(row, std::max(m, 0));
    // The price goes in as a negative amount. A false result ends the upgrade with a message
    // before any request is sent.
    if (!RewardKinds::Apply(UiNameCode::FromName(row->costKind), row->costId.Get(), -need, true))
    {
        DispatchParts::Message(CV_LIT(kNotEnoughMaterialKey));
        return;
    }
    // The id is copied into the callback because the player may page to another row before the
    // answer arrives; the level must go to the row that was paid for.
    const int32_t id = row->id;
    FeatureUpgradePopup* self = this;
    // The answer is applied only when it carries a level for this action and the popup is still
    // alive, since the popup may be destroyed while the request is under way.
    auto* done = RequestListener::FromLambda([self, id](ServerRequest* response) {
        int32_t level = 0;
        if (PagedGridPanelA::LevelOfAnswer(response, kUpgradeCode, level) && ScreenParts::IsLive(self))
            self->OnUpgraded(id, level);
    });
    RewardManager::get_Instance()->SendUserAction(UserValueRecord::Make(kUpgradeCode, {cv::DecimalText(id)}), done,
                                                  nullptr, 1);
}

void FeatureUpgradePopup::OnUpgraded(int32_t featureId, int32_t level)
{
    // Stored first because OnEnable reads the level back from the manager; in the other order it
    // would draw the old level.
    FeatureLevelManager::get_Instance()->SetLevel(featureId, level, true);
    FeatureUnlockRecord* row = MasterDataRegistry::get_Instance()->get_FeatureUnlockTable()->Get(featureId);
    OnEnable();
    // Opened after the redraw, so at the maximum level popup 31 has already been told to close.
    // The icon comes from the upgraded id, not from rowNumber, and is null when the table has no
    // such row.
    PopupManager::GetInstance()->ShowPopup43(cv::BoxValue<bool>(true), row != nullptr ? row->iconName.Get() : nullptr,
                                             cv::BoxValue<int32_t>(level),
                                             Localization::Get(CV_LIT(kUpgradedKey)).Get());
}

// Applies the same limits as the upgrade: a locked row above the leader's level gives a message,
// and a row at its maximum closes the popup. In between, the reward panel opens for the row's
// material with the cost at the present level.
void FeatureUpgradePopup::OnGetMoreClick()
{
    FeatureUnlockRecord* row = Row();
    if (row == nullptr)
        return;
    const int32_t m = FeatureLevelManager::get_Instance()->GetLevel(row->id);
    if (m < 0 && UnitRosterManager::get_Instance()->GetLeaderLevel() < row->requiredLevel)
        DispatchParts::Message(CV_LIT(PagedGridPanelA::kLeaderLevelTooLowKey));
    else if (m < row->maxLevel)
    {
        if (MenuScreenManager* menus = MenuScreenManager::GetInstance())
            menus->OpenRewardPanel(0, CV_LIT(kMaterialSourceKey), row->costId, CostAt(row, m), false);
    }
    else
        Close();
}
}  // namespace Game
