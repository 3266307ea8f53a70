/*
 * Runs a tab bar and two small popup parts. The bar tags each child with its index at Awake; a
 * click reads that tag into selected, runs the onChange listeners, then recolours this bar and the
 * linked one. LabelOnlyItem fills a heading and a body from the open popup's id and page.
 * ExternalLinkButton opens two links and, after two confirm clicks, stores the confirmation and
 * closes its popup.
 */
#include "Game/UI/Widgets/SharedItemView.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/TabBarRules.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
ColorRGBAf TabColourOf(const TabColour& colour) { return ColorRGBAf(colour.r, colour.g, colour.b, colour.a); }

// Accepts a null or destroyed transform, so the result of a failed Find can be passed straight in;
// a destroyed component also comes back as null.
template <class T>
T* TabPart(VexraEngine::Transform* part)
{
    if (part == nullptr || part->CvEqualsNull())
        return nullptr;
    T* found = part->GetComponent<T>();
    return found != nullptr && !found->CvEqualsNull() ? found : nullptr;
}
}  // namespace

SharedItemView::SharedItemView() : onChange(cv::New<cv::List<NGUI::EventDelegate*>>()) {}

void SharedItemView::Awake()
{
    VexraEngine::Transform* bar = get_transform();
    const int32_t count = bar->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::GameObject* tab = bar->GetChild(i)->get_gameObject();
        IntTag* tag = tab->GetComponent<IntTag>();
        if (tag == nullptr || tag->CvEqualsNull())
            tag = tab->AddComponent<IntTag>();
        // The index is written even over a tag the prefab already carries, so the tag follows the
        // order of the children at this moment.
        tag->set_Value(i);
        if (NGUI::UIButton* button = TabPart<NGUI::UIButton>(tab->get_transform()))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&SharedItemView::OnTabClicked>(this));
    }
}

void SharedItemView::OnTabClicked()
{
    // Stored before the listeners run, so they read the new index; the refresh after them reads
    // selected again and so shows a change a listener made to it.
    selected = IntTag::ValueOn(NGUI::UIButton::current, selected);
    NGUI::EventDelegate::Execute(onChange);
    Refresh(selected);
    if (linkedView != nullptr && !linkedView->CvEqualsNull())
    {
        // The linked view is set and recoloured directly, not through its click handler. Its own
        // onChange listeners do not run, and two views linked to each other do not call back and
        // forth.
        linkedView->selected = selected;
        linkedView->Refresh(selected);
    }
}

void SharedItemView::SetSelected(int32_t index)
{
    // Selecting from code only recolours this bar: neither the listeners nor the linked view are
    // told.
    selected = index;
    Refresh(index);
}

void SharedItemView::Refresh(int32_t index)
{
    VexraEngine::Transform* bar = get_transform();
    const int32_t count = bar->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* tab = bar->GetChild(i);
        const TabColours colours = TabBarRules::ColoursOf(i, index, disabledIndex);
        // The label is taken from the tab's first child, whereas the two sprites are found by
        // name; a tab lacking one of these parts keeps the others working.
        if (tab->get_childCount() > 0)
            if (NGUI::UILabel* label = TabPart<NGUI::UILabel>(tab->GetChild(0)))
                label->set_color(TabColourOf(colours.label));
        if (NGUI::UISprite* background = TabPart<NGUI::UISprite>(tab->Find(CV_LIT(u"Background"))))
            background->set_color(TabColourOf(colours.background));
        if (NGUI::UISprite* underline = TabPart<NGUI::UISprite>(tab->Find(CV_LIT(u"Underline"))))
            underline->set_color(TabColourOf(colours.underline));
    }
}

void LabelOnlyItem::Awake()
{
    // A prefab that names no labels has them as its children "Heading" and "Body".
    auto labelNamed = [this](NGUI::UILabel*& label, cv::Str name) {
        // A live label set in the prefab is kept. If the child is missing too, the field stays as
        // it was, and Refresh skips a null or destroyed label.
        if (label != nullptr && !label->CvEqualsNull())
            return;
        if (VexraEngine::Transform* child = get_transform()->Find(name))
            label = TabPart<NGUI::UILabel>(child);
    };
    labelNamed(headingLabel, CV_LIT(kHeadingChild));
    labelNamed(bodyLabel, CV_LIT(kBodyChild));
}

void LabelOnlyItem::Refresh()
{
    PopupManager* popups = PopupManager::GetInstance();
    const int32_t popup = popups->GetOpenIdOnLayer(kHelpLayer);
    const int32_t page = popups->GetPageIndex();
    if (headingLabel != nullptr && !headingLabel->CvEqualsNull())
        headingLabel->set_text(Localization::Get(TabBarRules::HeadingKey(popup, page)));
    if (bodyLabel != nullptr && !bodyLabel->CvEqualsNull())
        bodyLabel->set_text(TabBarRules::HelpBody(popup, page));
}

bool ExternalLinkButton::IsConfirmed() { return VexraEngine::PlayerPrefs::GetInt(CV_LIT(u"link_popup_confirmed"), 0) > 0; }

void ExternalLinkButton::OnConfirmClicked()
{
    // The clicked button hides itself, so the second click has to come from the other confirm
    // button, which is wired to this same handler.
    if (NGUI::UIButton* button = NGUI::UIButton::current; button != nullptr && !button->CvEqualsNull())
        button->get_gameObject()->SetActive(false);
    // The count is raised before the test: the first click makes it 1 and returns, the second
    // makes it 2 and goes on to store and close.
    if (++clickCount < 2)
        return;
    // A failed store is only logged and the popup still closes; IsConfirmed reads the stored
    // number, with 0 as the default.
    if (!VexraEngine::PlayerPrefs::TrySetInt(CV_LIT(u"link_popup_confirmed"), kConfirmedValue))
        GameLog::Error(cv::Format(CV_LIT(u"ExternalLinkButton: the confirmation \"{0}\" could not be stored"),
                                  CV_LIT(u"link_popup_confirmed")));
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}

void ExternalLinkButton::Awake()
{
    // A missing child or button is skipped, so a popup without one of the links still gets its
    // other buttons wired.
    auto wire = [this](cv::Str name, cv::Delegate<void()>* handler) {
        if (VexraEngine::Transform* child = get_transform()->Find(name))
            if (NGUI::UIButton* button = TabPart<NGUI::UIButton>(child))
                NGUI::EventDelegate::Add(button->onClick, handler);
    };
    wire(CV_LIT(u"FirstLink"), cv::Bind<&ExternalLinkButton::OpenFirstLink>(this));
    wire(CV_LIT(u"SecondLink"), cv::Bind<&ExternalLinkButton::OpenSecondLink>(this));
    wire(CV_LIT(u"FirstConfirm"), cv::Bind<&ExternalLinkButton::OnConfirmClicked>(this));
    wire(CV_LIT(u"SecondConfirm"), cv::Bind<&ExternalLinkButton::OnConfirmClicked>(this));
}

void ExternalLinkButton::OpenFirstLink() { VexraEngine::Application::OpenURL(CV_LIT(u"https://example.com/game/terms")); }
void ExternalLinkButton::OpenSecondLink() { VexraEngine::Application::OpenURL(CV_LIT(u"https://example.com/game/privacy")); }
}  // namespace Game
