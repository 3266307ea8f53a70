/*
 * Shows the play settings and applies changes to them: the rate, the switch, the target options
 * and each unit's mode. The handlers write to UserOptions and then call Refresh, which redraws the
 * whole panel from there, so the widgets never hold the settings themselves. The first Refresh
 * finds the rows by child position, and the unit items are built once and reused until the number
 * of units changes. The profile's state code decides what may be edited, saved or closed. A guide
 * can also step through the rows, each step bound as the callback of the one before.
 */
#include "Game/UI/Screens/Misc/PlaySettingsPanel.h"

#include <cmath>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Localization.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"

namespace Game
{
namespace
{
// A null parent or an index out of range gives null, so lookups can be nested several levels deep
// without a check at each level.
VexraEngine::Transform* SettingsChild(VexraEngine::Transform* parent, int32_t index)
{
    return parent != nullptr && index >= 0 && index < parent->get_childCount() ? parent->GetChild(index) : nullptr;
}

template <class T>
T* SettingsPart(VexraEngine::Transform* at)
{
    return at != nullptr ? at->GetComponent<T>() : nullptr;
}

int32_t SettingsProfileState() { return UserProfile::get_Instance()->GetStateCode(); }
}  // namespace

PlaySettingsPanel::PlaySettingsPanel()
    : frameSpriteActive(CV_LIT(u"unit_frame_active")), frameSpriteIdle(CV_LIT(u"unit_frame_idle"))
{
}

void PlaySettingsPanel::FindParts()
{
    // Refresh comes here only while root is null, so setting it also keeps the rate callback from
    // being added again on later refreshes. The child order is fixed: the guide steps address the
    // first four rows by the same positions.
    root = get_transform();
    rateRow = SettingsChild(root, 0);
    switchRow = SettingsChild(root, 1);
    unitRow = SettingsChild(root, 2);
    optionRow = SettingsChild(root, 3);
    lockCover = SettingsChild(root, 4);
    if (auto* bar = SettingsPart<NGUI::UIProgressBar>(rateRow))
        NGUI::EventDelegate::Add(bar->onChange, cv::Bind<&PlaySettingsPanel::OnRateChanged>(this));
}

VexraEngine::Transform* PlaySettingsPanel::UnitGrid() const { return SettingsChild(SettingsChild(SettingsChild(unitRow, 0), 0), 0); }

void PlaySettingsPanel::OnShow()
{
    // Comes first because it sets root, which the guide step needs to find its targets.
    Refresh();
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field != nullptr && field->CanInteract(kGuideKind) && field->GetCurrentGuide() == kGuideKind)
        ShowGuideStep();
}

void PlaySettingsPanel::Refresh()
{
    if (root == nullptr)
        FindParts();
    UserOptions* options = UserOptions::get_Instance();
    const int32_t state = SettingsProfileState();

    // The rate: the bar at rate / 0.9, the labels at the whole percentage.
    const float rate = options->GetStopRatio();
    // A rate of 0.45 shows as 45 in the labels and, with the scale of 0.9, puts the bar at 0.5.
    const cv::Str number = cv::DecimalText(std::lround(rate * 100.0f));
    auto* bar = SettingsPart<NGUI::UIProgressBar>(rateRow);
    if (bar != nullptr)
    {
        // Setting the bar's value can fire onChange, which would bring OnRateChanged back into
        // Refresh and write the rate again. The flag makes that handler return at once.
        refreshing = true;
        bar->set_value(rate / kRateScale);
        refreshing = false;
    }
    if (auto* label = SettingsPart<NGUI::UILabel>(switchRow))
        label->set_text(number + MenuParts::TextOf(kRateSuffix));
    if (auto* label = SettingsPart<NGUI::UILabel>(optionRow))
        label->set_text(cv::Format(Localization::Get(MenuParts::TextOf(kRateKey)), number.Get()));
    if (state == kPlayingState)
    {
        if (auto* widget = SettingsPart<NGUI::UIWidget>(rateRow))
            widget->set_alpha(0.2f);
        if (bar != nullptr)
            bar->set_enabled(false);
    }

    // The options' lock.
    auto* optionWidget = SettingsPart<NGUI::UIWidget>(optionRow);
    const bool editing = state == kEditingState;
    // Options are unlocked only when the profile is in the editing state and its map icon flag is
    // set. The cover appears when editing lacks the flag; in other states the options are just
    // dimmed, without the cover.
    const bool unlocked = editing && UserProfile::get_Instance()->GetMapIconFlag();
    if (optionWidget != nullptr)
        optionWidget->set_alpha(unlocked ? 1.0f : 0.1f);
    if (lockCover != nullptr)
        lockCover->get_gameObject()->SetActive(editing && !unlocked);

    // The switch.
    VexraEngine::Transform* track = SettingsChild(switchRow, 0);
    const bool on = options->GetActionSwitch();
    if (auto* label = SettingsPart<NGUI::UILabel>(SettingsChild(switchRow, 1)))
        label->set_text(Localization::Get(MenuParts::TextOf(on ? kSwitchOnKey : kSwitchOffKey)));
    if (VexraEngine::Transform* knob = SettingsChild(track, 0))
        knob->set_localPosition(Vector3f(on ? 10.0f : -10.0f, 0.0f, 0.0f));
    if (auto* lamp = SettingsPart<NGUI::UISprite>(SettingsChild(track, 1)))
        lamp->set_color(on ? ColorRGBAf(1.0f, 153.0f / 255.0f, 0.0f, 1.0f)
                           : ColorRGBAf(1.0f, 1.0f, 1.0f, 70.0f / 255.0f));

    // The options, by position in the name list.
    cv::List<cv::Str>* names = UserOptions::FlagNames();
    // Name i belongs to child i of the option row, whose own child 1 is the sprite. A name without
    // a matching child is skipped.
    for (int32_t i = 0; i < names->get_Count(); ++i)
        if (auto* sprite = SettingsPart<NGUI::UISprite>(SettingsChild(SettingsChild(optionRow, i), 1)))
            sprite->set_spriteName(MenuParts::TextOf(options->IsTargetFlagOn(names->get_Item(i)) ? kOptionOnSprite : kOptionOffSprite));

    // The units, from the last to the first; kind-2 units have no item.
    VexraEngine::Transform* grid = UnitGrid();
    if (grid == nullptr)
        return;
    BattleUnitList* list = BattleUnitList::get_Instance();
    const int32_t count = list->get_Count();
    if (count != lastUnitCount)
        NGUI::NGUITools::DestroyChildren(grid);
    // Read after the possible clearing above, so both a changed count and a first showing lead to
    // building. With an unchanged count the existing items are only filled again.
    const bool building = grid->get_childCount() == 0;
    lastUnitCount = count;
    // With three units of which unit 1 is kind 2, the children are named "2" and "0", in that
    // order; unit 0 is then at child position 1.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        BattleUnit* unit = list->GetAt(i);
        if (unit == nullptr || unit->get_IsKind2())
            continue;
        VexraEngine::Transform* item = nullptr;
        if (building)
        {
            if (itemPrefab == nullptr)
                continue;
            item = NGUI::NGUITools::AddChild(grid->get_gameObject(), itemPrefab)->get_transform();
            item->get_gameObject()->set_name(cv::DecimalText(i));
            // The handler is added only when the item is made, so refilling an item does not add
            // it a second time.
            if (auto* button = item->GetComponent<NGUI::UIButton>())
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&PlaySettingsPanel::OnUnitButton>(this));
        }
        else
        {
            // By the unit's index in its name: a skipped unit leaves no item, so child positions
            // would not match the units' indices.
            item = grid->Find(cv::DecimalText(i));
        }
        if (item != nullptr)
            FillUnitItem(item, unit);
    }
    // Refilling moves no items, so the grid is laid out only after new ones were added.
    if (building)
        if (auto* layout = grid->GetComponent<NGUI::UIGrid>())
        {
            layout->repositionNow = true;
            layout->Reposition();
        }
}

void PlaySettingsPanel::FillUnitItem(VexraEngine::Transform* item, BattleUnit* unit)
{
    // The tag ties the item to its unit: OnUnitButton reads this value back from the clicked
    // button to find the unit.
    if (auto* tag = item->GetComponent<LongTag>())
        tag->set_Value(unit->GetControllerData());
    VexraEngine::Transform* face = SettingsChild(item, 0);
    auto* label = SettingsPart<NGUI::UILabel>(face);
    auto* frame = SettingsPart<NGUI::UISprite>(SettingsChild(face, 1));
    // The texture is loaded by the model's display name. A unit without such a model keeps the
    // picture the item already has.
    if (auto* picture = SettingsPart<NGUI::UITexture>(SettingsChild(face, 0)))
        if (CharacterUnitModel* model = unit->GetControllerKind1())
            picture->set_mainTexture(VexraEngine::Resources::Load<VexraEngine::Texture>(model->GetDisplayName()));
    const int32_t mode = UserOptions::get_Instance()->GetUnitMode(unit);
    // A mode outside 0 to 2 leaves the frame and label as they are; the tag and picture are
    // already set by then.
    if (mode < 0 || mode > 2)
        return;
    const bool idle = mode == 0;
    if (frame != nullptr)
    {
        // Sprite and colour together tell the modes apart: mode 0 has the idle sprite, modes 1 and
        // 2 share the active one, and only mode 1 changes the frame's colour.
        frame->set_spriteName(idle ? frameSpriteIdle : frameSpriteActive);
        frame->set_color(mode == 1 ? frameColourMode1 : frameColour);
    }
    if (label != nullptr)
    {
        label->set_color(mode == 2 ? labelColourMode2 : mode == 1 ? labelColourMode1 : labelColourMode0);
        label->set_text(Localization::Get(MenuParts::TextOf(mode == 2 ? kMode2Key : mode == 1 ? kMode1Key : kMode0Key)));
    }
}

void PlaySettingsPanel::OnRateChanged()
{
    // Passes over changes made by Refresh itself and any made while playing. The current bar is
    // set by NGUI only during its callbacks, so a call from elsewhere does nothing.
    if (refreshing || SettingsProfileState() == kPlayingState || NGUI::UIProgressBar::current == nullptr)
        return;
    // Reverses the scaling done in Refresh: a bar at 0.5 stores a rate of 0.45.
    UserOptions::get_Instance()->SetStopRatio(NGUI::UIProgressBar::current->get_value() * kRateScale);
    Refresh();
}

void PlaySettingsPanel::OnSwitch()
{
    UserOptions* options = UserOptions::get_Instance();
    // Unlike the rate and the options, the switch can be flipped in any profile state.
    options->SetActionSwitch(!options->GetActionSwitch());
    Refresh();
}

void PlaySettingsPanel::OnUnitButton()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (button == nullptr)
        return;
    BattleUnit* unit = BattleUnitList::get_Instance()->FindByController(LongTag::ValueOn(button, 0));
    UserOptions::get_Instance()->CycleUnitMode(unit);
    Refresh();
}

void PlaySettingsPanel::OnOptionButton()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    // Options change only in the editing state, the same one in which SaveSettings writes to
    // storage.
    if (SettingsProfileState() != kEditingState || button == nullptr)
        return;
    UserOptions::get_Instance()->ToggleTargetFlag(IntTag::ValueOn(button, -1));
    Refresh();
}

void PlaySettingsPanel::SaveSettings()
{
    // In any other state a change stays in UserOptions without being saved from here.
    if (SettingsProfileState() == kEditingState)
        UserOptions::get_Instance()->Save();
}

void PlaySettingsPanel::Close()
{
    // Acts only while playing; in other states the popup is left open by this method.
    if (SettingsProfileState() != kPlayingState)
        return;
    // The controller is looked up by tag once and kept for later calls. If none is found, the
    // popup still closes, without resuming anything.
    if (playController == nullptr)
        if (VexraEngine::GameObject* tagged = VexraEngine::GameObject::FindWithTag(cv::Str(PlayController::kTag)))
            playController = tagged->GetComponent<PlayController>();
    if (playController != nullptr)
        playController->ResumePlay();
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}

void PlaySettingsPanel::ShowGuideStep()
{
    const int32_t step = guideStep;
    // Raised before the step is shown, so the callback bound below goes on to the next one. Steps
    // above 7 show nothing, which ends the chain.
    guideStep += 1;
    if (step > 7)
        return;
    VexraEngine::Transform* target = nullptr;
    // Steps 3 to 6 point into rows 0 to 3, and step 7 at the close target; earlier steps have no
    // target. With guideStep at 4, the target is sought in row 1, the switch, and Show receives 5.
    if (step >= 3 && step <= 6)
        target = SettingsChild(root, step - 3) != nullptr ? SettingsChild(root, step - 3)->Find(MenuParts::TextOf(kGuideTargetName)) : nullptr;
    else if (step == 7 && root != nullptr)
        target = root->Find(MenuParts::TextOf(kGuideCloseName));
    if (GameFieldManager* field = GameFieldManager::GetInstance())
        field->Show(kGuideKind, guideStep, target, cv::Bind<&PlaySettingsPanel::ShowGuideStep>(this));
}
}  // namespace Game
