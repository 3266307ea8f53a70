/*
 * Fills the options screen from the stored settings and routes its button, toggle and slider
 * events back to OptionSettings, the account providers and the popups. Init has to run before
 * Start, because the controls are looked up below the tab transforms it finds. Start shows the
 * values and marks the language first and attaches the handlers last. The flag "wired" is shared
 * by both directions: it keeps Wire to a single run and makes the toggle and volume handlers
 * ignore events while it is false. Scene parts are looked up by child index or by name, and a part
 * that is not found is skipped.
 */
#include "Game/UI/Screens/Options/OptionsPanel.h"

#include <iterator>
#include <string>

#include "Game/Common/Localization.h"
#include "Game/Data/LinkKind.h"
#include "Game/Server/Session/AccountInfo.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Account/AccountProviderRegistry.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Account/TitleScreenRules.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Unicode/CaseMap.h"

namespace Game
{
namespace
{
bool IsPanelPart(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

VexraEngine::Transform* PartAt(VexraEngine::Transform* parent, int32_t index)
{
    // A null parent or an index out of range gives null, so lookups can be nested: if one level is
    // absent, the outer calls pass the null on.
    return IsPanelPart(parent) && index >= 0 && index < parent->get_childCount() ? parent->GetChild(index) : nullptr;
}

// Null when the transform or the component is absent, which lets callers test the result once
// before using it.
template <class T>
T* PartComponent(VexraEngine::Transform* transform)
{
    if (!IsPanelPart(transform))
        return nullptr;
    T* found = transform->GetComponent<T>();
    return IsPanelPart(found) ? found : nullptr;
}

void ShowPart(VexraEngine::Transform* transform, bool shown)
{
    if (IsPanelPart(transform))
        transform->get_gameObject()->SetActive(shown);
}

cv::Str TableText(const char16_t* text)
{
    return cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
}

// The first part of each name below the transform (depth-first), in one walk of the panel.
template <size_t N>
void FindNamedPanelParts(VexraEngine::Transform* parent, const cv::Str (&names)[N], VexraEngine::Transform* (&found)[N])
{
    if (!IsPanelPart(parent))
        return;
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
    {
        VexraEngine::Transform* child = parent->GetChild(i);
        const cv::Str name = child->get_gameObject()->get_name();
        // The child is compared before its descendants are walked, and a filled slot is never
        // overwritten, so the first match in depth-first order wins. The caller must pass the
        // slots in as null.
        for (size_t k = 0; k < N; ++k)
            if (found[k] == nullptr && name == names[k])
                found[k] = child;
        FindNamedPanelParts(child, names, found);
    }
}

cv::Str UpperText(cv::Str text)
{
    if (text.IsNull())
        return cv::EmptyString();
    // Upper-casing works in place, so it is done on a fresh copy; otherwise the caller's string
    // would change for everyone who holds it.
    System::String* upper = cv::NewString(text.Chars(), text.Length());
    unicode::UpperInvariantInPlace(upper->Chars(), static_cast<size_t>(upper->Length()));
    return upper;
}

void PlacePart(VexraEngine::Transform* transform, float y)
{
    // Sets x and z to 0 as well, so only parts centred on their parent may be placed this way.
    if (IsPanelPart(transform))
        transform->set_localPosition(Vector3f(0.0f, y, 0.0f));
}

// The link buttons' callbacks, one a kind, kept from the first press on.
class OptionsLinkCallbacks final : public LazySingleton<OptionsLinkCallbacks>
{
public:
    AccountProviderBase::Completion* kind2 = nullptr;
    AccountProviderBase::Completion* kind3 = nullptr;
    AccountProviderBase::Completion* kind4 = nullptr;
    CV_CLASS(OptionsLinkCallbacks, LazySingleton<OptionsLinkCallbacks>, CV_NONSERIALIZED(kind2, kind3, kind4));
};

VexraEngine::Transform* CheckMarkOf(VexraEngine::Transform* item)
{
    // The mark is child 0 of the item's child "Mark". Find may answer null, which PartAt accepts.
    return IsPanelPart(item) ? PartAt(item->Find(CV_LIT(u"Mark")), 0) : nullptr;
}
}  // namespace

void OptionsPanel::Init()
{
    // The first child holds the tabs in fixed order: 0 settings, 1 profile, 2 account. Reordering
    // them in the scene would change which tab each field means.
    VexraEngine::Transform* tabs = PartAt(get_transform(), 0);
    settingsTab = PartAt(tabs, 0);
    profileTab = PartAt(tabs, 1);
    accountTab = PartAt(tabs, 2);
    infoBlock = IsPanelPart(accountTab) ? accountTab->Find(CV_LIT(u"InfoBlock")) : nullptr;
    logoSprite = PartComponent<NGUI::UISprite>(PartAt(PartAt(PartAt(profileTab, 0), 1), 0));
}

VexraEngine::Transform* OptionsPanel::Control(cv::Str name) const
{
    return IsPanelPart(settingsTab) ? settingsTab->Find(name) : nullptr;
}

VexraEngine::Transform* OptionsPanel::LanguageList() const
{
    return IsPanelPart(profileTab) ? profileTab->Find(CV_LIT(u"LanguageList")) : nullptr;
}

void OptionsPanel::Start()
{
    LoadSettings();
    // Besides drawing the marks, this pass records the current item in markedLanguageItem, which
    // the next language click needs to clear the old mark.
    if (VexraEngine::Transform* list = LanguageList())
        for (int32_t i = 0; i < list->get_childCount(); ++i)
            MarkLanguageItem(list->GetChild(i));
    Wire();
}

void OptionsPanel::LoadSettings()
{
    ShowToggleA();
    ShowCameraEffect();
    ShowLowFrameRate();
    ShowHalfResolution();
    ShowMusicVolume();
    ShowEffectVolume();
    ShowSecondEffectVolume();
    if (NGUI::UILabel* id = PartComponent<NGUI::UILabel>(PartAt(PartAt(infoBlock, 0), 0)))
        id->set_text(cv::DecimalText(UserProfile::get_Instance()->GetPlayerId()));
    // Find is called on the block itself, so the block is tested first; the id label above needs
    // no such test because PartAt takes a null parent.
    if (NGUI::UILabel* info = PartComponent<NGUI::UILabel>(IsPanelPart(infoBlock) ? infoBlock->Find(CV_LIT(u"InfoText")) : nullptr))
        info->set_text(AccountInfo::get_Instance()->get_InfoText());
}

void OptionsPanel::ShowToggle(cv::Str name, OptionSettings::Toggle toggle)
{
    if (NGUI::UIToggle* control = PartComponent<NGUI::UIToggle>(Control(name)))
    {
        // Shown without telling its change list: showing a value writes nothing.
        if (!control->Set(OptionSettings::ToggleValue(toggle), false) && control->activeSprite != nullptr)
            control->activeSprite->set_alpha(control->get_value() ? 1.0f : 0.0f);
        control->mStarted = true;
    }
}

void OptionsPanel::ShowSwitch(cv::Str name, OptionSettings::Switch which)
{
    // The knob is the control's child 0 and slides along x only: a stored 0 puts it at 260, a
    // stored 1 at 0.
    if (VexraEngine::Transform* knob = PartAt(Control(name), 0))
        knob->set_localPosition(Vector3f(OptionSettings::KnobX(which), 0.0f, 0.0f));
}

void OptionsPanel::ShowVolume(cv::Str name, OptionSettings::Volume volume)
{
    NGUI::UIProgressBar* slider = PartComponent<NGUI::UIProgressBar>(Control(name));
    if (slider == nullptr)
        return;
    // Shown before the change list is wired (Start), so showing writes nothing back.
    const bool wasWired = wired;
    // Setting the value can run the slider's change list. With the flag down, VolumeChanged
    // returns at once and the shown value is not stored again. The old flag is put back rather
    // than true, so a call before Wire does not make Wire think it has already run.
    wired = false;
    slider->set_value(OptionSettings::VolumeValue(volume));
    wired = wasWired;
}

void OptionsPanel::ToggleChanged(OptionSettings::Toggle toggle)
{
    // The new value is read from the toggle whose change list is running, so a call from outside
    // such an event has no source and does nothing.
    if (wired && NGUI::UIToggle::current != nullptr)
        OptionSettings::OnToggleChanged(toggle, NGUI::UIToggle::current->get_value());
}

void OptionsPanel::VolumeChanged(OptionSettings::Volume volume)
{
    if (wired && NGUI::UIProgressBar::current != nullptr)
        OptionSettings::OnVolumeChanged(volume, NGUI::UIProgressBar::current->get_value());
}

void OptionsPanel::OnLowFrameRateClicked()
{
    // The knob is redrawn from the stored value, and only after the write held; a refused write
    // leaves it where it was.
    if (OptionSettings::OnSwitchClicked(OptionSettings::Switch::LowFrameRate))
        ShowLowFrameRate();
}

void OptionsPanel::OnHalfResolutionClicked()
{
    if (OptionSettings::OnSwitchClicked(OptionSettings::Switch::HalfResolution))
        ShowHalfResolution();
}

void OptionsPanel::Wire()
{
    if (wired)
        return;
    // Raised before the handlers are attached. From here on toggle and volume events are stored,
    // and a second call to Wire returns above.
    wired = true;
    // The three lambdas look a control up by name below the settings tab; a control that is absent
    // or lacks the component simply gets no handler.
    auto onToggle = [this](cv::Delegate<void()>* handler, cv::Str key) {
        if (NGUI::UIToggle* control = PartComponent<NGUI::UIToggle>(Control(key)))
            NGUI::EventDelegate::Add(control->onChange, handler);
    };
    onToggle(cv::Bind<&OptionsPanel::OnToggleAChanged>(this), CV_LIT(u"ToggleA"));
    onToggle(cv::Bind<&OptionsPanel::OnCameraEffectChanged>(this), CV_LIT(u"CameraEffect"));
    auto onClick = [this](cv::Delegate<void()>* handler, cv::Str key) {
        if (NGUI::UIButton* button = PartComponent<NGUI::UIButton>(Control(key)))
            NGUI::EventDelegate::Add(button->onClick, handler);
    };
    onClick(cv::Bind<&OptionsPanel::OnLowFrameRateClicked>(this), CV_LIT(u"LowFrameRate"));
    onClick(cv::Bind<&OptionsPanel::OnHalfResolutionClicked>(this), CV_LIT(u"HalfResolution"));
    auto onSlide = [this](cv::Delegate<void()>* handler, cv::Str key) {
        if (NGUI::UIProgressBar* slider = PartComponent<NGUI::UIProgressBar>(Control(key)))
            NGUI::EventDelegate::Add(slider->onChange, handler);
    };
    onSlide(cv::Bind<&OptionsPanel::OnMusicVolumeChanged>(this), CV_LIT(u"MusicVolume"));
    onSlide(cv::Bind<&OptionsPanel::OnEffectVolumeChanged>(this), CV_LIT(u"EffectVolume"));
    onSlide(cv::Bind<&OptionsPanel::OnSecondEffectVolumeChanged>(this), CV_LIT(u"SecondEffectVolume"));
    // All language buttons share one handler, which tells them apart by UIButton::current and the
    // item's object name.
    if (VexraEngine::Transform* list = LanguageList())
        for (int32_t i = 0; i < list->get_childCount(); ++i)
            if (NGUI::UIButton* button = PartComponent<NGUI::UIButton>(list->GetChild(i)))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&OptionsPanel::OnLanguageClicked>(this));
    // The names, the found buttons and the handlers are parallel arrays: index 3 is "Reset" in the
    // first and OnResetClicked in the last. A new button needs an entry at the same position in
    // both lists.
    const cv::Str names[] = {CV_LIT(u"LinkKind2"), CV_LIT(u"LinkKind3"), CV_LIT(u"LinkKind4"),
                             CV_LIT(u"Reset"),     CV_LIT(u"Popup37"),   CV_LIT(u"Popup84")};
    // The empty braces set all slots to null, which the search relies on to know what is still to
    // be found.
    VexraEngine::Transform* buttons[std::size(names)] = {};
    FindNamedPanelParts(get_transform(), names, buttons);
    cv::Delegate<void()>* handlers[] = {
        cv::Bind<&OptionsPanel::OnLinkKind2Clicked>(this), cv::Bind<&OptionsPanel::OnLinkKind3Clicked>(this),
        cv::Bind<&OptionsPanel::OnLinkKind4Clicked>(this), cv::Bind<&OptionsPanel::OnResetClicked>(this),
        cv::Bind<&OptionsPanel::OnPopup37Clicked>(this),   cv::Bind<&OptionsPanel::OnPopup84Clicked>(this)};
    // Runs over the number of names, so the handler list must be at least as long.
    for (size_t k = 0; k < std::size(names); ++k)
        if (NGUI::UIButton* button = PartComponent<NGUI::UIButton>(buttons[k]))
            NGUI::EventDelegate::Add(button->onClick, handlers[k]);
    if (VexraEngine::Transform* bar = get_transform()->Find(CV_LIT(u"TabBar")))
        for (int32_t i = 0; i < bar->get_childCount(); ++i)
            if (NGUI::UIButton* button = PartComponent<NGUI::UIButton>(bar->GetChild(i)))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&OptionsPanel::OnTabClicked>(this));
}

void OptionsPanel::ShowTab(int32_t tab)
{
    // An index outside 0 to 2 is remembered but leaves the visible tab as it is.
    currentTab = tab;
    if (tab < 0 || tab > 2)
        return;
    ShowPart(settingsTab, tab == 0);
    ShowPart(profileTab, tab == 1);
    ShowPart(accountTab, tab == 2);
    if (tab == 1)
    {
        // The logo is chosen by region code on each opening of tab 1, so a region picked in the
        // language list shows here the next time the tab is shown.
        if (logoSprite != nullptr)
            logoSprite->set_spriteName(cv::Concat({CV_LIT(TitleScreenRules::kLogoPrefix1), AccountInfo::get_Instance()->get_RegionCode()}));
        ShowProfileCode();
    }
    if (tab == 2)
        ShowLinkState();
}

void OptionsPanel::ShowProfileCode()
{
    // The label sits at 1 › 0 › 0 below the profile tab, and the sprite is the label's own child
    // 0. Both are required; without either nothing is changed.
    VexraEngine::Transform* labelPart = PartAt(PartAt(PartAt(profileTab, 1), 0), 0);
    NGUI::UISprite* sprite = PartComponent<NGUI::UISprite>(PartAt(labelPart, 0));
    NGUI::UILabel* label = PartComponent<NGUI::UILabel>(labelPart);
    if (sprite == nullptr || label == nullptr)
        return;
    cv::Str name = UserProfile::get_Instance()->GetProfileCode();
    NGUI::UIAtlas* atlas = sprite->get_atlas();
    // The profile code doubles as a sprite name. If the sprite has no atlas, or the atlas has no
    // such sprite, the default name is used.
    if (!IsPanelPart(atlas) || atlas->GetSprite(name) == nullptr)
        name = CV_LIT(kDefaultSpriteName);
    sprite->set_spriteName(name);
    // The text is read back from the sprite, so after a fallback the label names the default as
    // well and the two always agree.
    label->set_text(UpperText(sprite->get_spriteName()));
}

void OptionsPanel::ShowLinkState()
{
    VexraEngine::Transform* linkBlock = PartAt(accountTab, 0);
    VexraEngine::Transform* textBlock = PartAt(accountTab, 1);
    // Both blocks must be there before anything moves, so the layout is never half applied.
    if (!IsPanelPart(linkBlock) || !IsPanelPart(textBlock))
        return;
    VexraEngine::Transform* first = PartAt(linkBlock, 0);
    VexraEngine::Transform* second = PartAt(linkBlock, 1);
    VexraEngine::Transform* third = PartAt(linkBlock, 2);
    // Read from the session on each call, so the tab follows a link state that changed since it
    // was last shown.
    const int32_t state = ServerSession::get_Instance()->GetLinkState();
    cv::Str provider;
    switch (state)
    {
    // State 1 has no provider to name: the text block is hidden and the method returns before the
    // label is filled. The second part goes to -30 and the third to 50 within a block at 0.
    case 1:
        PlacePart(linkBlock, 0.0f);
        PlacePart(first, 50.0f);
        ShowPart(first, false);
        PlacePart(second, -30.0f);
        PlacePart(third, 50.0f);
        ShowPart(third, true);
        ShowPart(textBlock, false);
        return;
    // Both states keep just the second of the three parts, at 0 in a block lowered to -50. They
    // differ only in the provider name, which is looked up by the state number itself.
    case 2:
    case 4:
        PlacePart(linkBlock, -50.0f);
        ShowPart(first, false);
        PlacePart(second, 0.0f);
        ShowPart(second, true);
        ShowPart(third, false);
        provider = LinkKind::GetName(state);
        break;
    // Here the third part is the one kept, and the provider name is a constant of the panel, not a
    // LinkKind lookup.
    case 3:
        PlacePart(linkBlock, -50.0f);
        ShowPart(first, false);
        ShowPart(second, false);
        ShowPart(third, true);
        provider = CV_LIT(kSocialProviderName);
        break;
    default:
        ShowPart(linkBlock, false);
        ShowPart(textBlock, false);
        return;
    }
    // Reached by states 2, 3 and 4 only, the ones that have set a provider name for the text.
    ShowPart(textBlock, true);
    if (NGUI::UILabel* label = PartComponent<NGUI::UILabel>(PartAt(textBlock, 0)))
        label->set_text(Localization::Format(CV_LIT(kLinkStateKey), provider.Get(), nullptr));
}

AccountProviderBase::Completion* OptionsPanel::LinkCallback(int32_t kind)
{
    // Each callback is created on first use and then reused. They are bound to static methods and
    // held by a singleton, so an answer from the provider does not depend on a particular panel. A
    // kind other than 2 to 4 gives null.
    OptionsLinkCallbacks* cache = OptionsLinkCallbacks::get_Instance();
    switch (kind)
    {
    case 2: return cache->kind2 != nullptr ? cache->kind2 : (cache->kind2 = cv::BindStatic<&OptionsPanel::OnKind2Linked>());
    case 3: return cache->kind3 != nullptr ? cache->kind3 : (cache->kind3 = cv::BindStatic<&OptionsPanel::OnKind3Linked>());
    case 4: return cache->kind4 != nullptr ? cache->kind4 : (cache->kind4 = cv::BindStatic<&OptionsPanel::OnKind4Linked>());
    default: return nullptr;
    }
}

void OptionsPanel::LinkClicked(int32_t kind) { AccountProviderRegistry::Link(kind, LinkCallback(kind)); }

void OptionsPanel::Linked(int32_t kind, bool success, cv::Str, int32_t)
{
    // The account text is fetched from the registry only now, after the provider reported success;
    // a failed link sends nothing to the server.
    if (success)
        OptionSettings::RequestAccountLink(kind, AccountProviderRegistry::GetAccountText(kind));
}

void OptionsPanel::OnResetClicked()
{
    // The session is reset before the restart, so the return to the title begins with the session
    // already cleared by Reset.
    ServerSession::get_Instance()->Reset();
    OptionSettings::ResetAndRestart();
}

void OptionsPanel::OnPopup84Clicked() { PopupManager::GetInstance()->ShowPopup84(cv::Bind<&OptionsPanel::RefreshTab>(this)); }

// The tab number comes from the IntTag of the pressed button, not from its place in the bar, so
// the buttons can be reordered freely as long as their tags stay.
void OptionsPanel::OnTabClicked() { ShowTab(IntTag::ValueOn(NGUI::UIButton::current, currentTab)); }

void OptionsPanel::MarkLanguageItem(VexraEngine::Transform* item)
{
    if (!IsPanelPart(item))
        return;
    // The item's object name is its region code. It picks the icon and the table row, so renaming
    // the object in the scene changes which language it stands for.
    const cv::Str name = item->get_gameObject()->get_name();
    if (NGUI::UISprite* icon = PartComponent<NGUI::UISprite>(PartAt(item, 0)))
        icon->set_spriteName(cv::Concat({CV_LIT(TitleScreenRules::kLogoPrefix2), name}));
    const int32_t row = TitleScreenRules::RowOfRegion(name);
    // The row is tested first because a name outside the table gives a negative one, which must
    // not index kRows. Such an item is shown unmarked.
    const bool current = row >= 0 && Localization::GetLanguage() == TableText(TitleScreenRules::kRows[row].option);
    ShowPart(CheckMarkOf(item), current);
    if (current)
        markedLanguageItem = item;
}

void OptionsPanel::OnLanguageClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!IsPanelPart(button))
        return;
    VexraEngine::Transform* item = button->get_transform();
    const cv::Str region = item->get_gameObject()->get_name();
    // An unknown region or a refused write ends the click here, with the region code and the mark
    // still those of the previous language.
    if (!OptionSettings::OnLanguageChosen(region))
        return;
    AccountInfo::get_Instance()->set_RegionCode(region);
    // The old mark is cleared before the new one is shown. When the current item is clicked again
    // both are the same object, and the reverse order would leave it unmarked. Before any item was
    // marked the first call finds null and does nothing.
    ShowPart(CheckMarkOf(markedLanguageItem), false);
    ShowPart(CheckMarkOf(item), true);
    markedLanguageItem = item;
    VexraEngine::GameObject* uiRoot = nullptr;
    try
    {
        uiRoot = VexraEngine::GameObject::FindWithTag(CV_LIT(u"UIRoot"));
    }
    catch (System::Exception*)
    {
        uiRoot = nullptr;  // the tag is not defined: nobody to tell
    }
    // Sent last, after the language, the region code and the mark have been updated, so a receiver
    // that reads them gets the new choice. The option passed makes a root without a receiver
    // acceptable.
    if (IsPanelPart(uiRoot))
        uiRoot->SendMessage(CV_LIT(kRefreshMessage), VexraEngine::SendMessageOptions::DontRequireReceiver);
}

void OptionsPanel::OnPopup37Clicked() { PopupManager::GetInstance()->ShowPopup37(); }
}  // namespace Game
