/*
 * Builds a grid of languages and switches the game's language when one is clicked. Start makes an
 * item for each table entry and gives the object the language's name; that name is the key by
 * which FillItem and OnClickItem find the code again, so renaming an item breaks its click. All
 * items share one click handler, which learns the item from NGUI's current button. selectedItem
 * remembers where the check mark is: FillItem sets it for the language in use and a click moves
 * it.
 */
#include "Game/UI/Screens/Misc/LanguageListPanel.h"

#include <string>
#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/LanguageTextStore.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/UI/Widgets/LocalizedLabel.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// The length is counted up to the terminating zero, so the text must have one.
cv::Str LanguageListText(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

bool LanguageListHolds(cv::Str text, cv::Str part)
{
    const std::u16string_view whole(text.Chars(), static_cast<size_t>(text.Length()));
    return whole.find(std::u16string_view(part.Chars(), static_cast<size_t>(part.Length()))) != std::u16string_view::npos;
}

// Climbs the parents from the given node. The root counts as below itself, and a null start gives
// false.
bool LanguageListIsBelow(VexraEngine::Transform* at, VexraEngine::Transform* root)
{
    for (; at != nullptr; at = at->get_parent())
        if (at == root)
            return true;
    return false;
}

// Finds the mark by the name of its holder, while FillItem goes by index (child 3, then its child
// 0); both must lead to the same object. Before any item is selected the argument is null and so
// is the result.
VexraEngine::Transform* MarkerOf(VexraEngine::Transform* item)
{
    if (!ScreenParts::IsLive(item))
        return nullptr;
    return ScreenParts::ChildAt(item->Find(LanguageListText(LanguageListPanel::kCheckName)), 0);
}

// Every localised label of the scene takes its text again, world labels outside an interface root
// too (those under one heard the localisation's own broadcast already; once more is harmless).
void RelocalizeAllLabels()
{
    cv::Array<VexraEngine::Object*>* all = VexraEngine::Object::FindObjectsOfType(cv::TypeObjectForClass(LocalizedLabel::StaticClass()));
    if (all == nullptr)
        return;
    for (int32_t i = 0; i < all->Length(); ++i)
        if (auto* label = cv::As<LocalizedLabel>((*all)[i]); ScreenParts::IsLive(label))
            label->OnLocalize();
}
}  // namespace

// Compares whole names with the table one by one. An unknown or null name gives a null string,
// which callers test with IsNull.
cv::Str LanguageListPanel::CodeOf(cv::Str name)
{
    if (name.IsNull())
        return cv::Str();
    for (const Language& language : kLanguages)
        if (name == LanguageListText(language.name))
            return LanguageListText(language.code);
    return cv::Str();
}

// Every name that contains the shared literal is cut down to that literal, so such languages use
// the same flag sprite. Other names, null included, come back unchanged.
cv::Str LanguageListPanel::ShortNameOf(cv::Str name)
{
    const cv::Str shared = LanguageListText(kSharedLiteral);
    return !name.IsNull() && LanguageListHolds(name, shared) ? shared : name;
}

Vector3f LanguageListPanel::ItemPosition(int32_t count, int32_t index)
{
    return GameSceneManager::GridItemOffset(count, kColumns, index, kSpacingX, kSpacingY);
}

void LanguageListPanel::Start()
{
    // Set before the early return below, because OnClickItem uses it to tell its own buttons from
    // others.
    ownTransform = get_transform();
    itemCount = kLanguageCount;
    VexraEngine::Transform* parent = ScreenParts::ChildAt(ownTransform, {0, 0});
    if (parent == nullptr || !ScreenParts::IsLive(itemPrefab))
    {
        GameLog::Error(CV_LIT(u"Language list: the screen has no item parent (child 0 of child 0) or no item prefab; no items"));
        return;
    }
    for (int32_t i = 0; i < itemCount; ++i)
    {
        VexraEngine::GameObject* item = NGUI::NGUITools::AddChild(parent->get_gameObject(), itemPrefab);
        // The button is looked for on the item itself, and OnClickItem takes the button's
        // transform as the item. A button moved to a child would make the handler read the child's
        // name.
        if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(item->get_transform()))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&LanguageListPanel::OnClickItem>(this));
        // The name has to be set before FillItem, which takes the sprites, the label and the
        // language code from it.
        item->set_name(LanguageListText(kLanguages[i].name));
        FillItem(item->get_transform());
        // NGUI's AddChild places a new child at the parent's origin, so the grid position is set
        // afterwards.
        item->get_transform()->set_localPosition(ItemPosition(itemCount, i));
    }
}

void LanguageListPanel::FillItem(VexraEngine::Transform* item)
{
    const cv::Str name = item->get_gameObject()->get_name();
    if (auto* sprite = ScreenParts::PartAt<NGUI::UISprite>(item, {0}))
        sprite->set_spriteName(LanguageListText(kNameSpritePrefix) + name);
    if (auto* sprite = ScreenParts::PartAt<NGUI::UISprite>(item, {1}))
        sprite->set_spriteName(LanguageListText(kFlagSpritePrefix) + ShortNameOf(name));
    if (auto* label = ScreenParts::PartAt<NGUI::UILabel>(item, {4}))
        label->set_text(name);
    const cv::Str code = CodeOf(name);
    // The null test comes first, so an item whose name is not in the table is never marked as the
    // current language.
    const bool current = !code.IsNull() && Localization::GetLanguage() == code;
    ScreenParts::SetShown(ScreenParts::ChildAt(item, {3, 0}), current);
    if (current)
        selectedItem = item;
}

void LanguageListPanel::OnClickItem()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    // NGUI sets the current button only while it runs the click callbacks, so a call from
    // elsewhere finds none and ends here.
    if (!ScreenParts::IsLive(button) || !ScreenParts::IsLive(ownTransform) || !LanguageListIsBelow(button->get_transform(), ownTransform))
    {
        GameLog::Error(CV_LIT(u"Language list: a click from a button that is no item of the list; ignored"));
        return;
    }
    VexraEngine::Transform* item = button->get_transform();
    const cv::Str name = item->get_gameObject()->get_name();
    const cv::Str code = CodeOf(name);
    if (code.IsNull())
    {
        GameLog::Error(cv::Format(CV_LIT(u"Language list: the item \"{0}\" names no language of the table; ignored"), name));
        return;
    }
    // The language changes before the labels are asked to take their text again; the other way
    // round they would fetch the old language once more.
    LanguageTextStore::get_Instance()->set_Language(code);
    DeviceInfo::SetLanguageName(name);
    RelocalizeAllLabels();
    // The old mark is hidden before the new one is shown. If the selected item is clicked again,
    // both are the same object, and this order leaves it visible.
    ScreenParts::SetShown(MarkerOf(selectedItem), false);
    ScreenParts::SetShown(MarkerOf(item), true);
    selectedItem = item;
    // Sent last, so the receiver finds the new language, the labels and the mark already in place.
    // With no tagged object, or no handler on it, nothing happens.
    if (VexraEngine::GameObject* target = ScreenParts::FindTagged(LanguageListText(kNotifyTag)))
        target->SendMessage(LanguageListText(kNotifyMessage), VexraEngine::SendMessageOptions::DontRequireReceiver);
}
}  // namespace Game
