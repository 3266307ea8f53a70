/*
 * Drives a popup with two views over the current party: the party view, with options and slots,
 * and the record list, with pooled rows and selectable slots. Refresh builds the parts on its
 * first run, then picks the view by whether the session has an active record. ShowParty and
 * ShowRecordList set listMode, which decides what a slot click does. Options and slots carry their
 * number or unit serial in a LongTag, written when they are drawn and read back by the click
 * handlers, so the tags must be kept in step with what is shown.
 */
#include "Game/UI/Screens/PartyRecords/PartyRecordListPanel.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
using ScreenParts::ChildAt;
using ScreenParts::SetShown;

// Makes a string from a pointer whose length is known only at run time, for names that come from a
// table or a parameter; the terminator is not counted.
cv::Str PartyRecordKey(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

// Null stands both for no current party and for a slot without a member, so callers draw the two
// cases alike.
CharacterUnitModel* PartyRecordUnitAt(int32_t slot)
{
    UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty();
    return party != nullptr ? party->GetMemberAt(slot) : nullptr;
}

void PartyRecordSetTag(VexraEngine::Transform* at, int64_t value)
{
    if (!ScreenParts::IsLive(at))
        return;
    // An existing tag is reused and one is added only where none is found, so repeated redraws do
    // not pile up components on the same object.
    LongTag* tag = at->get_gameObject()->GetComponent<LongTag>();
    if (!ScreenParts::IsLive(tag))
        tag = at->get_gameObject()->AddComponent<LongTag>();
    tag->value = value;
}

void PartyRecordSetBar(VexraEngine::Transform* slot, const char16_t* name, float value)
{
    VexraEngine::Transform* at = ScreenParts::IsLive(slot) ? slot->Find(PartyRecordKey(name)) : nullptr;
    if (auto* bar = ScreenParts::PartOf<NGUI::UIProgressBar>(at))
        bar->set_value(value);
}

// The slot's icon shown with the unit's sprite, or hidden; the tag takes the unit's serial or 0.
void PartyRecordShowUnit(VexraEngine::Transform* slot, CharacterUnitModel* unit)
{
    // The tag is written for an empty slot too: the 0 replaces the serial of a unit that stood
    // there before, which a click would otherwise still select.
    PartyRecordSetTag(slot, unit != nullptr ? unit->GetUnitKey() : 0);
    VexraEngine::Transform* icon = ChildAt(slot, 0);
    SetShown(icon, unit != nullptr);
    if (unit != nullptr)
        if (auto* sprite = ScreenParts::PartOf<NGUI::UISprite>(icon))
            sprite->set_spriteName(unit->GetDisplayName());
}

void PartyRecordText(VexraEngine::Transform* at, cv::Str text)
{
    if (auto* label = ScreenParts::PartOf<NGUI::UILabel>(at))
        label->set_text(text);
}
}  // namespace

void PartyRecordListPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>*)
{
    if (call == cv::Str(CV_LIT(kRefreshCall)))
        Refresh();
}

void PartyRecordListPanel::Initialise()
{
    // Refresh takes a set cachedTransform as the sign that building has been done. As it is set
    // first, a build that stops at the error below is not tried again by later refreshes.
    cachedTransform = get_transform();
    header = ChildAt(cachedTransform, 0);
    body = ChildAt(cachedTransform, 1);
    options = ChildAt(body, 0);
    listArea = ChildAt(body, 1);
    partyArea = ChildAt(body, 2);
    recordWrap = ScreenParts::PartAt<NGUI::UIWrapContent>(listArea, {0});
    if (options == nullptr || partyArea == nullptr)
    {
        GameLog::Error(CV_LIT(u"Popup 15 lacks its options or its party area: nothing is built"));
        return;
    }
    for (int32_t k = 0; k < options->get_childCount(); ++k)
    {
        VexraEngine::Transform* option = options->GetChild(k);
        // The option's index is kept on the object itself, where OnOptionClicked reads it back as
        // the selected option.
        PartyRecordSetTag(option, k);
        // The options beyond the four keys are left unlabelled.
        if (k < 4)
            PartyRecordText(ChildAt(option, 2),
                            Localization::Format(CV_LIT(kOptionFormatKey),
                                                 Localization::Get(PartyRecordKey(kOptionKeys[k])), nullptr));
    }
    if (recordWrap != nullptr && ScreenParts::IsLive(recordRowPrefab))
    {
        for (int32_t i = 0; i < rowPoolSize; ++i)
        {
            VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(recordWrap->get_gameObject(), recordRowPrefab);
            if (auto* button = row->GetComponent<NGUI::UIButton>(); ScreenParts::IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&PartyRecordListPanel::OnRowClicked>(this));
        }
        // Collected after the loop, so that the rows just added are among the children the wrapper
        // gathers. InitRecordRow then fills a row whenever the wrapper gives it a data index.
        recordWrap->CollectActiveChildren();
        recordWrap->onInitializeItem = cv::Bind<&PartyRecordListPanel::InitRecordRow>(this);
    }
}

void PartyRecordListPanel::Refresh()
{
    if (cachedTransform == nullptr)
        Initialise();
    SetShown(header, false);
    SetShown(body, true);
    ServerSessionData* session = ServerSessionData::get_Instance();
    // Without an active record there is nothing to list, so the party view is shown and the row
    // wrapper is left untouched.
    if (!session->HasActiveRecord())
    {
        ShowParty();
        return;
    }
    if (recordWrap != nullptr)
    {
        recordWrap->ShowFirstItems(session->GetEntryCount());
        recordWrap->RepositionChildren(false, 0);
    }
    ShowRecordList();
}

// Null until the slot has been made, since slots are children added on demand by ShowParty.
VexraEngine::Transform* PartyRecordListPanel::SlotAt(int32_t j) const { return ChildAt(ChildAt(partyArea, 0), j); }

void PartyRecordListPanel::ShowParty()
{
    listMode = false;
    SetShown(options, true);
    SetShown(listArea, false);
    SetShown(partyArea, true);
    SetShown(ChildAt(body, 5), false);
    SetShown(ChildAt(body, 6), false);
    VexraEngine::Transform* markers = ChildAt(body, 4);
    // Marker 0 belongs to the party view and the others to the record list; ShowRecordList applies
    // the opposite test to the same children.
    for (int32_t i = 0; markers != nullptr && i < markers->get_childCount(); ++i)
        SetShown(markers->GetChild(i), i == 0);
    PartyRecordText(ChildAt(markers, {0, 0}),
                    Localization::Format(CV_LIT(kCounterFormatKey),
                                         cv::BoxValue<int32_t>(ServerSessionData::get_Instance()->GetStoredCount()),
                                         cv::BoxValue<int32_t>(kCounterTotal)));
    // Option 0 is preselected only while nothing is highlighted, so a choice made earlier survives
    // later returns to this view.
    if (optionHighlight == nullptr)
    {
        selectedOption = 0;
        optionHighlight = ChildAt(ChildAt(options, 0), 3);
        SetShown(optionHighlight, true);
    }
    VexraEngine::Transform* slots = ChildAt(partyArea, 0);
    if (slots == nullptr)
        return;
    for (int32_t j = 0; j < kSlotCount; ++j)
    {
        VexraEngine::Transform* slot = ChildAt(slots, j);
        // Slots are made only where missing and are reused afterwards, so each gets its click
        // handler once. As j rises from 0, the slots before it already exist and a new child lands
        // at index j.
        if (slot == nullptr)
        {
            if (!ScreenParts::IsLive(partySlotPrefab))
            {
                GameLog::Error(CV_LIT(u"Popup 15 has no party slot prefab: the party "
                                      u"shows fewer than eight slots"));
                // Slots handled before this point stay as drawn; the remaining ones are neither
                // made nor updated.
                return;
            }
            VexraEngine::GameObject* made = NGUI::NGUITools::AddChild(slots->get_gameObject(), partySlotPrefab);
            if (auto* button = made->GetComponent<NGUI::UIButton>(); ScreenParts::IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&PartyRecordListPanel::OnPartySlotClicked>(this));
            slot = made->get_transform();
        }
        slot->set_localPosition(GameSceneManager::CenteredRowOffset(kSlotCount, j, kSlotSpacing));
        CharacterUnitModel* unit = PartyRecordUnitAt(j);
        PartyRecordShowUnit(slot, unit);
        // An empty slot's level text is not cleared: the label is a child of the icon, which
        // PartyRecordShowUnit has just hidden.
        if (unit != nullptr)
            PartyRecordText(ChildAt(slot, {0, 0}), cv::Format(CV_LIT(u"{0}{1}"), cv::Str(CV_LIT(kLevelPrefix)),
                                                              cv::DecimalText(unit->GetLevel())));
        SetShown(ChildAt(slot, 3), unit == nullptr);
        // The bars show presence, not a measured value: full for a unit and empty without one.
        PartyRecordSetBar(slot, kBarA, unit != nullptr ? 1.0f : 0.0f);
        PartyRecordSetBar(slot, kBarB, unit != nullptr ? 1.0f : 0.0f);
    }
}

void PartyRecordListPanel::ShowRecordList()
{
    if (recordWrap != nullptr)
        recordWrap->RepositionChildren(false, 0);
    listMode = true;
    SetShown(options, false);
    SetShown(listArea, true);
    SetShown(partyArea, true);
    SetShown(ChildAt(body, 5), true);
    SetShown(ChildAt(body, 6), true);
    VexraEngine::Transform* markers = ChildAt(body, 4);
    for (int32_t i = 0; markers != nullptr && i < markers->get_childCount(); ++i)
        SetShown(markers->GetChild(i), i != 0);
    VexraEngine::Transform* slots = ChildAt(partyArea, 0);
    // Goes over the slots that exist and makes none, unlike ShowParty, so with no slots made yet
    // the list view has none to show.
    for (int32_t j = 0; slots != nullptr && j < slots->get_childCount(); ++j)
    {
        VexraEngine::Transform* slot = slots->GetChild(j);
        PartyRecordShowUnit(slot, PartyRecordUnitAt(j));
        // Child 3, which the party view shows on an empty slot, is hidden here for every slot,
        // filled or not.
        SetShown(ChildAt(slot, 3), false);
    }
}

void PartyRecordListPanel::InitRecordRow(VexraEngine::GameObject* row, int32_t, int32_t dataIndex)
{
    if (!ScreenParts::IsLive(row))
        return;
    VexraEngine::Transform* at = row->get_transform();
    // Indices count from 0 and the shown numbers from 1, so index 0 reads 1. Widening before the
    // addition keeps the largest 32-bit index from overflowing.
    PartyRecordText(ChildAt(at, 1), Localization::Format(CV_LIT(kRowNumberKey), static_cast<int64_t>(dataIndex) + 1));
    const bool current = dataIndex == ServerSessionData::get_Instance()->GetCurrentIndex();
    // Both marks are set either way, because a pooled row may come back for another record while
    // still showing the marks of the last one.
    SetShown(ChildAt(at, 5), current);
    SetShown(ChildAt(at, 6), current);
}

void PartyRecordListPanel::OnRowClicked()
{
    if (NGUI::UIButton* button = NGUI::UIButton::current; ScreenParts::IsLive(button))
        selectedRow = button->get_transform();
}

void PartyRecordListPanel::OnOptionClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return;
    VexraEngine::Transform* clicked = button->get_transform();
    selectedOption = LongTag::ValueOn(clicked, 0);
    VexraEngine::Transform* highlight = ChildAt(clicked, 3);
    // The clicked option is lit first and the former one is put out only if it is a different
    // object, so clicking the selected option again leaves it lit.
    SetShown(highlight, true);
    if (optionHighlight != nullptr && optionHighlight != highlight)
        SetShown(optionHighlight, false);
    optionHighlight = highlight;
}

void PartyRecordListPanel::OnPartySlotClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return;
    // In the party view a slot click opens popup 23 and leaves the selection alone; picking units
    // belongs to the list view.
    if (!listMode)
    {
        PopupManager::GetInstance()->ShowPopup23(0);
        return;
    }
    VexraEngine::Transform* slot = button->get_transform();
    if (VexraEngine::Transform* tick = ChildAt(slot, 2))
        SetShown(tick, !tick->get_gameObject()->get_activeSelf());
    const int64_t serial = LongTag::ValueOn(slot, 0);
    // Serial 0 is the tag of a slot without a unit, so there is nothing to add to the selection.
    if (serial == 0)
        return;
    // Each click reverses membership: the first adds the unit's serial and the next takes it out.
    // Units are held by serial and not by slot position.
    if (selectedUnits->Contains(serial))
        selectedUnits->Remove(serial);
    else
        selectedUnits->Add(serial);
}

void PartyRecordListPanel::StartMode()
{
    DataRecordSet::get_Instance()->ActivateFirst();
    // The first record has been activated by now, so it is in place before the mode changes. With
    // no scene manager the activation stands and the mode stays as it was.
    if (GameSceneManager* scenes = GameSceneManager::GetInstance())
        scenes->SetMode(kRecordMode);
}

void PartyRecordListPanel::ShowInfo() { MessageBoxManager::ShowMessageKey(CV_LIT(kInfoKey)); }

void PartyRecordListPanel::ConfirmReset()
{
    // Nothing is reset here: ResetRecord is only handed to the message box as a callback.
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kResetKey)), cv::Bind<&PartyRecordListPanel::ResetRecord>(this),
                            nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void PartyRecordListPanel::ConfirmResetUntitled()
{
    MessageBoxManager::Show(2, Localization::Get(cv::EmptyString()), cv::Bind<&PartyRecordListPanel::ResetRecord>(this),
                            nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void PartyRecordListPanel::ResetRecord()
{
    ServerSessionData::ResetDeviceInfo();
    // Drawn after the reset, so the counter reads the stored count as the reset left it. ShowParty
    // is called directly, which brings up the party view without asking again whether a record is
    // active.
    ShowParty();
}

void PartyRecordListPanel::Close() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

void RegisterPartyRecordClasses(cv::Image* image) { cv::RegisterClass<PartyRecordListPanel>(image); }
}  // namespace Game
