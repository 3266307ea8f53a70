/*
 * Shows a grid of two-character codes as sprites and stores the chosen one in the user's profile.
 * Awake collects the codes from an atlas and builds the recycled rows, OnEnable takes the
 * selection from the profile and has the wrap content show the rows, and FillRow fills them. A
 * click changes only the selection and the marks; nothing is stored until OnConfirm. A cell's
 * sprite name serves as its code, so clicks and marks read it back from the sprite and compare it
 * with the selected code.
 */
#include "Game/UI/Account/CodePicker.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/NGUI/DynamicList.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{
namespace
{
// The code in lower case (the codes are sprite names), through the one case map.
cv::Str CodeLowerCase(cv::Str text) { return text.IsNull() ? cv::Str(cv::EmptyString()) : CommonUtil::ToLowerInvariant(text); }

cv::Str StoredCode()
{
    // The code is asked for only when levelInfo exists; a profile without it counts as having an
    // empty code.
    UserProfile* profile = UserProfile::get_Instance();
    return profile->levelInfo != nullptr ? profile->GetProfileCode() : cv::Str(cv::EmptyString());
}
}  // namespace

UiPanelBehaviour04::UiPanelBehaviour04() : codes(cv::New<cv::List<cv::Str>>()), selected(cv::EmptyString()) {}

void UiPanelBehaviour04::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    // Both call names do the same thing. The argument count is checked before the first element is
    // read.
    if ((call == cv::Str(CV_LIT(u"UiPanelBehaviour04.Setup")) || call == cv::Str(CV_LIT(u"UiPanelBehaviour04.SetCloseAction"))) &&
        args != nullptr && args->Length() > 0)
        SetCloseAction(cv::As<Action>((*args)[0]));
}

void UiPanelBehaviour04::Awake()
{
    // Starts from a new list, so running Awake again does not add the codes twice.
    codes = cv::New<cv::List<cv::Str>>();
    VexraEngine::Transform* root = get_transform();
    VexraEngine::Transform* atlasChild = root->Find(CV_LIT(kAtlasChild));
    atlasSprite = ScreenParts::PartOf<NGUI::UISprite>(atlasChild);
    if (atlasSprite != nullptr && atlasSprite->get_atlas() != nullptr)
    {
        auto* names = cv::New<NGUI::DynamicList<cv::Str>>();
        for (const cv::Str name : *atlasSprite->get_atlas()->GetListOfSprites())
            names->Add(name);
        cv::Array<cv::Str>* all = names->ToArray();
        // Only names of exactly two characters are codes: "ab" is kept, "frame" is not. The atlas
        // order is the grid order.
        for (int32_t i = 0; i < all->Length(); ++i)
            if (!(*all)[i].IsNull() && (*all)[i].Length() == 2)
                codes->Add((*all)[i]);
    }
    // Added even when the atlas is missing, so the list is never empty and OnEnable's fallback is
    // always in it.
    codes->Add(CV_LIT(kDefaultCode));

    VexraEngine::Transform* view = ScreenParts::ChildAt(root, 0);
    scrollView = ScreenParts::PartOf<NGUI::UIScrollView>(view);
    wrap = ScreenParts::PartOf<NGUI::UIWrapContent>(ScreenParts::ChildAt(view, 0));
    VexraEngine::Transform* ownTemplate = ScreenParts::IsLive(rowTemplate) ? nullptr : root->Find(CV_LIT(kRowChild));
    if (ownTemplate != nullptr)
        rowTemplate = ownTemplate->get_gameObject();
    if (wrap != nullptr && ScreenParts::IsLive(rowTemplate))
    {
        for (int32_t i = 0; i < kRowCount; ++i)
        {
            VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(wrap->get_gameObject(), rowTemplate);
            // Switched on explicitly, since CollectActiveChildren below takes active rows and the
            // template may be inactive.
            row->SetActive(true);
            VexraEngine::Transform* rowTransform = row->get_transform();
            // Bounded by both numbers, so a template with fewer cells than columns is accepted.
            for (int32_t c = 0; c < columns && c < rowTransform->get_childCount(); ++c)
                if (NGUI::UIButton* button = ScreenParts::PartOf<NGUI::UIButton>(rowTransform->GetChild(c)))
                    NGUI::EventDelegate::Add(button->onClick, cv::Bind<&UiPanelBehaviour04::OnCellClick>(this));
        }
        wrap->CollectActiveChildren();
        wrap->onInitializeItem = cv::Bind<&UiPanelBehaviour04::FillRow>(this);
    }
    if (ownTemplate != nullptr)
        ownTemplate->get_gameObject()->SetActive(false);  // copied, never shown itself
}

void UiPanelBehaviour04::OnEnable()
{
    // Lowered before the lookup because the list holds sprite names: a stored "AB" finds "ab". A
    // code that is not in the list falls back to the default.
    const cv::Str stored = CodeLowerCase(StoredCode());
    selected = codes->Contains(stored) ? stored : cv::Str(CV_LIT(kDefaultCode));
    // At least 1, thanks to the default code, as the rounding below needs. With 3 columns, 7 codes
    // give (6 + 3 - 0) / 3 = 3 rows and 6 codes give (5 + 3 - 2) / 3 = 2.
    const int32_t n = codes->get_Count();
    // n / columns rounded up.
    const int32_t rows = columns > 0 ? ((n - 1) + columns - ((n - 1) % columns)) / columns : 0;
    if (wrap != nullptr)
    {
        wrap->ShowFirstItems(rows);
        wrap->RepositionChildren();
    }
    if (scrollView != nullptr)
        scrollView->ResetPosition();
    // The selection may have changed since the rows were last filled, so the marks are set over
    // all of them.
    RefreshMarks();
}

// False means the selection equals the stored code and nothing was done; true means only that
// SaveCode was called, which can still return without storing.
bool UiPanelBehaviour04::OnConfirm()
{
    if (StoredCode() == selected)
        return false;
    SaveCode();
    return true;
}

void UiPanelBehaviour04::SaveCode()
{
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        return;  // no profile to store it in: nothing sent, the popup stays
    // Has to precede SendFieldUpdate, which is given the field's name but not its value.
    profile->levelInfo->get_ProfileData()->TagText = selected;
    auto* fields = cv::Array<cv::Str>::New(1);
    (*fields)[0] = CV_LIT(kProfileField);
    // The update saves the profile before it sends; without a session it is only saved.
    if (!profile->SendFieldUpdate(kSendKind, fields))
        profile->Save();
    if (closeAction != nullptr)
        closeAction->Invoke();
}

void UiPanelBehaviour04::OnClose() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

void UiPanelBehaviour04::OnCellClick()
{
    // NGUI sets current only while a button's click handlers run, so this method works only as
    // such a handler.
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return;
    NGUI::UISprite* sprite = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(button->get_transform(), 0));
    if (sprite == nullptr)
        return;
    const cv::Str code = sprite->get_spriteName();
    if (code == selected)
        return;
    // Moves the selection in memory only; closing without OnConfirm leaves the profile as it was.
    selected = code;
    RefreshMarks();
}

void UiPanelBehaviour04::FillRow(VexraEngine::GameObject* row, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(row))
        return;
    // The wrap content can ask for indices outside the list; maxIndex is the last row it may show.
    if (realIndex < 0 || (wrap != nullptr && realIndex > wrap->maxIndex))
    {
        row->SetActive(false);
        return;
    }
    row->SetActive(true);
    const int32_t n = codes->get_Count();
    for (int32_t c = 0; c < columns; ++c)
    {
        // Multiplied in 64 bits so that a large row index cannot overflow. With 3 columns and 7
        // codes, row 2 covers 6 to 8: index 6 gets the last code, while 7 and 8 get a null text
        // that hides their cells.
        const int64_t index = static_cast<int64_t>(realIndex) * columns + c;
        FillCell(ScreenParts::ChildAt(row->get_transform(), c), index < n ? (*codes)[static_cast<int32_t>(index)] : cv::Str());
    }
}

void UiPanelBehaviour04::FillCell(VexraEngine::Transform* cell, cv::Str code)
{
    if (!ScreenParts::IsLive(cell))
        return;
    if (cv::Str::IsNullOrEmpty(code))
    {
        cell->get_gameObject()->SetActive(false);
        return;
    }
    // A recycled cell may have been hidden at the end of the list, so it is switched on again.
    cell->get_gameObject()->SetActive(true);
    if (NGUI::UISprite* sprite = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(cell, 0)))
        sprite->set_spriteName(code);
    ScreenParts::SetShown(ScreenParts::ChildAt(ScreenParts::ChildAt(cell, 2), 0), code == selected);
}

// Updates the marks in place without refilling the rows. A hidden cell may still hold an old
// sprite name and get a mark from it; that does not show, and FillCell sets the name and the mark
// again when the cell is reused.
void UiPanelBehaviour04::RefreshMarks()
{
    if (wrap == nullptr)
        return;
    VexraEngine::Transform* rows = wrap->get_transform();
    for (int32_t r = 0; r < rows->get_childCount(); ++r)
    {
        VexraEngine::Transform* row = rows->GetChild(r);
        for (int32_t c = 0; c < row->get_childCount() && c < columns; ++c)
        {
            VexraEngine::Transform* cell = row->GetChild(c);
            NGUI::UISprite* sprite = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(cell, 0));
            ScreenParts::SetShown(ScreenParts::ChildAt(ScreenParts::ChildAt(cell, 2), 0), sprite != nullptr && sprite->get_spriteName() == selected);
        }
    }
}
}  // namespace Game
