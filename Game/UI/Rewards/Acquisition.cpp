// The acquisition row (UIManager.h, "Rewards on screen"): a reward routed by kind, one card filled
// and shown, and its 1.5 s on screen with the row re-centred around it.
#include "Game/UI/Manager/UIManager.h"

#include <climits>
#include <cstdint>

#include "Game/Common/CommonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/NGUI/SpringPosition.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// Activity is read through the hierarchy, so a card that is itself switched on still counts as not
// shown while the row's parent is hidden.
bool CardShown(VexraEngine::Transform* card) { return ScreenParts::IsLive(card) && card->get_gameObject()->get_activeInHierarchy(); }

void SetCardSprite(NGUI::UISprite* sprite, cv::Str name)
{
    if (sprite != nullptr)
        sprite->set_spriteName(name);
}

void SetCardText(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

void SetCardVariant(NGUI::UISprite* icon, bool on)
{
    if (icon != nullptr)
        icon->SetVariantB(on);
}

// The amount label's number, or false for a text that is none (the card is then not stacked onto).
bool ReadAmount(NGUI::UILabel* label, int32_t& value)
{
    if (label == nullptr)
        return false;
    // A text that ToInt cannot turn into a number arrives as an exception; it is answered with
    // false here, so the caller makes a new card instead of ending its routine.
    try
    {
        value = CommonUtil::ToInt(label->get_text().Get());
        return true;
    }
    catch (System::Exception*)
    {
        return false;
    }
}

// The equipment record of a kind-31 reward by its number, of a kind-30 reward by its name key.
EquipmentRecord* RewardPiece(int32_t kind, System::Object* id)
{
    // Both lookups can end in null: for a missing id, for a kind-31 id that is no number, or when
    // the table has no such record. The caller then fills the card without a level.
    EquipmentTable* table = MasterDataRegistry::get_Instance()->get_EquipmentTable();
    if (id == nullptr)
        return nullptr;
    if (kind == 31)
    {
        int32_t number = 0;
        try
        {
            number = CommonUtil::ToInt(id);
        }
        catch (System::Exception*)
        {
            return nullptr;
        }
        return table->Get(number);
    }
    const cv::Str key = CommonUtil::ToText(id);
    return table->Find([&](EquipmentRecord* r) { return r->nameKey == key; });
}

// Runs one card's time on screen in two waits. The first 0.1 s keeps acquisitionBusy set, which
// holds back the next reward's AcquisitionSteps; the other 1.4 s leaves the row free for more
// cards.
cv::Coroutine AcquisitionEntrySteps(UIManager* ui, VexraEngine::Transform* card)
{
    cv::Ref<VexraEngine::Transform> held(card);
    // The layout has already given the card's spring its target, so placing the card here
    // afterwards makes it travel from the start height to its slot instead of appearing there.
    card->set_localPosition(Vector3f(0.0f, UIManager::kAcquisitionStartY, 0.0f));
    card->get_gameObject()->SetActive(true);
    VexraEngine::Transform* icon = ScreenParts::ChildAt(card, 0);
    if (auto* particles = ScreenParts::PartOf<VexraEngine::ParticleSystem>(ScreenParts::ChildAt(icon, 0)))
        particles->Play();
    if (VexraEngine::Transform* decoration = ScreenParts::ChildAt(icon, 1))
    {
        // The decoration is drawn three times as large while at least one popup is open, and at
        // its normal size otherwise. It is set on every showing because cards are reused.
        const float scale = PopupManager::GetInstance()->GetOpenPopupCount() >= 1 ? 3.0f : 1.0f;
        decoration->set_localScale(Vector3f(scale, scale, scale));
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.1f);
    ui->acquisitionBusy = false;
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.4f);
    // The card may have been destroyed during the waits, so it is reached through the reference
    // and only after a check. The row is likewise fetched again below instead of being kept across
    // them.
    if (!held.IsNull())
        held->get_gameObject()->SetActive(false);
    VexraEngine::Transform* row = ui->GetAcquisitionRow();
    if (row == nullptr)
        co_return;
    // The last card to leave hides the row's parent. While others are still up, they are centred
    // again to close the gap this one left.
    if (GameSceneManager::AreAllChildrenInactive(row))
        ScreenParts::SetShown(row->get_parent(), false);
    else
        ui->LayoutAcquisitionRow();
}

// Turns one reward into a card, or adds it to the card already showing. It waits its turn, picks
// or makes a card, fills it by kind and hands it to AcquisitionEntrySteps.
cv::Coroutine AcquisitionSteps(UIManager* ui, int32_t kind, System::Object* id, int32_t amount, bool stackOnto)
{
    // Checked once a frame. Nothing below yields before the flag is set again, so of several
    // waiting routines one takes the row and the others go on waiting. The early exits leave the
    // flag clear, which lets the next one through.
    while (ui->acquisitionBusy)
        co_yield nullptr;
    VexraEngine::Transform* row = ui->GetAcquisitionRow();
    if (row == nullptr)
        co_return;
    // This has to come before the stacking test and the layout, since both look at activity
    // through the hierarchy and would see no card under a hidden parent.
    ScreenParts::SetShown(row->get_parent(), true);
    RewardManager* rewards = RewardManager::get_Instance();

    if (stackOnto && CardShown(ui->stackableEntry.Get()))
    {
        VexraEngine::Transform* shown = ui->stackableEntry.Get();
        auto* icon = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(shown, 0));
        auto* amountLabel = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(shown, 1));
        int32_t before = 0;
        // The remembered card can belong to any kind IsCode1Or2 accepts, so its icon must also
        // match that of kind 1 before an amount is added. If the icon or the number does not fit,
        // the reward gets its own card.
        if (icon != nullptr && icon->get_spriteName() == rewards->GetIconName(1, nullptr) && ReadAmount(amountLabel, before))
        {
            // In 64 bits, held at the largest count a label can show back as a number.
            const int64_t sum = static_cast<int64_t>(before) + amount;
            // A label at 100 with 50 more becomes 150; one at 2147483600 with 100 more would be
            // 2147483700 and is held at 2147483647.
            const int32_t total = sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum));
            amountLabel->set_text(cv::DecimalText(total));
            // No new entry steps start, so the card keeps its running time and leaves 1.5 s after
            // it first appeared, however much was added to it.
            co_return;
        }
    }

    // Reached only for a reward that takes a card of its own; an amount stacked onto a shown card
    // has returned above and plays no sound.
    ui->RecordCall(UIManager::kAcquisitionSound, kind, amount);
    if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager())
        sounds->PlayCue01();

    VexraEngine::Transform* card = GameSceneManager::FindFirstInactiveChild(row);
    if (card != nullptr)
    {
        // Taken again as the last child, so the row lays it out last.
        card->SetParent(nullptr, false);
        card->SetParent(row, false);
    }
    else
    {
        // A card is made only when every one in the row is in use, so the row grows to the largest
        // number shown at once and is reused from then on.
        card = UIManager::LoadChildPrefab(row->get_gameObject(), UIManager::TextOf(UIManager::kAcquisitionCardPath));
        if (card == nullptr)
        {
            VexraEngine::Debug::LogError(CV_LIT(u"UIManager: the acquisition card \"UI/Acquisition/Card\" cannot be loaded"));
            co_return;
        }
        ++ui->acquisitionCardsMade;
    }
    // The layout counts and places active cards only, so the new one must be switched on first to
    // get a slot.
    card->get_gameObject()->SetActive(true);
    ui->LayoutAcquisitionRow();

    auto* icon = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(card, 0));
    auto* amountLabel = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(card, 1));
    auto* badge = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(card, 3));
    SetCardSprite(icon, rewards->GetIconName(kind, id));
    SetCardText(ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(card, 2)), rewards->GetDisplayName(kind, id));
    cv::Str badgeName = cv::EmptyString();
    if (kind == 30 || kind == 31)
    {
        // Forgetting the stackable card means that a later kind-1 reward opens a new card after
        // this one, even if the earlier kind-1 card is still on screen.
        ui->stackableEntry = nullptr;
        if (EquipmentRecord* piece = RewardPiece(kind, id))
        {
            if (piece->rarity > 0)
                badgeName = UIManager::GradeBadgePrefix() + cv::DecimalText(piece->rarity);
            // A record whose flag is 1 shows the fixed text in place of its level; otherwise a
            // piece of level 12 reads "Lv.12".
            const bool fixedPiece = piece->flag == 1;
            SetCardVariant(icon, fixedPiece);
            SetCardText(amountLabel, fixedPiece ? UIManager::AcquisitionFixedText()
                                                : UIManager::AcquisitionLevelPrefix() + cv::DecimalText(piece->level));
        }
        else
        {
            // A piece the tables do not hold: its icon and name as the reward gives them, no level.
            SetCardVariant(icon, false);
            SetCardText(amountLabel, cv::EmptyString());
        }
    }
    else if (UiNameCode::IsCode1Or2(kind))
    {
        ui->stackableEntry = card;
        // Written as bare digits, without the prefix other kinds get, because ReadAmount has to
        // read the label back when the next amount is stacked.
        SetCardText(amountLabel, cv::DecimalText(amount));
        SetCardVariant(icon, false);
    }
    else
    {
        ui->stackableEntry = nullptr;
        SetCardText(amountLabel, UIManager::AcquisitionAmountPrefix() + cv::DecimalText(amount));
        SetCardVariant(icon, false);
        if (kind == 20 || kind == 21)
        {
            ui->RefreshSlot1();
            ui->RefreshSlot2();
            ui->RefreshSlot3();
            ui->RefreshFixedItemCount();
        }
        else if (kind == 40 || kind == 41)
            ui->RefreshGaugeCount();
    }
    // Set for every kind, not just equipment, since a reused card would otherwise keep the badge
    // of the piece it showed before.
    SetCardSprite(badge, badgeName);
    // Set before the entry steps start, as they are what clears it 0.1 s later.
    ui->acquisitionBusy = true;
    GameSceneManager::GetInstance()->StartCoroutine(PlayRoutine::Make(AcquisitionEntrySteps(ui, card)));
}
}  // namespace

cv::Str UIManager::GradeBadgePrefix() { return CV_LIT(u"grade_"); }
cv::Str UIManager::AcquisitionAmountPrefix() { return CV_LIT(u"x"); }
cv::Str UIManager::AcquisitionLevelPrefix() { return CV_LIT(u"Lv."); }
cv::Str UIManager::AcquisitionFixedText() { return CV_LIT(u"FIX"); }

// The row is child 0 of the element; callers show and hide the element itself through the row's
// parent.
VexraEngine::Transform* UIManager::GetAcquisitionRow()
{
    VexraEngine::Transform* element = GetElement(TextOf(kAcquisitionRowPath));
    return ScreenParts::ChildAt(element, 0);
}

// Answers without creating the row: it needs an interface root and a prefab that loads.
bool UIManager::HasAcquisitionRow()
{
    return GetInterfaceRoot() != nullptr &&
           VexraEngine::Resources::Load<VexraEngine::GameObject>(TextOf(kAcquisitionRowPath)) != nullptr;
}

void UIManager::LayoutAcquisitionRow()
{
    VexraEngine::Transform* row = GetAcquisitionRow();
    if (row == nullptr)
        return;
    const int32_t shown = GameSceneManager::CountActiveChildren(row);
    int32_t j = 0;
    for (int32_t i = 0; i < row->get_childCount(); ++i)
    {
        VexraEngine::Transform* card = row->GetChild(i);
        if (!card->get_gameObject()->get_activeInHierarchy())
            continue;
        // The index j advances for shown cards only, so hidden ones leave no gap: of three
        // children with the middle one hidden, the outer two take slots 0 and 1 of 2.
        const Vector3f place = GameSceneManager::CenteredRowOffset(shown, j++, kAcquisitionSpacing) +
                               Vector3f(0.0f, kAcquisitionRowY, 0.0f);
        NGUI::SpringPosition::Begin(card->get_gameObject(), place, kAcquisitionSpringStrength);
    }
}

// Routes a reward by kind. The listed kinds get a card, and only kind 1 may stack; a kind with a
// character tier above 0 opens popup 18; the rest, and kinds outside 0 to kLastNoticeKind, show
// nothing.
void UIManager::ShowAcquisition(int32_t kind, System::Object* id, int32_t amount)
{
    if (kind < 0 || kind > kLastNoticeKind)
        return;
    switch (kind)
    {
    case 1:
    case 2:
    case 4:
    case 6:
    case 20:
    case 21:
    case 30:
    case 31:
    case 40:
    case 41:
        GameSceneManager::GetInstance()->StartCoroutine(PlayRoutine::Make(AcquisitionSteps(this, kind, id, amount, kind == 1)));
        return;
    default:
        if (UiNameCode::CharacterTier(kind) > 0)
            PopupManager::GetInstance()->ShowPopup18(nullptr, nullptr, nullptr);
        return;
    }
}

void UIManager::ShowAcquisitionAfterEffect(int32_t kind, System::Object* id, int32_t amount)
{
    // The callback looks the manager up again when it runs instead of holding on to this one.
    PopupManager::GetInstance()->ShowPopup58(cv::Delegate<void()>::FromLambda(
        [kind, id = cv::Ref<System::Object>(id), amount] { UIManager::GetInstance()->ShowAcquisition(kind, id.Get(), amount); }));
}
}  // namespace Game
