/*
 * Fills two result popups from calls that arrive by name: one shows an item's level change or a
 * comparison built from two id lists, the other counts a value from old to new and tints it as
 * good or bad. In both, ReceiveCall matches the name, reads the arguments and passes them to a
 * typed method, or does nothing when they cannot be read. The item panel caches its parts in
 * Awake, which must run before either show method. The value panel's Setup only stores, and Start
 * draws, so Setup has to come first. The text and tint helpers skip parts that are null.
 */
#include "Game/UI/Rewards/ResultPopups.h"

#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/UI/DetailPanels/DataCardFiller.h"
#include "Game/UI/DetailPanels/EquipmentInfoText.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
const ColorRGBAf kLevelUpColour(0.0f, 1.0f, 0.0f, 1.0f);
const ColorRGBAf kLevelDownColour(1.0f, 0.0f, 0.0f, 1.0f);

void ShowGameObject(VexraEngine::GameObject* object, bool shown)
{
    if (ScreenParts::IsLive(object))
        object->SetActive(shown);
}

void SetPartText(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

void TintPart(NGUI::UIWidget* widget, const ColorRGBAf& colour)
{
    if (widget != nullptr)
        widget->set_color(colour);
}

// The placeholder stands in for a level that does not exist, below the first one; the caller
// decides when through the flag.
cv::Str LevelText(int32_t level, bool shown) { return shown ? cv::DecimalText(level) : cv::Str(CV_LIT(ItemLevelChangePanel::kPlaceholder)); }

cv::List<int32_t>* IdListArg(cv::Array<System::Object*>* args, int32_t index)
{
    return cv::As<cv::List<int32_t>>(ScreenParts::ArgAt(args, index));
}
}  // namespace

// --- Popup 78 ------------------------------------------------------------------------------------

void ItemLevelChangePanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    bool flag = false;
    cv::Str key;
    // Both calls begin with a flag and an item key, so these are read before the name is looked
    // at. The two id lists matter to the comparison alone and are taken only there.
    const bool read = ScreenParts::ArgFlag(args, 0, flag) && ScreenParts::ArgText(args, 1, key);
    if (!read)
        return;
    if (call == cv::Str(CV_LIT(u"UiPanelBehaviour06.Setup")) || call == cv::Str(CV_LIT(u"ItemLevelChangePanel.ShowChange")))
        ShowChange(flag, key);
    else if (call == cv::Str(CV_LIT(u"UiPanelBehaviour06.SetupVariant2")) ||
             call == cv::Str(CV_LIT(u"ItemLevelChangePanel.ShowComparison")))
        ShowComparison(flag, key, IdListArg(args, 2), IdListArg(args, 3));
}

// Parts are found by their position under the root, so reordering children 0 to 5 in the scene
// would swap their roles without an error. A missing notice or alternate is kept as null, which
// ShowGameObject tolerates.
void ItemLevelChangePanel::Awake()
{
    VexraEngine::Transform* root = get_transform();
    VexraEngine::Transform* notice = ScreenParts::ChildAt(root, 0);
    VexraEngine::Transform* alternate = ScreenParts::ChildAt(root, 1);
    noticeObject = notice != nullptr ? notice->get_gameObject() : nullptr;
    alternateObject = alternate != nullptr ? alternate->get_gameObject() : nullptr;
    compareHeader = ScreenParts::ChildAt(root, 2);
    changeHeader = ScreenParts::ChildAt(root, 3);
    effectBlockA = ScreenParts::ChildAt(root, 4);
    effectBlockB = ScreenParts::ChildAt(root, 5);
    // Found by name inside the change header, which makes it that header's descendant: it cannot
    // be seen while the comparison has the header hidden.
    detailControl = changeHeader != nullptr ? changeHeader->Find(CV_LIT(kDetailChild)) : nullptr;
}

// Both headers share one layout, so one method serves both: child 0 the icon with its own two
// children, then children 1 and 2 beside it.
void ItemLevelChangePanel::FillHeader(VexraEngine::Transform* header, cv::Str itemKey)
{
    VexraEngine::Transform* icon = ScreenParts::ChildAt(header, 0);
    DataCardFiller::Fill(ScreenParts::PartOf<NGUI::UISprite>(icon), ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(icon, 0)),
                         ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(icon, 1)), ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(header, 1)),
                         ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(header, 2)), itemKey);
}

// Shows one level step up or down. Both headers are set here and in ShowComparison, so the panel
// can pass from one view to the other without a reset.
void ItemLevelChangePanel::ShowChange(bool up, cv::Str itemKey)
{
    VexraEngine::Debug::Log(CV_LIT(u"ItemLevelChangePanel: level change"));
    shownAsChange = true;
    ShowGameObject(noticeObject, up);
    // The notice takes its text only when it is shown, that is on the way up; on the way down the
    // alternate object replaces it.
    if (up && ScreenParts::IsLive(noticeObject))
        SetPartText(ScreenParts::PartOf<NGUI::UILabel>(noticeObject->get_transform()), Localization::Get(CV_LIT(kUpNoticeKey)));
    ShowGameObject(alternateObject, !up);
    ScreenParts::SetShown(changeHeader, true);
    ScreenParts::SetShown(compareHeader, false);
    DataEntry* entry = EquipmentInfoText::Find(itemKey);
    FillHeader(changeHeader, itemKey);
    SetPartText(ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(effectBlockA, 1)), Localization::Get(CV_LIT(kChangeCaptionAKey)));
    SetPartText(ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(effectBlockB, 1)), Localization::Get(CV_LIT(kChangeCaptionBKey)));
    EquipmentInfoText::SetLevelChangeText(up, itemKey, ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(effectBlockA, 0)));
    EquipmentInfoText::SetCurrentText(itemKey, ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(effectBlockB, 0)));

    VexraEngine::Transform* row = changeHeader != nullptr ? changeHeader->Find(CV_LIT(kLevelRowChild)) : nullptr;
    NGUI::UILabel* before = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(row, 0));
    NGUI::UILabel* after = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(row, 1));
    // One colour serves the row's own label, the new level and the sprite under it; the old level
    // keeps its own colour.
    const ColorRGBAf& colour = up ? kLevelUpColour : kLevelDownColour;
    TintPart(ScreenParts::PartOf<NGUI::UILabel>(row), colour);
    TintPart(after, colour);
    TintPart(ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(ScreenParts::ChildAt(row, 1), 0)), colour);
    ScreenParts::SetShown(detailControl, false);

    const int32_t n = entry != nullptr ? entry->GetFirstValueIfValid() : 0;
    if (up)
    {
        // Going up, the text ends one below the entry's value: n = 5 reads 3 to 4, and n = 2 has
        // no earlier level, so it reads the placeholder to 1.
        SetPartText(before, LevelText(n - 2, n >= 3));
        SetPartText(after, cv::DecimalText(n - 1));
    }
    else
    {
        // Going down, it starts from the entry's value itself: n = 5 reads 5 to 4, and n = 1 reads
        // 1 to the placeholder.
        SetPartText(before, cv::DecimalText(n));
        SetPartText(after, LevelText(n - 1, n > 1));
    }
}

// Shows the item with two skill texts, the first list in block A and the second in block B. No
// level row is filled, as that belongs to the change header hidden here.
void ItemLevelChangePanel::ShowComparison(bool flag, cv::Str itemKey, cv::List<int32_t>* idsA, cv::List<int32_t>* idsB)
{
    VexraEngine::Debug::Log(CV_LIT(u"ItemLevelChangePanel: comparison"));
    shownAsChange = false;
    ScreenParts::SetShown(changeHeader, false);
    ScreenParts::SetShown(compareHeader, true);
    // Without the flag, the notice and the alternate object are left as they were, not hidden.
    if (flag)
    {
        ShowGameObject(noticeObject, true);
        if (ScreenParts::IsLive(noticeObject))
            SetPartText(ScreenParts::PartOf<NGUI::UILabel>(noticeObject->get_transform()), Localization::Get(CV_LIT(kCompareNoticeKey)));
        ShowGameObject(alternateObject, false);
    }
    ScreenParts::SetShown(detailControl, false);
    FillHeader(compareHeader, itemKey);
    EquipmentInfoText::SetPoolSkillTextA(itemKey, idsA, ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(effectBlockA, 0)));
    EquipmentInfoText::SetPoolSkillTextB(itemKey, idsB, ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(effectBlockB, 0)));
    SetPartText(ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(effectBlockA, 1)), Localization::Get(CV_LIT(kCompareCaptionAKey)));
    SetPartText(ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(effectBlockB, 1)), Localization::Get(CV_LIT(kCompareCaptionBKey)));
}

// Both show methods hide this control, so it has to be asked for again after each new content.
void ItemLevelChangePanel::ShowDetail() { ScreenParts::SetShown(detailControl, true); }

// --- Popup 50 ------------------------------------------------------------------------------------

void ValueChangeResultPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    bool up = false;
    int32_t before = 0, after = 0;
    // The arguments are read only once the name matches, and Setup runs only when all three can be
    // read, so a partial call never leaves half of the values stored.
    if ((call == cv::Str(CV_LIT(u"UiPanelBehaviour10.Setup")) || call == cv::Str(CV_LIT(u"ValueChangeResultPanel.Setup"))) &&
        ScreenParts::ArgFlag(args, 0, up) && ScreenParts::ArgNumber(args, 1, before) && ScreenParts::ArgNumber(args, 2, after))
        Setup(up, before, after);
}

void ValueChangeResultPanel::Setup(bool up, int32_t before, int32_t after)
{
    // The caller decides what counts as favourable; it is not taken from the sign, so a falling
    // value can still be shown as good.
    favourable = up;
    oldValue = before;
    newValue = after;
}

cv::Str ValueChangeResultPanel::DifferenceText(int32_t before, int32_t after)
{
    // Taken in 64 bits because two 32-bit values can lie further apart than 32 bits hold: from
    // -2000000000 to 2000000000 is 4000000000.
    const int64_t d = static_cast<int64_t>(after) - before;
    const cv::Str digits = cv::DecimalText(d);
    // Only a rise needs its sign added: 100 to 130 gives 30 behind the plus sign, 130 to 100 gives
    // -30 with the minus from the number itself, and equal values give 0.
    return d > 0 ? cv::Concat({CV_LIT(kPlusSign), digits}) : digits;
}

void ValueChangeResultPanel::Start()
{
    UIManager::SetHeaderSwitch(false);
    UIManager::SetTimerSwitch(false);
    VexraEngine::Transform* root = get_transform();
    VexraEngine::Transform* titleAt = ScreenParts::ChildAt(root, 0);
    NGUI::UILabel* title = ScreenParts::PartOf<NGUI::UILabel>(titleAt);
    NGUI::UISprite* arrow = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(titleAt, 0));
    VexraEngine::Transform* group = ScreenParts::ChildAt(root, 1);
    NGUI::UILabel* difference = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(group, 0));
    NGUI::UILabel* caption = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(root, 2));
    VexraEngine::Transform* badgeAt = ScreenParts::ChildAt(root, 3);
    NGUI::UISprite* badge = ScreenParts::PartOf<NGUI::UISprite>(badgeAt);

    const int64_t d = static_cast<int64_t>(newValue) - oldValue;
    SetPartText(difference, DifferenceText(oldValue, newValue));
    // The difference is already written at this point, so the group holds the right text whenever
    // it is shown.
    ScreenParts::SetShown(group, false);
    // The title is not set to the new value at once; it is handed to a sequence routine with the
    // old and new values as its ends.
    if (title != nullptr)
        GameSceneManager::GetInstance()->StartSequenceCoroutine(title, CV_LIT(kTitleSuffix), nullptr, cv::EmptyString(),
                                                                cv::EmptyString(), nullptr, 0.5f, 0.5f,
                                                                static_cast<float>(oldValue), static_cast<float>(newValue));
    const ColorRGBAf& colour = favourable ? colourA : colourB;
    TintPart(badge, colour);
    if (ScreenParts::IsLive(badgeAt))
    {
        if (favourable)
            GameSceneManager::ActivateChildren(badgeAt);
        else
            GameSceneManager::DeactivateChildren(badgeAt);
    }
    if (arrow != nullptr)
    {
        // Favourable comes first, so a good result keeps the arrow upright even when the value
        // fell. Otherwise 50 to 40 turns it over, while 40 to 50 or no change hides it, as neither
        // direction would fit.
        if (favourable)
            arrow->set_flip(NGUI::UISprite::kNothing);
        else if (d < 0)
            arrow->set_flip(NGUI::UISprite::kVertically);
        else
            arrow->get_gameObject()->SetActive(false);
    }
    TintPart(arrow, colour);
    TintPart(caption, colour);
    TintPart(difference, colour);
    TintPart(title, colour);
    SetPartText(caption, Localization::Get(favourable ? CV_LIT(kFavourableKey) : CV_LIT(kUnfavourableKey)));
}

// Closing leads on to popup 17, which gets the same favourable flag that Setup stored; the manager
// states are checked before it opens.
void ValueChangeResultPanel::OnClose()
{
    PopupManager::CheckManagerStates();
    PopupManager::GetInstance()->ShowPopup17(favourable);
}

void RegisterResultPopupClasses(cv::Image* image)
{
    cv::RegisterClass<ItemLevelChangePanel>(image);
    cv::RegisterClass<ValueChangeResultPanel>(image);
}
}  // namespace Game
