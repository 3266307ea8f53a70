/*
 * Shows one of two tracks in a popup and carries out its switch, refill and level-up. Awake
 * collects the parts, and OnEnable fills them for the current kind, so Setup has to choose the
 * kind before the popup is enabled; it redraws nothing itself. Switch clicks change only the local
 * switchOn, which OnDisable compares with the model and sends if it differs. A refill runs from
 * UsePack through a question to ConfirmUsePack and AfterUseItems, and a level-up from
 * OnClickLevelUp to AfterLevelUp; both end in Refresh.
 */
#include "Game/UI/Screens/Misc/GroupBPanel.h"

#include "Game/Common/Localization.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;
using ScreenParts::PartOf;

UserCollectionModel* Tracks() { return UserCollectionModel::get_Instance(); }

void ShowLabel(NGUI::UILabel* label, cv::Str text)
{
    if (IsLive(label))
        label->set_text(text);
}
}  // namespace

// A missing or unreadable argument becomes 0, and Setup turns everything except 2 into 1, so a bad
// call opens track 1. Other call names are ignored.
void GroupBPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t type = 0;
    if (call == cv::Str(CV_LIT(u"GroupBPanel.Setup")))
        Setup(ScreenParts::ArgNumber(args, 0, type) ? type : 0);
}

void GroupBPanel::Awake()
{
    // The number lists are child indexes from the popup's root: {0, 2, 0} is child 0 of child 2 of
    // child 0. Reordering children in the prefab therefore breaks these lookups, while the parts
    // found by name keep working.
    VexraEngine::Transform* root = get_transform();
    titleLabel = PartOf<NGUI::UILabel>(UIManager::FindNamed(root, kTitleName));
    levelLabel = PartAt<NGUI::UILabel>(root, {0, 2, 0});
    iconSprite = PartAt<NGUI::UISprite>(root, {0, 0});
    materialLabel = PartAt<NGUI::UILabel>(root, {0, 1});
    descriptionLabel = PartAt<NGUI::UILabel>(root, {0, 2, 1});
    if (VexraEngine::Transform* effect = ChildAt(root, {0, 2, 2}))
        effectObject = effect->get_gameObject();
    remainingLabel = PartAt<NGUI::UILabel>(root, {0, 3, 2});
    switchKnob = ChildAt(SwitchNode(), {0, 0});
    gaugeBar = PartAt<NGUI::UIProgressBar>(root, {1, 0, 0});
    gaugeLabel = PartAt<NGUI::UILabel>(root, {1, 0, 0, 2});
    smallRow = ChildAt(root, {1, 2});
    largeRow = ChildAt(root, {1, 3});
}

VexraEngine::Transform* GroupBPanel::SwitchNode() { return UIManager::FindNamed(get_transform(), kSwitchName); }

cv::Str GroupBPanel::MaterialSprite() const { return kind == 2 ? CV_LIT(kKind2Material) : CV_LIT(kKind1Material); }

void GroupBPanel::FillPackRow(VexraEngine::Transform* row, int32_t amount)
{
    // The pack size serves as the key: the model is asked for the item of this track that is worth
    // this amount. Without such an item the row keeps what it showed before.
    RefillItemInfo* info = Tracks()->GetRefillItemInfo(kind, amount);
    if (!IsLive(row) || info == nullptr)
        return;
    if (auto* icon = PartOf<NGUI::UISprite>(UIManager::FindNamed(row, kPackIconName)))
    {
        icon->set_spriteName(info->displayKey);
        // With no pack held the icon is darkened to a fifth of its brightness but keeps full
        // alpha.
        icon->set_color(info->owned >= 1 ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    }
    ShowLabel(PartOf<NGUI::UILabel>(UIManager::FindNamed(row, kPackHeldName)), cv::DecimalText(info->owned));
    ShowLabel(PartOf<NGUI::UILabel>(UIManager::FindNamed(row, kPackValueName)), Localization::Format(CV_LIT(kPerItemKey), info->amount));
}

// Redraws the popup from the model, apart from the switch. AfterUseItems passes false for withBar
// because its coroutine is moving the bar, and a value set here would make it jump to the end at
// once.
void GroupBPanel::Refresh(bool withBar)
{
    UserCollectionModel* tracks = Tracks();
    ShowLabel(levelLabel, cv::Concat({CV_LIT(kLevelPrefix), cv::DecimalText(tracks->GetLevel(kind))}));
    ShowLabel(descriptionLabel, tracks->GetLevelBonusText(kind));
    ShowLabel(materialLabel, cv::DecimalText(tracks->GetGrowthItemCount(kind)));
    if (auto* materialIcon = PartAt<NGUI::UISprite>(IsLive(materialLabel) ? materialLabel->get_transform() : nullptr, {0}))
        materialIcon->set_spriteName(MaterialSprite());
    const int32_t current = tracks->GetEntryValue(kind), maximum = tracks->GetMaxCharge(kind);
    ShowLabel(gaugeLabel, cv::Format(CV_LIT(kGaugeFormat), current, maximum));
    // The cast comes before the division, so 30 of 120 gives 0.25 and not 0; a maximum of 0 shows
    // an empty bar instead of dividing by zero.
    if (withBar && IsLive(gaugeBar))
        gaugeBar->set_value(maximum != 0 ? static_cast<float>(current) / static_cast<float>(maximum) : 0.0f);
    ShowLabel(titleLabel, tracks->GetTrackName(kind));
    if (IsLive(iconSprite))
        iconSprite->set_spriteName(tracks->GetTrackIconName(kind));
    // The row has no field of its own and is reached as the parent of the remaining label. At the
    // top level it is hidden with its old texts; below it, the texts are set anew and the row is
    // shown again.
    VexraEngine::Transform* nextRow = IsLive(remainingLabel) ? remainingLabel->get_transform()->get_parent() : nullptr;
    if (tracks->IsMaxLevel(kind))
        ScreenParts::SetShown(nextRow, false);
    else if (IsLive(remainingLabel))
    {
        ShowLabel(PartAt<NGUI::UILabel>(remainingLabel->get_transform(), {1}),
                  Localization::Format(CV_LIT(kNextLevelKey), tracks->GetLevel(kind) + 1));
        ScreenParts::SetShown(nextRow, true);
        if (auto* icon = PartAt<NGUI::UISprite>(remainingLabel->get_transform(), {0}))
            icon->set_spriteName(MaterialSprite());
        // What is left is the level's span less the progress made in it: a span of 100 with 35
        // done shows 65.
        remainingLabel->set_text(cv::Format(CV_LIT(kRemainingFormat), tracks->GetLevelSpan(kind) - tracks->GetLevelProgress(kind)));
    }
    FillPackRow(smallRow, smallAmount);
    FillPackRow(largeRow, largeAmount);
}

// Draws the switch from switchOn alone and sends nothing, so OnClickSwitch can call it for a
// change that the model has not heard of yet.
void GroupBPanel::ShowSwitch()
{
    const cv::Str name = kind == 2 ? Localization::Get(CV_LIT(kKind2NameKey))
                         : kind == 1 ? Localization::Get(CV_LIT(kKind1NameKey))
                                     : cv::Str(cv::EmptyString());
    ShowLabel(PartAt<NGUI::UILabel>(SwitchNode(), {3}),
              Localization::Format(switchOn ? CV_LIT(kSwitchOnKey) : CV_LIT(kSwitchOffKey), name, nullptr));
    if (IsLive(switchKnob))
        switchKnob->set_localPosition(Vector3f(switchOn ? kKnobX : -kKnobX, 0.0f, 0.0f));
    if (IsLive(iconSprite))
    {
        iconSprite->set_color(switchOn ? ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f) : ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        ScreenParts::SetShown(ChildAt(iconSprite->get_transform(), 0), switchOn);
    }
}

void GroupBPanel::OnEnable()
{
    Refresh(true);
    // The local copy is taken from the model at each opening, and it must be set before ShowSwitch
    // draws it at the end.
    switchOn = Tracks()->IsEntryActive(kind);
    const bool second = kind == 2;
    ScreenParts::SetShown(UIManager::FindNamed(get_transform(), kKind1MarkerName), !second);
    ScreenParts::SetShown(UIManager::FindNamed(get_transform(), kKind2MarkerName), second);
    VexraEngine::PlayerPrefs::SetInt(second ? CV_LIT(kKind2SeenKey) : CV_LIT(kKind1SeenKey), 1);
    // The guide belongs to track 1 and starts only if the guide manager allows this step and is
    // currently at it.
    if (!second)
        if (GameFieldManager* guides = GameFieldManager::GetInstance();
            IsLive(guides) && guides->CanInteract(kGuideKind) && guides->GetCurrentGuide() == kGuideKind)
            StartGuide();
    ShowSwitch();
}

void GroupBPanel::StartGuide()
{
    // The counter is not reset in this class, so reopening the popup does not start the guide a
    // second time. It already stands at 1 when it is passed on below.
    if (guideCount++ != 0)
        return;
    GameFieldManager* guides = GameFieldManager::GetInstance();
    if (!IsLive(guides))
        return;
    // The literal 1 is the track shown, since OnEnable calls this only for a kind other than 2. If
    // the track is already on, there is nothing left to point at and the guide is closed;
    // otherwise the guide gets the switch's child and the same handler that a click runs.
    if (Tracks()->IsEntryActive(1))
        guides->CloseGuide(kGuideDoneKind, guideCount, nullptr, nullptr, true);
    else
        guides->Show(kGuideKind, guideCount, ChildAt(SwitchNode(), 0), cv::Bind<&GroupBPanel::OnClickSwitch>(this));
}

void GroupBPanel::OnClickSwitch()
{
    // Turning off needs no charge. Turning on needs at least 1 in the gauge; if refused, the
    // method returns without a redraw because switchOn has not changed.
    if (switchOn)
        switchOn = false;
    else if (Tracks()->GetEntryValue(kind) < 1)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kEmptyGaugeKey));
        return;
    }
    else
        switchOn = true;
    ShowSwitch();
}

void GroupBPanel::OnDisable()
{
    UserCollectionModel* tracks = Tracks();
    UserProfile* profile = UserProfile::get_Instance();
    // Only the end state counts: a switch turned on and off again before closing sends no request.
    if (switchOn != tracks->IsEntryActive(kind))
    {
        tracks->RequestSwitch(kind, switchOn ? 1 : 0, nullptr);
        if (profile->IsState3() && kind == 2 && switchOn)
            UIManager::GetInstance()->NotifyPlayController(kind);
    }
    // In state 3 the gauges are redrawn even if the switch was left alone, as a refill may have
    // changed the charge. The return keeps the tagged message below to state 2.
    if (profile->IsState3())
    {
        UIManager::GetInstance()->RefreshCollectionGauges();
        return;
    }
    if (!profile->IsState2())
        return;
    // The message goes out at each closing in state 2, changed or not, and carries the popup's own
    // switch value and not the model's.
    if (VexraEngine::GameObject* target = ScreenParts::FindTagged(CV_LIT(kNotifyTag)))
        target->SendMessage(kind == 2 ? CV_LIT(kKind2Message) : CV_LIT(kKind1Message), cv::BoxValue<bool>(switchOn),
                            static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
}

void GroupBPanel::UsePack(int32_t amount)
{
    RefillItemInfo* info = Tracks()->GetRefillItemInfo(kind, amount);
    if (info == nullptr)
        return;
    auto none = cv::EmptyString();
    // Two cases end here with nothing to use: with no pack held, a question offers to open popup
    // 100; with packs held that cannot be used now, only a message appears.
    if (info->refillCount < 1)
    {
        if (info->owned < 1)
            MessageBoxManager::Show(2, Localization::Get(CV_LIT(kNoItemsKey)),
                                    cv::Delegate<void()>::FromLambda([] { PopupManager::GetInstance()->ShowPopup100(1); }),
                                    nullptr, none, none, none, none);
        else
            MessageBoxManager::ShowMessageKey(CV_LIT(kCannotUseKey));
        return;
    }
    // The question names the item, the number of packs and their total worth: 3 packs of 10 give
    // 30.
    const cv::Str text = cv::Format(Localization::Get(CV_LIT(kUseItemsKey)), info->name, info->refillCount,
                                    info->refillCount * info->amount);
    // The confirm callback takes no arguments, so the choice is kept in these two fields and has
    // to be set before the question is shown. One of them is always 0, so a value from an earlier
    // question cannot slip into the request.
    pendingSmall = amount == smallAmount ? info->refillCount : 0;
    pendingLarge = amount == smallAmount ? 0 : info->refillCount;
    MessageBoxManager::Show(2, text, cv::Bind<&GroupBPanel::ConfirmUsePack>(this), nullptr, none, none, none, none);
}

void GroupBPanel::ConfirmUsePack()
{
    Tracks()->RequestRefill(kind, pendingSmall, pendingLarge, cv::Bind<&GroupBPanel::AfterUseItems>(this));
}

void GroupBPanel::AfterUseItems()
{
    // The bar moves from where it stands now to the ratio in the model, which this callback
    // expects to hold the refilled charge already.
    if (IsLive(gaugeBar))
        // Run on the popup: closing it stops the move, and the next opening sets the bar anew.
        StartCoroutine(GameSceneManager::FillGaugeRoutine(gaugeBar, 0, nullptr, nullptr, 0.0f, kGaugeSeconds,
                                                          gaugeBar->get_value(), Tracks()->GetChargeRatio(kind)));
    Refresh(false);
}

void GroupBPanel::OnClickLevelUp()
{
    UserCollectionModel* tracks = Tracks();
    if (tracks->GetGrowthItemCount(kind) == 0)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNoMaterialKey));
        return;
    }
    // The model decides how many items to send; this method checks only that the count held is not
    // 0.
    tracks->RequestLevelUp(kind, tracks->GetItemsForNextLevel(kind), cv::Bind<&GroupBPanel::AfterLevelUp>(this));
}

// A result of 0 or less skips the sound and the effect, but the texts and the bar are still
// redrawn from the model.
void GroupBPanel::AfterLevelUp(int32_t result)
{
    if (result > 0)
    {
        if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager())
            sounds->PlayCue05();
        if (IsLive(effectObject))
            GameSceneManager::GetInstance()->ShowTemporarily(effectObject, 1.2f, 0.0f);
    }
    Refresh(true);
}

void GroupBPanel::OnClickPopup82() { PopupManager::GetInstance()->ShowPopup82(); }
}  // namespace Game
