// The bonus toast and the floating reward icons (UIManager.h, "Rewards on screen"): each queued
// half a second a waiting one, the toast faded in, held and out, the icons risen and faded.
#include "Game/UI/Manager/UIManager.h"

#include <cstdint>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITweener.h"

namespace Game
{
namespace
{
bool ToastsAllowed() { return UserProfile::get_Instance()->IsState3() && UserCollectionModel::get_Instance()->IsEnabled(-1); }

// Stricter than ToastsAllowed, so whenever floating rewards may show, the toast may too.
// ShowBonusReward relies on this and tests only here.
bool FloatingRewardsAllowed() { return ToastsAllowed() && UserCollectionModel::get_Instance()->IsEntryActive(2); }

// One row of the toast: child 0 the icon, 1 the grade badge, 2 the text.
void FillToastRow(VexraEngine::Transform* row, cv::Str icon, cv::Str badge, bool badgeShown, cv::Str text)
{
    if (auto* sprite = ScreenParts::PartAt<NGUI::UISprite>(row, {0}))
        sprite->set_spriteName(icon);
    VexraEngine::Transform* badgeAt = ScreenParts::ChildAt(row, 1);
    if (auto* sprite = ScreenParts::PartOf<NGUI::UISprite>(badgeAt))
        sprite->set_spriteName(badge);
    // The badge is switched on or off at each fill, because the same toast object serves every
    // source kind and may still show the badge of the last one.
    ScreenParts::SetShown(badgeAt, badgeShown);
    if (auto* label = ScreenParts::PartAt<NGUI::UILabel>(row, {2}))
        label->set_text(text);
}

// The source row; false when the source's record is missing (the toast then stops, invisible).
bool FillToastSource(VexraEngine::Transform* row, int32_t sourceKind, int32_t sourceId)
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    switch (sourceKind)
    {
    case 86:
    {
        // A recipe shows what it consumes: the record is found by id, its input item by name key,
        // and the text is the input count. Either lookup failing stops the toast.
        ItemCombineRecord* recipe = data->get_ItemCombineTable()->Find([&](ItemCombineRecord* r) { return r->id == sourceId; });
        if (recipe == nullptr)
            return false;
        const cv::Str key = recipe->inputKey;
        ItemRecord* input = data->get_ItemTable()->Find([&](ItemRecord* r) { return r->nameKey == key; });
        if (input == nullptr)
            return false;
        FillToastRow(row, input->displayKey, cv::EmptyString(), false, cv::DecimalText(recipe->inputCount));
        return true;
    }
    case 87:
    {
        EquipmentRecord* piece = data->get_EquipmentTable()->Find([&](EquipmentRecord* r) { return r->id == sourceId; });
        if (piece == nullptr)
            return false;
        // A piece of rarity 3 gets the sprite "grade_3", the same badge name the acquisition card
        // uses, and its level goes into the localized text.
        FillToastRow(row, piece->key4, UIManager::GradeBadgePrefix() + cv::DecimalText(piece->rarity), true,
                     cv::Format(Localization::Get(CV_LIT(UIManager::kToastLevelKey)), piece->level));
        return true;
    }
    case 88:
    {
        ItemRecord* item = data->get_ItemTable()->Find([&](ItemRecord* r) { return r->id == sourceId; });
        if (item == nullptr)
            return false;
        FillToastRow(row, item->displayKey, cv::EmptyString(), false, Localization::Get(CV_LIT(UIManager::kToastItemKey)));
        return true;
    }
    default:
        // A source kind without a case leaves the source row as it stands and lets the toast go on
        // with its reward row.
        return true;
    }
}

// Plays the shared toast once: filled while invisible, faded in, held for 3 s, faded out and
// switched off. BonusToastQueueSteps may stop it at any wait to start the next one, so the opening
// lines put every part back to its start.
cv::Coroutine BonusToastSteps(UIManager* ui, int32_t sourceKind, int32_t sourceId, int32_t rewardKind,
                              System::Object* rewardId, int32_t amount)
{
    VexraEngine::Transform* toast = ui->GetBonusToast();
    if (toast == nullptr)
        co_return;
    // The toast can be destroyed while the routine waits, so this reference is tested after each
    // wait before the toast or its panel is touched.
    cv::Ref<VexraEngine::Transform> held(toast);
    toast->get_gameObject()->SetActive(true);
    auto* panel = ScreenParts::PartOf<NGUI::UIPanel>(toast);
    auto* animation = ScreenParts::PartOf<NGUI::UITweener>(toast);
    // The tween is held still while the rows are filled, and restarted from its beginning a frame
    // later.
    if (animation != nullptr)
        animation->set_enabled(false);
    // The object is already active here, so the alpha of 0 is what keeps the old contents from
    // being seen while the rows change.
    if (panel != nullptr)
        panel->set_alpha(0.0f);
    if (!FillToastSource(ScreenParts::ChildAt(toast, 0), sourceKind, sourceId))
        co_return;
    FillToastRow(ScreenParts::ChildAt(toast, 1), RewardManager::get_Instance()->GetIconName(rewardKind, rewardId),
                 cv::EmptyString(), false, cv::Format(Localization::Get(CV_LIT(UIManager::kToastAmountKey)), amount));
    co_yield nullptr;
    if (held.IsNull())
        co_return;
    if (animation != nullptr)
    {
        animation->ResetToBeginning();
        animation->PlayForward();
    }
    if (panel == nullptr)
        co_return;
    panel->set_alpha(0.0f);
    // Rises by 10 a second, so the fade takes about 0.1 s: a frame of 0.02 s adds 0.2, which makes
    // about five frames.
    while (panel->get_alpha() < 1.0f)
    {
        co_yield nullptr;
        if (held.IsNull())
            co_return;
        // The kit clamps the panel's alpha to 1, which ends the fade.
        panel->set_alpha(panel->get_alpha() + 10.0f * VexraEngine::Time::get_deltaTime());
    }
    panel->set_alpha(1.0f);
    co_yield cv::New<VexraEngine::WaitForSeconds>(3.0f);
    // Falls by 5 a second, half the speed of the fade in, so it lasts about 0.2 s.
    while (!held.IsNull() && panel->get_alpha() > 0.0f)
    {
        co_yield nullptr;
        if (held.IsNull())
            co_return;
        panel->set_alpha(panel->get_alpha() - 5.0f * VexraEngine::Time::get_deltaTime());
    }
    if (held.IsNull())
        co_return;
    panel->set_alpha(0.0f);
    // Switched off only after a full run; the next toast switches the same object on again.
    toast->get_gameObject()->SetActive(false);
}

// Delays a toast by the number that are pending, then gives it the toast object. The count
// includes this one, so a toast alone starts about 1 s after it was queued: 0.5 s, then 0.5 s for
// itself.
cv::Coroutine BonusToastQueueSteps(UIManager* ui, int32_t sourceKind, int32_t sourceId, int32_t rewardKind,
                                   System::Object* rewardId, int32_t amount)
{
    // Tested before the count goes up, so a toast that is not allowed or cannot be made never adds
    // to the delay of others. The call also creates the toast on first use.
    if (ui->GetBonusToast() == nullptr)
        co_return;
    ++ui->pendingBonusToasts;
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);
    // Read once, after the first wait. If a second toast was queued meanwhile, this reads 2 and
    // the start moves to about 1.5 s; toasts queued later do not lengthen it.
    const int32_t waiting = ui->pendingBonusToasts;
    for (int32_t i = 0; i < waiting; ++i)
        co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);
    --ui->pendingBonusToasts;
    GameSceneManager* flow = GameSceneManager::GetInstance();
    // There is one toast object, so a routine still running must stop first or two would drive the
    // same alpha. BonusToastSteps does not clear this field at its end, so a value here does not
    // prove that a toast is showing.
    if (ui->bonusToastRoutine != nullptr)
    {
        flow->StopCoroutine(ui->bonusToastRoutine);
        ui->bonusToastRoutine = nullptr;
    }
    ui->bonusToastRoutine =
        flow->StartCoroutine(PlayRoutine::Make(BonusToastSteps(ui, sourceKind, sourceId, rewardKind, rewardId, amount)));
}

// Waits as the toast queue does, with a count of its own, then lifts one icon and fades it. Unlike
// the toast, several icons can be in flight, each moving its own entry of the container.
cv::Coroutine FloatingRewardSteps(UIManager* ui, int32_t rewardKind, System::Object* rewardId, int32_t amount)
{
    VexraEngine::Transform* container = ui->GetFloatingRewardContainer();
    if (container == nullptr)
        co_return;
    ++ui->pendingFloatingRewards;
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);
    const int32_t waiting = ui->pendingFloatingRewards;
    for (int32_t i = 0; i < waiting; ++i)
        co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);
    --ui->pendingFloatingRewards;
    cv::Ref<VexraEngine::Transform> held(container);
    // Child 0 serves as the pattern for further entries, so an empty container has nothing to show
    // or copy.
    if (held.IsNull() || container->get_childCount() == 0)
        co_return;
    VexraEngine::Transform* entry = nullptr;
    for (int32_t i = 0; i < container->get_childCount() && entry == nullptr; ++i)
    {
        auto* panel = ScreenParts::PartOf<NGUI::UIPanel>(container->GetChild(i));
        // An alpha of exactly 0 marks an entry as free. Setting it to 1 below claims the entry,
        // with no yield between, so two rewards cannot pick the same one.
        if (panel != nullptr && panel->get_alpha() == 0.0f)
            entry = container->GetChild(i);
    }
    if (entry == nullptr)
    {
        // With every entry in use, child 0 is copied. The copy takes over that entry's present
        // look, so position, alpha, icon and text are all set anew below.
        entry = NGUI::NGUITools::AddChild(container->get_gameObject(), container->GetChild(0)->get_gameObject())->get_transform();
        ++ui->floatingRewardsMade;
    }
    cv::Ref<VexraEngine::Transform> moving(entry);
    auto* panel = ScreenParts::PartOf<NGUI::UIPanel>(entry);
    entry->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    if (panel != nullptr)
        panel->set_alpha(1.0f);
    if (auto* icon = ScreenParts::PartAt<NGUI::UISprite>(entry, {0}))
        icon->set_spriteName(RewardManager::get_Instance()->GetIconName(rewardKind, rewardId));
    if (auto* label = ScreenParts::PartAt<NGUI::UILabel>(entry, {1}))
        label->set_text(cv::Format(CV_LIT(UIManager::kFloatingAmountFormat), amount));
    // Climbs 9 units a second from 0 to 20, which takes about 2.2 s at full alpha; the fade starts
    // only after that.
    while (!moving.IsNull() && entry->get_localPosition().y < 20.0f)
    {
        co_yield nullptr;
        if (moving.IsNull())
            co_return;
        Vector3f at = entry->get_localPosition();
        at.y += 9.0f * VexraEngine::Time::get_deltaTime();
        entry->set_localPosition(at);
    }
    if (panel == nullptr)
        co_return;
    // Fades by 2 a second, so it is gone in about 0.5 s.
    while (!moving.IsNull() && panel->get_alpha() > 0.0f)
    {
        co_yield nullptr;
        if (moving.IsNull())
            co_return;
        panel->set_alpha(panel->get_alpha() - 2.0f * VexraEngine::Time::get_deltaTime());
    }
    // Ends on exactly 0, the value by which the search above recognises an entry it can use again.
    if (!moving.IsNull())
        panel->set_alpha(0.0f);
}
}  // namespace

void UIManager::ShowBonusReward(int32_t sourceKind, int32_t sourceId, int32_t rewardKind, System::Object* rewardId,
                                int32_t amount)
{
    if (!FloatingRewardsAllowed())
        return;
    QueueBonusToast(sourceKind, sourceId, rewardKind, rewardId, amount);
    QueueFloatingReward(rewardKind, rewardId, amount);
}

void UIManager::QueueBonusToast(int32_t sourceKind, int32_t sourceId, int32_t rewardKind, System::Object* rewardId,
                                int32_t amount)
{
    // No permission is tested here; the routine does it through GetBonusToast, which returns null
    // when toasts are not allowed.
    GameSceneManager::GetInstance()->StartCoroutine(
        PlayRoutine::Make(BonusToastQueueSteps(this, sourceKind, sourceId, rewardKind, rewardId, amount)));
}

void UIManager::QueueFloatingReward(int32_t rewardKind, System::Object* rewardId, int32_t amount)
{
    GameSceneManager::GetInstance()->StartCoroutine(PlayRoutine::Make(FloatingRewardSteps(this, rewardKind, rewardId, amount)));
}

// Makes the toast on first need and keeps it; one that has been destroyed is made again.
// Permission comes first, so null is returned even for an existing toast while toasts are not
// allowed.
VexraEngine::Transform* UIManager::GetBonusToast()
{
    if (!ToastsAllowed())
        return nullptr;
    if (!bonusToast.IsNull())
        return bonusToast.Get();
    VexraEngine::Transform* container = GetContainer(kBonusToastContainer);
    VexraEngine::Transform* made =
        container != nullptr ? LoadChildPrefab(container->get_gameObject(), TextOf(kBonusToastPath)) : nullptr;
    if (made == nullptr)
    {
        // Logged only when the container was there, so a missing container passes silently and the
        // message points to the prefab.
        if (container != nullptr)
            VexraEngine::Debug::LogError(CV_LIT(u"UIManager: the bonus toast \"UI/Acquisition/BonusToast\" cannot be loaded"));
        return nullptr;
    }
    // Kept off until BonusToastSteps has a reward for it, so merely asking for the toast shows
    // nothing.
    made->get_gameObject()->SetActive(false);
    bonusToast = made;
    return made;
}

VexraEngine::Transform* UIManager::GetFloatingRewardContainer()
{
    if (!FloatingRewardsAllowed())
        return nullptr;
    // The named target is looked up on every call, before the kept container is considered: a
    // scene without it shows no floating rewards even if the container exists.
    VexraEngine::GameObject* source = VexraEngine::GameObject::Find(CV_LIT(kFloatingRewardTargetName));
    if (source == nullptr)
        return nullptr;
    if (!floatingRewardContainer.IsNull())
        return floatingRewardContainer.Get();
    VexraEngine::Transform* made = CreateUnderRoot(TextOf(kFloatingRewardsPath));
    if (made == nullptr)
        return nullptr;
    // The container follows the target found above, while the entries move in its local space, so
    // the icons rise relative to that target.
    if (auto* follow = made->GetComponent<UIFollowTargetHud>())
        follow->target = source->get_transform();
    floatingRewardContainer = made;
    return made;
}
}  // namespace Game
