/*
 * Edits four automation settings on working copies and writes them back on request. Awake finds
 * the parts, wires the grade buttons and loads the copies; each toggle then changes one copy and
 * calls Refresh, which redraws the whole panel from the copies. Save compares them with the store,
 * while Close writes nothing, so edits not saved before closing do not reach the store. Awake has
 * to run before the first Refresh, which needs both the parts and the loaded values.
 */
#include "Game/UI/Screens/Options/SwitchSettingsPanel.h"

#include "Game/Common/Localization.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Kits/Corvic/Format.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWidget.h"

namespace Game
{
namespace
{
// The knob to the right or the left, the track lit or faded.
void DrawSwitch(VexraEngine::Transform* control, bool on)
{
    // Knob and track are looked up separately, so a switch lacking one of them still has the other
    // drawn.
    if (VexraEngine::Transform* knob = ScreenParts::ChildAt(control, 0))
        knob->set_localPosition(Vector3f(on ? 10.0f : -10.0f, 0.0f, 0.0f));
    if (NGUI::UISprite* track = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(control, 1)))
        track->set_color(on ? ColorRGBAf(1.0f, 153.0f / 255.0f, 0.0f, 1.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 70.0f / 255.0f));
}
}  // namespace

cv::Str SwitchSettingsPanel::OptionText(int32_t option)
{
    switch (option)
    {
        case 1: return CV_LIT(u"N");
        case 2: return CV_LIT(u"R");
        case 3: return CV_LIT(u"SR");
        case 4: return CV_LIT(u"SSR");
        case 5: return CV_LIT(u"UR");
        default: return cv::Str();
    }
}

void SwitchSettingsPanel::Awake()
{
    root = get_transform();
    rowA = ScreenParts::ChildAt(root, 0);
    rowB = ScreenParts::ChildAt(root, 1);
    rowC = ScreenParts::ChildAt(root, 2);
    optionGroup = ScreenParts::ChildAt(root, 3);
    // The prefab's option buttons carry no stored click lists: each is wired to the toggle here.
    const int32_t options = ScreenParts::IsLive(optionGroup) ? optionGroup->get_childCount() - 3 : 0;
    // The group's last three children are not grades: with eight children, i runs from 0 to 4. A
    // group of fewer than three gives a negative count and the loop does not run.
    for (int32_t i = 0; i < options; ++i)
        if (NGUI::UIButton* button = ScreenParts::PartOf<NGUI::UIButton>(optionGroup->GetChild(i)))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&SwitchSettingsPanel::ToggleOption>(this));
    // These reads replace the field defaults. OnEnable redraws from the copies and does not read
    // the store again, so edits outlast a disable and enable of the same panel.
    switchA = UserCollectionModel::GetAutoSellItems();
    switchB = UserCollectionModel::GetAutoCombine();
    switchC = UserCollectionModel::GetAutoSellEquipment();
    optionMask = UserCollectionModel::GetSellGradeMask();
}

void SwitchSettingsPanel::ShowRow(VexraEngine::Transform* row, bool on, bool drawSwitch)
{
    if (NGUI::UILabel* state = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(row, 1)))
        state->set_text(Localization::Get(on ? CV_LIT(kOnKey) : CV_LIT(kOffKey)));
    if (drawSwitch)
        DrawSwitch(ScreenParts::ChildAt(row, 0), on);
}

void SwitchSettingsPanel::Refresh()
{
    ShowRow(rowA, switchA, true);
    ShowRow(rowB, switchB, true);
    // Row C gets its state text here, while its switch is drawn at the end by the direct
    // DrawSwitch call.
    ShowRow(rowC, switchC, false);
    if (NGUI::UIWidget* group = ScreenParts::PartOf<NGUI::UIWidget>(optionGroup))
        group->set_alpha(switchC ? 1.0f : kDimmedAlpha);
    ShowTicks();
    ShowSummary();
    DrawSwitch(ScreenParts::ChildAt(rowC, 0), switchC);
}

void SwitchSettingsPanel::ShowTicks()
{
    const int32_t options = ScreenParts::IsLive(optionGroup) ? optionGroup->get_childCount() - 3 : 0;
    // Child i stands for grade i + 1, as grades count from 1. A mask of 3 holds bits 0 and 1, so
    // the first two children are ticked and the rest unticked.
    for (int32_t i = 0; i < options; ++i)
        if (NGUI::UISprite* tick = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(optionGroup->GetChild(i), 1)))
            tick->set_spriteName((optionMask & UserCollectionModel::GetGradeBit(i + 1)) != 0 ? CV_LIT(kTicked)
                                                                                              : CV_LIT(kUnticked));
    ShowSummary();
}

cv::Str SwitchSettingsPanel::SummaryText() const
{
    cv::Str chosen = cv::EmptyString();
    bool any = false;
    for (int32_t option = 1; option <= kOptionCount; ++option)
    {
        if ((optionMask & UserCollectionModel::GetGradeBit(option)) == 0)
            continue;
        // The separator goes in front of each grade but the first. A mask of 5 (bits 0 and 2)
        // gives "N", then "N, SR".
        chosen = any ? cv::Concat({chosen, CV_LIT(u", "), OptionText(option)}) : OptionText(option);
        any = true;
    }
    // The grades' list is an argument of the localised format, never a format itself.
    const cv::Str middle = any ? cv::Format(Localization::Get(CV_LIT(kSummaryFormatKey)), chosen) : cv::Str(cv::EmptyString());
    // The brackets are written even when no grade is chosen; the title is then followed by " ()".
    return cv::Concat({Localization::Get(CV_LIT(kSummaryTitleKey)), CV_LIT(u" ("), middle, CV_LIT(u")")});
}

void SwitchSettingsPanel::ShowSummary()
{
    if (NGUI::UILabel* summary = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(optionGroup, 5)))
        summary->set_text(SummaryText());
}

void SwitchSettingsPanel::ToggleA()
{
    switchA = !switchA;
    Refresh();
}

void SwitchSettingsPanel::ToggleB()
{
    switchB = !switchB;
    Refresh();
}

void SwitchSettingsPanel::ToggleC()
{
    switchC = !switchC;
    Refresh();
}

void SwitchSettingsPanel::ToggleOption()
{
    // The dimmed group's buttons can still call this, so the mask is guarded here and not by the
    // drawing.
    if (!switchC)
        return;
    // The button being clicked is known through UIButton::current, so this has to run from within
    // a button's click.
    NGUI::UIButton* button = NGUI::UIButton::current;
    IntTag* tag = ScreenParts::IsLive(button) ? button->GetComponent<IntTag>() : nullptr;
    if (!ScreenParts::IsLive(tag))
        return;
    // Exclusive or flips the one grade and keeps the others: with mask 3, a click on grade 2 gives
    // 1, and a second click gives 3 again.
    optionMask ^= UserCollectionModel::GetGradeBit(tag->get_Value());
    Refresh();
}

void SwitchSettingsPanel::Save()
{
    // Each comparison reads the store as it is now, not as it was at Awake, so a value changed
    // elsewhere in the meantime is replaced by the panel's copy.
    if (switchA != UserCollectionModel::GetAutoSellItems())
        UserCollectionModel::SetAutoSellItems(switchA);
    if (switchB != UserCollectionModel::GetAutoCombine())
        UserCollectionModel::SetAutoCombine(switchB);
    if (switchC != UserCollectionModel::GetAutoSellEquipment())
        UserCollectionModel::SetAutoSellEquipment(switchC);
    if (optionMask != UserCollectionModel::GetSellGradeMask())
        UserCollectionModel::SetSellGradeMask(optionMask);
}

void SwitchSettingsPanel::Close() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }
}  // namespace Game
