// The field HUD's screen panels: the unit detail panel on a party slot, the message rows with the
// speaker's portrait, the action icons, the unit gauge, the result banner, the step counter, the
// action-order strip, the shaking notice, the event notice and the announcement.
#include "Game/UI/Field/FieldMessageDisplay.h"

#include "Game/Battle/ActionOrderQueue.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/ProgressTextSource.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/UI/Field/FieldDisplayParts.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIPanel.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
using namespace FieldDisplay;

// The unit's party slot (its panel), null when it has none or it was destroyed.
VexraEngine::Transform* SlotOf(BattleUnit* unit)
{
    return unit == nullptr || !HudLive(unit->hudPanel) ? nullptr : unit->hudPanel;
}
}  // namespace

// --- Unit detail panel -----------------------------------------------------------------------------

void FieldMessageDisplay::HideUnitDetail() { HudShow(detailPanel, false); }

// Activates the shared detail panel before refreshing, because RefreshUnitDetail returns at once
// while the panel is inactive. A unit without a live slot leaves the panel exactly as it was.
void FieldMessageDisplay::ShowUnitDetail(BattleUnit* unit)
{
    if (SlotOf(unit) == nullptr)
        return;
    HudShow(detailPanel, true);
    RefreshUnitDetail(unit);
}

// Fills the one detail panel for whichever unit is passed, moving it under that unit's slot first.
// While the panel is hidden this does nothing, so a refresh by itself never opens it;
// ShowUnitDetail does that.
void FieldMessageDisplay::RefreshUnitDetail(BattleUnit* unit)
{
    if (unit == nullptr || !HudLive(detailPanel) || !detailPanel->get_gameObject()->get_activeInHierarchy())
        return;
    VexraEngine::Transform* slot = SlotOf(unit);
    // The slot can be gone while the panel is still open for this unit, so the panel is closed
    // instead of being left with stale contents.
    if (slot == nullptr)
    {
        HudShow(detailPanel, false);
        return;
    }
    // The false argument keeps the panel's local transform instead of its world placement, and the
    // zero position then puts it on the slot's origin.
    detailPanel->SetParent(slot, false);
    detailPanel->set_localPosition(Vector3f::zero);

    // Without a current skill record the default sprite stands in and the count becomes 0, which
    // the code below shows as blank.
    SkillRecord* record = unit->skills.GetCurrentSkillRecord();
    cv::Str iconName = record != nullptr ? record->assetName : cv::Str(kDefaultSkillSprite);
    const int32_t remaining = record != nullptr ? unit->GetEntryCount() : 0;
    // The children are found by index, so their order in the panel matters: child 0 is the frame
    // holding icon and count, child 1 the name label, child 2 the ready marker with its flash.
    VexraEngine::Transform* frame = HudChild(detailPanel, 0);
    auto* icon = HudChildComponent<NGUI::UISprite>(frame, 0);
    auto* count = HudChildComponent<NGUI::UILabel>(frame, 1);
    auto* name = HudChildComponent<NGUI::UILabel>(detailPanel, 1);
    VexraEngine::Transform* ready = HudChild(detailPanel, 2);
    if (HudLive(icon))
        icon->set_spriteName(iconName);
    // Any nonzero skill state counts as not ready: the icon is dimmed, the name is blanked, and
    // the count appears only from 1 upward, so 3 shows "3" while 0 shows nothing.
    if (unit->skills.GetSkillState() != 0)
    {
        HudShow(ready, false);
        HudSetText(name, cv::EmptyString());
        if (HudLive(icon))
            icon->set_color(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        HudSetText(count, remaining >= 1 ? HudDecimal(remaining) : cv::Str(cv::EmptyString()));
        return;
    }
    HudShow(ready, true);
    // A ready skill always has its record (the state says so); its name is the record's key.
    HudSetText(name, record == nullptr ? cv::Str(cv::EmptyString())
                                    : Localization::Get(cv::Concat({HudDecimal(record->id), cv::Str(kSkillNameSuffix)})));
    if (HudLive(icon))
        icon->set_color(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // The flash is requested on each refresh that finds the skill ready, not just on the change to
    // ready, since no earlier state is remembered here.
    if (VexraEngine::Transform* flash = HudChild(ready, 0))
        GameSceneManager::GetInstance()->ShowTemporarily(flash->get_gameObject(), kReadyFlashSeconds, 0.0f);
    HudSetText(count, cv::EmptyString());
}

// --- Message rows ------------------------------------------------------------------------------------

namespace
{
// Writes one row by child index (0 first text, 1 sprite, 2 second text) and then the portrait. The
// portrait belongs to the display and not to the row, so with several rows visible it shows the
// speaker of the row filled last.
void FillMessageRow(FieldMessageDisplay* display, VexraEngine::Transform* row, cv::Str textA, cv::Str textB,
                    cv::Str spriteName, cv::Str portraitName)
{
    HudSetText(HudChildComponent<NGUI::UILabel>(row, 0), textA);
    if (auto* sprite = HudChildComponent<NGUI::UISprite>(row, 1))
        sprite->set_spriteName(spriteName);
    HudSetText(HudChildComponent<NGUI::UILabel>(row, 2), textB);
    VexraEngine::Transform* portrait = display->messagePortrait;
    HudShow(portrait, true);
    VexraEngine::Transform* picture = HudChild(portrait, 0);
    // HidePinnedMessage switches off this child rather than the portrait itself, so showing the
    // parent alone would leave the picture hidden.
    HudShow(picture, true);
    auto* renderer = picture == nullptr ? nullptr : picture->GetComponent<VexraEngine::Renderer>();
    if (HudLive(renderer) && HudLive(renderer->get_material()))
        renderer->get_material()->set_mainTexture(VexraEngine::Resources::Load<VexraEngine::Texture>(portraitName));
}

// A fourth active row: the oldest gives way. A reused row moves to the end of the column first,
// so the children stand oldest first and the one shown last is never the one hidden.
void KeepAtMostThreeRows(VexraEngine::Transform* root, VexraEngine::Transform* shown)
{
    shown->SetSiblingIndex(root->get_childCount() - 1);
    // The caller must have activated the new row already, or it would be missing from this count.
    // With rows A, B and C showing and D added, the order is A B C D, the count is over the limit
    // and A is hidden. One call hides at most one row, which is enough because both callers run it
    // after each row they show.
    if (GameSceneManager::CountActiveChildren(root) <= FieldMessageDisplay::kMaxRows)
        return;
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        if (VexraEngine::Transform* row = root->GetChild(i); row->get_gameObject()->get_activeSelf())
        {
            row->get_gameObject()->SetActive(false);
            return;
        }
}
}  // namespace

// Adds a message row for a unit. Messages from the same unit stack up, while a different unit, or
// keep, first clears what is showing. With keep the row gets no clear timer; otherwise the timer
// restarts with each message, so the stack disappears together after the last one.
void FieldMessageDisplay::ShowUnitMessage(BattleUnit* unit, cv::Str textA, cv::Str textB, cv::Str spriteName,
                                          cv::Str portraitName, bool keep)
{
    if (unit == nullptr || !HudLive(messageRoot))
        return;
    const int64_t key = unit->GetControllerData();
    if (key != messageUnitKey || keep)
    {
        messageUnitKey = key;
        // This must come before the new row is taken and activated, otherwise the new row would be
        // hidden along with the old ones.
        GameSceneManager::SetChildrenActive(messageRoot, false);
        HudShow(messagePortrait, false);
    }
    VexraEngine::Transform* row = HudTakeItem(messageRoot, messageRowPrefab);
    if (row == nullptr)
        return;
    row->get_gameObject()->SetActive(true);
    // The pinned row is found by name, so a taken row must not keep that name, or
    // ShowPinnedMessage and HidePinnedMessage would act on this ordinary message.
    row->get_gameObject()->set_name(cv::Str(kUnitRowName));
    KeepAtMostThreeRows(messageRoot, row);
    // The layout runs after the oldest row has given way, so the remaining rows are spaced without
    // a gap for it.
    GameSceneManager::LayoutActiveChildren(messageRoot, false, kRowSpacing, 0);
    // A timer left over from an earlier message would clear this new row too early, so it is
    // stopped even when keep means no new one will start.
    if (messageClearRoutine != nullptr)
    {
        StopCoroutine(messageClearRoutine);
        messageClearRoutine = nullptr;
    }
    FillMessageRow(this, row, textA, textB, spriteName, portraitName);
    if (!keep)
        messageClearRoutine = StartCoroutine(PlayRoutine::Make(MessageClearSteps(kMessageClearSeconds)));
}

// Shows or updates the single pinned row, recognised by its name, so repeated calls rewrite that
// row instead of adding more. It starts no clear timer of its own, and it shares the row limit,
// the portrait and messageUnitKey with ShowUnitMessage.
void FieldMessageDisplay::ShowPinnedMessage(int64_t unitKey, cv::Str textA, cv::Str textB, cv::Str spriteName,
                                            cv::Str portraitName, bool force)
{
    if (!HudLive(messageRoot))
        return;
    if (GameSceneManager::CountActiveChildren(messageRoot) <= 1)
        HudShow(messagePortrait, false);
    // The same rule as in ShowUnitMessage: rows of another unit never stay beside the new one, and
    // force clears the column even for the same unit.
    if (unitKey != messageUnitKey || force)
    {
        messageUnitKey = unitKey;
        GameSceneManager::SetChildrenActive(messageRoot, false);
        HudShow(messagePortrait, false);
    }
    VexraEngine::Transform* row = messageRoot->Find(cv::Str(kPinnedRowName));
    if (!HudLive(row))
    {
        if (!HudLive(messageRowPrefab))
            return;
        row = NGUI::NGUITools::AddChild(messageRoot->get_gameObject(), messageRowPrefab)->get_transform();
        // The name is what lets the next call, and HidePinnedMessage, find this row again.
        row->get_gameObject()->set_name(cv::Str(kPinnedRowName));
    }
    // Activation comes before the limit check, which counts active rows only.
    row->get_gameObject()->SetActive(true);
    KeepAtMostThreeRows(messageRoot, row);
    GameSceneManager::LayoutActiveChildren(messageRoot, false, kRowSpacing, 0);
    FillMessageRow(this, row, textA, textB, spriteName, portraitName);
}

// Takes away the pinned row and the picture but leaves other rows and messageUnitKey alone, so a
// further message from the same unit still joins the rows already showing.
void FieldMessageDisplay::HidePinnedMessage()
{
    VexraEngine::Transform* row = HudLive(messageRoot) ? messageRoot->Find(cv::Str(kPinnedRowName)) : nullptr;
    if (!HudLive(row))
        return;
    HudShow(row, false);
    HudShow(HudChild(messagePortrait, 0), false);
}

void FieldMessageDisplay::ClearMessages()
{
    // Resetting the key makes the next message with a nonzero key start a fresh column.
    messageUnitKey = 0;
    if (HudLive(messageRoot))
        GameSceneManager::SetChildrenActive(messageRoot, false);
    HudShow(messagePortrait, false);
}

// Waits and then clears the messages. ShowUnitMessage keeps the running coroutine in
// messageClearRoutine so that a newer message can cancel it.
cv::Coroutine FieldMessageDisplay::MessageClearSteps(float delay)
{
    cv::Ref<FieldMessageDisplay> self(this);
    co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    // The display may have been destroyed during the wait, so it is reached through the reference
    // and tested before use.
    if (self.IsNull())
        co_return;
    self->ClearMessages();
}

// --- Action icons, gauge, banner, counter --------------------------------------------------------------

void FieldMessageDisplay::AddActionIcon(cv::Str spriteName, NGUI::EventDelegate::Callback* callback)
{
    VexraEngine::Transform* icon = HudTakeItem(actionIconRoot, actionIconPrefab);
    if (icon == nullptr)
        return;
    icon->get_gameObject()->SetActive(true);
    if (auto* sprite = HudChildComponent<NGUI::UISprite>(icon, 0))
        sprite->set_spriteName(spriteName);
    // Set replaces the handlers already on the button instead of adding to them, so an icon used
    // before does not also fire its earlier callback.
    if (auto* button = icon->GetComponent<NGUI::UIButton>(); HudLive(button))
        NGUI::EventDelegate::Set(button->onClick, callback);
    // The active icons are counted first because each centred position depends on the total.
    // Adding one therefore moves the others as well.
    int32_t shown = 0;
    for (int32_t i = 0; i < actionIconRoot->get_childCount(); ++i)
        shown += actionIconRoot->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
    // The counter k advances only on active children, so hidden icons leave no gap: with children
    // 0 and 2 active, they take places 0 and 1 of 2.
    for (int32_t i = 0, k = 0; i < actionIconRoot->get_childCount(); ++i)
        if (VexraEngine::Transform* child = actionIconRoot->GetChild(i); child->get_gameObject()->get_activeSelf())
            child->set_localPosition(GameSceneManager::CenteredRowOffset(shown, k++, float(kIconSpacing)));
}

// Updates the gauge fill on each call, but writes caption and value only when the bar goes from
// hidden to shown. New caption arguments passed while the bar is visible take effect after it has
// been hidden once.
void FieldMessageDisplay::SetGauge(int32_t value, cv::Str captionKey, int32_t current, int32_t maximum)
{
    if (!HudLive(gaugeBar))
        return;
    // Zero or less hides the bar and empties it, so the next positive amount passes through the
    // branch below and writes the caption anew.
    if (current <= 0)
    {
        HudShowComponent(gaugeBar, false);
        gaugeBar->set_value(0.0f);
        return;
    }
    if (!gaugeBar->get_gameObject()->get_activeInHierarchy())
    {
        VexraEngine::Transform* caption = gaugeBar->get_transform()->Find(cv::Str(kGaugeCaptionName));
        auto* captionLabel = HudLive(caption) ? caption->GetComponent<NGUI::UILabel>() : nullptr;
        HudSetText(captionLabel, Localization::Get(captionKey));
        HudSetText(HudChildComponent<NGUI::UILabel>(caption, 0), cv::Concat({cv::Str(kGaugeValuePrefix), HudDecimal(value)}));
        HudShowComponent(gaugeBar, true);
    }
    // The kit's float quotient, without dividing by a maximum of 0.
    gaugeBar->set_value(UIManager::BarRatio(current, maximum));
}

void FieldMessageDisplay::ShowResultBanner(cv::Str textA, cv::Str textB, ColorRGBAf colour)
{
    if (!HudLive(resultBanner))
        return;
    auto* labelA = HudChildComponent<NGUI::UILabel>(resultBanner, 0);
    auto* sprite = HudChildComponent<NGUI::UISprite>(resultBanner, 1);
    auto* labelB = HudChildComponent<NGUI::UILabel>(resultBanner, 2);
    HudSetText(labelA, textA);
    HudSetText(labelB, textB);
    if (HudLive(labelA))
        labelA->set_color(colour);
    if (HudLive(sprite))
        sprite->set_color(colour);
    if (HudLive(labelB))
        labelB->set_color(colour);
    // The pop comes last, so the banner appears with its new texts and colours already in place.
    if (auto* panel = resultBanner->GetComponent<NGUI::UIPanel>(); HudLive(panel))
        GameSceneManager::GetInstance()->PopPanel(panel, 4, 1.0f, 0.0f);
}

void FieldMessageDisplay::SetStepCounter(int32_t current, int32_t end)
{
    if (!HudLive(stepCounter))
        return;
    // The current step counts from 0 and is displayed from 1, so 0 shows "1". Widening to 64 bits
    // keeps the addition, and the subtraction below, from overflowing.
    HudSetText(HudChildComponent<NGUI::UILabel>(stepCounter, 0), HudDecimal(int64_t(current) + 1));
    const int64_t remaining = int64_t(end) - current;
    VexraEngine::Transform* bar = HudChild(stepCounter, 1);
    // The bar appears when five or fewer steps remain and fills as they run out. With end 10,
    // current 4 leaves 6 and hides it, current 5 leaves 5 and gives 1/6, and current 10 leaves 0
    // and gives a full bar.
    HudShow(bar, remaining < 6);
    if (remaining <= 5)
        if (auto* progress = HudChildComponent<NGUI::UIProgressBar>(stepCounter, 1))
            progress->set_value(float(6 - remaining) / 6.0f);
}

// --- The action-order strip ----------------------------------------------------------------------------

void FieldMessageDisplay::RefreshActionOrder()
{
    VexraEngine::Transform* icons = HudChild(orderPanel, 0);
    if (icons == nullptr)
        return;
    // Hiding the icons first means that a shorter queue leaves no surplus icons from the previous
    // refresh; the loop reactivates just those it fills.
    GameSceneManager::SetChildrenActive(icons, false);
    ActionOrderQueue* queue = ActionOrderQueue::get_Instance();
    const int32_t entries = queue->get_Entries()->get_Count();
    const int32_t count = entries < kMaxOrderIcons ? entries : kMaxOrderIcons;
    for (int32_t j = 0; j < count; ++j)
    {
        ActionOrderEntry* entry = queue->EntryAfterCurrent(j);
        // Icons are reused by position. The loop runs upward from 0 and a new icon is added as the
        // last child, so icon j stays child j.
        VexraEngine::Transform* icon = HudChild(icons, j);
        if (icon == nullptr)
        {
            if (!HudLive(orderIconPrefab))
                return;
            icon = NGUI::NGUITools::AddChild(icons->get_gameObject(), orderIconPrefab)->get_transform();
        }
        icon->get_gameObject()->SetActive(true);
        if (auto* sprite = HudChildComponent<NGUI::UISprite>(icon, 0))
            sprite->set_spriteName(cv::Concat({entry->iconName, cv::Str(kOrderIconSuffix)}));
        if (HudLive(orderFrame))
        {
            // The first entry alone decides the frame colour: a key found in the battle unit list
            // gives the ally colour, otherwise the enemy colour.
            if (j == 0)
                orderFrame->set_color(BattleUnitList::get_Instance()->FindByController(entry->unitKey) != nullptr
                                          ? allyColour
                                          : enemyColour);
            GameSceneManager::GetInstance()->ReactivateNextFrame(orderFrame->get_gameObject());
        }
        // HideOrderBadge looks the icon up by this name, so both must format the unit key in the
        // same way.
        icon->get_gameObject()->set_name(HudDecimal(entry->unitKey));
        const Vector3f target = GameSceneManager::ColumnOffset(j, kOrderSpacing, 0);
        // The icon starts one spacing away from its place on the y axis, and the slide then brings
        // it in. The start position must be set before the coroutine runs, because the coroutine
        // moves on from wherever the icon is.
        icon->set_localPosition(Vector3f(target.x, target.y - float(kOrderSpacing), target.z));
        StartCoroutine(PlayRoutine::Make(OrderSlideSteps(icon, target)));
    }
}

// Eases the icon toward its place by covering a share of the remaining distance each frame: at a
// share of 0.2, a distance of 100 becomes 80, then 64. The elapsed time ends the slide, not
// arrival at the target.
cv::Coroutine FieldMessageDisplay::OrderSlideSteps(VexraEngine::Transform* icon, Vector3f target)
{
    cv::Ref<VexraEngine::Transform> moved(icon);
    float left = kOrderSlideSeconds;
    // The icon can be destroyed between two frames, so the reference is tested again before each
    // move.
    while (left > 0.0f && !moved.IsNull())
    {
        const float dt = VexraEngine::Time::get_deltaTime();
        moved->set_localPosition(VexraEngine::Vector3::Lerp(moved->get_localPosition(), target, dt * kOrderSlideRate));
        left -= dt;
        co_yield nullptr;
    }
}

// Hides one numbered badge on a unit's icon in the strip. It relies on the icon name set by
// RefreshActionOrder and on badges named by their number; if the unit has no icon or the badge is
// absent, nothing happens.
void FieldMessageDisplay::HideOrderBadge(int64_t unitKey, int32_t number)
{
    VexraEngine::Transform* icons = HudChild(orderPanel, 0);
    if (icons == nullptr)
        return;
    VexraEngine::Transform* badges = icons->Find(cv::Concat({HudDecimal(unitKey), cv::Str(kOrderBadgePathSuffix)}));
    if (!HudLive(badges))
        return;
    HudShow(badges->Find(HudDecimal(number)), false);
}

// --- Notices and the announcement ----------------------------------------------------------------------

void FieldMessageDisplay::ShowNotice()
{
    if (!HudLive(noticeObject))
        return;
    // The object is made visible before the shake starts, and HideNotice is handed to the shake
    // routine as the callback that puts it away.
    HudShow(noticeObject, true);
    StartCoroutine(GameSceneManager::GetInstance()->CreateShakeRoutine(
        noticeObject, 40, 30, cv::Bind<&FieldMessageDisplay::HideNotice>(this), false, Vector3f(40, 0, 0), -0.8f));
}

void FieldMessageDisplay::HideNotice() { HudShow(noticeObject, false); }

// Brings the event label in line with the collection's entry 2, which must be active with a value
// above 0 while a play controller is live. If the collection is not available, the label keeps its
// present state.
void FieldMessageDisplay::RefreshEventLabel()
{
    if (!UserCollectionModel::IsAvailable(-1) || !HudLive(eventLabel))
        return;
    UserCollectionModel* collection = UserCollectionModel::get_Instance();
    const bool entryActive = collection->IsEntryActive(2) && collection->GetEntryValue(2) > 0;
    if (entryActive && HudLive(playController))
    {
        // A label already showing is left alone, so its text is looked up only when it appears and
        // not on every refresh.
        if (eventLabel->get_gameObject()->get_activeSelf())
            return;
        eventLabel->set_text(Localization::Format(cv::Str(kEventLabelKey), DataRecordSet::get_Instance()->GetEventText(),
                                                  nullptr));
        HudShowComponent(eventLabel, true);
        return;
    }
    if (eventLabel->get_gameObject()->get_activeSelf())
        HudShowComponent(eventLabel, false);
}

// Starts the timed announcement, clears the action icons, and sets the stage label, which is
// visible only in state 6, where it carries the bonus amount as a whole number.
void FieldMessageDisplay::ShowAnnouncement()
{
    StartCoroutine(PlayRoutine::Make(AnnouncementSteps()));
    if (HudLive(actionIconRoot))
        GameSceneManager::SetChildrenActive(actionIconRoot, false);
    if (!HudLive(stageLabel))
        return;
    if (UserProfile::get_Instance()->GetStateCode() == 6)
    {
        const float rate = CharacterGroupManager::get_Instance()->GetBonusAmount(false);
        stageLabel->set_text(Localization::Format(cv::Str(kStageLabelKey), ValueConvert::ToInt(cv::BoxValue(rate))));
        HudShowComponent(stageLabel, true);
    }
    else
    {
        HudShowComponent(stageLabel, false);
    }
}

// Runs the announcement: a 0.3 second wait, text, sound and fade-in, then a 1.5 second hold before
// the fade-out. The controls are made visible as the fade-out begins, not after it ends.
cv::Coroutine FieldMessageDisplay::AnnouncementSteps()
{
    cv::Ref<FieldMessageDisplay> self(this);
    const int32_t progress = DataRecordSet::get_Instance()->GetLinkedValueIfSet();
    const int32_t stage = UserProfile::get_Instance()->GetStateCode();
    // The text is chosen before the first wait, so later changes to the records do not affect it.
    // The progress test wins over the stage: progress 4 with stage 6 gives the stage text,
    // progress 0 with stage 2 the progress text, and progress 0 with stage 3 an empty text.
    cv::Str text = progress == 1 || progress == 4 ? DataRecordSet::get_Instance()->GetStageText()
                   : stage == 2 || stage == 6     ? ProgressTextSource::GetText()
                                                  : cv::Str(cv::EmptyString());
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.3f);
    if (self.IsNull())
        co_return;
    auto* panel = HudLive(self->announcePanel) ? self->announcePanel->GetComponent<NGUI::UIPanel>() : nullptr;
    HudSetText(HudChildComponent<NGUI::UILabel>(self->announcePanel, 0), text);
    if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager(); HudLive(sounds) && HudLive(self->announceClip))
        sounds->PlayEffect(self->announceClip, false, false);
    if (HudLive(panel))
        GameSceneManager::GetInstance()->FadeInPanel(panel, 1, 0.0f);
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.5f);
    // Both the display and the panel are tested again after the hold, since either may have been
    // destroyed meanwhile.
    if (self.IsNull())
        co_return;
    if (HudLive(panel))
        GameSceneManager::GetInstance()->FadeOutPanel(panel, 1, 0.0f);
    self->SetControlsVisible(true);
    DataRecordSet* records = DataRecordSet::get_Instance();
    // The guide opens after the controls are back, and auto mode suppresses it.
    if (records->HasFieldGuide() && !self->autoMode && records->IsKind2())
        GameFieldManager::GetOrCreateInstance()->ShowSimple(10, nullptr);
}
}  // namespace Game
