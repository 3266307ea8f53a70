/*
 * Ties a popup list to the localisation's language. The pick handler is a free function that takes
 * its popup from UIPopupList::current, so one callback held in shared statics can serve several
 * selectors. Awake has to come before Start: it finds the popup that Start subscribes to, and
 * fills it before this selector's Start adds the callback.
 */
#include "Game/UI/Widgets/LanguageSelector.h"

#include "Game/Common/Localization.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct LanguageSelectorStatics
{
    NGUI::EventDelegate::Callback* onChange = nullptr;
};
LanguageSelectorStatics& SelectorState() { return cv::Statics<LanguageSelectorStatics>(); }

void OnLanguagePicked()
{
    if (NGUI::UIPopupList::current != nullptr)
        Localization::SetLanguage(NGUI::UIPopupList::current->get_value());
}
}  // namespace

NGUI::EventDelegate::Callback* LanguageSelector::ChangeCallback()
{
    NGUI::EventDelegate::Callback*& callback = SelectorState().onChange;
    if (callback == nullptr)
        callback = cv::BindStatic<&OnLanguagePicked>();
    return callback;
}

void LanguageSelector::Awake()
{
    popupList = GetComponent<NGUI::UIPopupList>();
    Refresh();
}

void LanguageSelector::Start()
{
    if (!cv::Ref<NGUI::UIPopupList>(popupList).IsNull())
        NGUI::EventDelegate::Add(popupList->onChange, ChangeCallback());
}

void LanguageSelector::Refresh()
{
    cv::Array<cv::Str>* languages = Localization::GetLanguages();
    // Both checks come before Clear, so a null language array leaves the existing items in place.
    if (cv::Ref<NGUI::UIPopupList>(popupList).IsNull() || languages == nullptr)
        return;
    popupList->Clear();
    for (int32_t i = 0; i < languages->Length(); ++i)
        popupList->AddItem((*languages)[i]);
    popupList->set_value(Localization::GetLanguage());
}
}  // namespace Game
