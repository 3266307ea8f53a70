/*
 * Shows roster units in a row of reused slots and routes both switch buttons through one path.
 * Turn either calls Done directly or hands it to the server request as the callback, so running
 * the continuation and closing stay together in Done. The continuation and the message arrive
 * through ReceiveCall as untyped arguments, cast on arrival.
 */
#include "Game/UI/Screens/Misc/AutoSettingPanel.h"

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// Gives null for a missing parent or a slot with too few children, so callers test the result
// before using it. Only the upper bound is checked: index must not be negative.
template <class T>
T* AutoSlotPart(VexraEngine::Transform* parent, int32_t index)
{
    return parent != nullptr && index < parent->get_childCount() ? parent->GetChild(index)->GetComponent<T>() : nullptr;
}

// A current value over its total; a unit without a total shows an empty gauge (no division by 0).
float AutoGaugeShare(int32_t value, int32_t total)
{
    // The casts keep the fraction: 30 of 120 gives 0.25, where integer division would give 0. The
    // share is not clamped here.
    return total > 0 ? static_cast<float>(value) / static_cast<float>(total) : 0.0f;
}
}  // namespace

void AutoSettingPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call == cv::Str(CV_LIT(kLabelCall)))
        SetLabel(ScreenParts::ArgAt(args, 0));
    else if (call == cv::Str(CV_LIT(kSetupCall)))
        Setup(cv::As<cv::Delegate<void()>>(ScreenParts::ArgAt(args, 0)));
}

void AutoSettingPanel::SetLabel(System::Object* text)
{
    if (auto* label = AutoSlotPart<NGUI::UILabel>(get_transform(), 1))
        label->set_text(cv::Str(cv::As<System::String>(text)));
}

void AutoSettingPanel::ShowUnits()
{
    if (unitRow == nullptr || unitRow->get_childCount() == 0)
        return;
    // Hiding the whole row first keeps slots from an earlier, longer list out of sight; the loop
    // shows again only those it fills.
    GameSceneManager::DeactivateChildren(unitRow);
    cv::List<CharacterUnitModel*>* units = UnitRosterManager::get_Instance()->GetList(0);
    const int32_t count = units != nullptr ? units->get_Count() : 0;
    VexraEngine::GameObject* slotTemplate = unitRow->GetChild(0)->get_gameObject();
    for (int32_t j = 0; j < count; ++j)
    {
        CharacterUnitModel* unit = units->get_Item(j);
        // Existing slots are reused and a clone of child 0 is added only past the last one, so
        // repeated calls don't pile up slots.
        VexraEngine::Transform* slot =
            j < unitRow->get_childCount()
                ? unitRow->GetChild(j)
                : NGUI::NGUITools::AddChild(unitRow->get_gameObject(), slotTemplate)->get_transform();
        slot->get_gameObject()->SetActive(true);
        if (auto* icon = AutoSlotPart<NGUI::UISprite>(slot, 0))
            icon->set_spriteName(unit->GetDisplayName());
        // A state above 0 fills both gauges whatever the unit's current values are.
        const bool full = unit->data != nullptr && unit->data->state > 0;
        if (auto* first = AutoSlotPart<NGUI::UIProgressBar>(slot, 1))
            first->set_value(full ? 1.0f : AutoGaugeShare(unit->GetCurrentStatA(), unit->ComputeStatA()));
        if (auto* second = AutoSlotPart<NGUI::UIProgressBar>(slot, 2))
            second->set_value(full ? 1.0f : AutoGaugeShare(unit->GetCurrentStatB(), unit->ComputeStatB()));
        slot->set_localPosition(GameSceneManager::CenteredRowOffset(count, j, kSlotSpacing));
    }
}

void AutoSettingPanel::Done()
{
    // The continuation runs before the close is requested, and onDone is kept, so another Done
    // would run it again.
    if (onDone != nullptr)
        onDone->Invoke();
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}

void AutoSettingPanel::Turn(int32_t value)
{
    UserCollectionModel* collection = UserCollectionModel::get_Instance();
    if (collection->IsEntryActive(kAutoEntry) == (value != 0))
    {
        Done();
        return;
    }
    collection->RequestSwitch(kAutoEntry, value, cv::Bind<&AutoSettingPanel::Done>(this));
}

void AutoSettingPanel::Cancel() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }
}  // namespace Game
