#pragma once
// Popup 37, the language list: one button a language of kLanguages (nine, in table order) laid on
// a grid of 4 columns, 240 x 76 apart, each row centred on its own items and the rows centred
// vertically (nine give rows of 4, 4 and 1 at y 76, 0 and -76), under child 0 of child 0. The
// item of the current language (the localisation's stored language) carries the marker.
//
// A click stores the item's language at once: the language store switches the localisation (the
// preference written, the interface roots told, the scene manager's language name rebuilt) and
// keeps the display name in the device information; every localised label in the scene, also
// those outside an interface root (world labels), takes its text again; the marker moves to the
// clicked item; and the object tagged kNotifyTag gets kNotifyMessage (no receiver required). A
// click on the current language keeps the marker there and still tells the tagged object.
//
// An item (an instance of itemPrefab) is a kit button named by its display name: child 0 the
// name's sprite (kNameSpritePrefix + name), child 1 the flag's (kFlagSpritePrefix + short, short
// being kSharedLiteral when the name contains it, else the name), child 3 (kCheckName) whose
// child 0 is the marker and, when the item has one, child 4 the label that shows the name (the
// game's atlas has no pictures of the names). A click from a button that is no item of the list, or whose name is no
// language of the table, is logged and changes nothing. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class LanguageListPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 37;
    struct Language
    {
        const char16_t* name;
        const char16_t* code;
    };
    // Display name to language code, in the list's order.
    static constexpr Language kLanguages[] = {
        {u"English", u"en"},           {u"日本語", u"ja"},          {u"한국어", u"ko"},
        {u"中文 (简体)", u"zh-Hans"}, {u"中文 (繁體)", u"zh-Hant"}, {u"Deutsch", u"de"},
        {u"Français", u"fr"},          {u"Español", u"es"},         {u"Italiano", u"it"},
    };
    static constexpr int32_t kLanguageCount = static_cast<int32_t>(sizeof(kLanguages) / sizeof(kLanguages[0]));
    static constexpr int32_t kColumns = 4;
    static constexpr float kSpacingX = 240.0f, kSpacingY = 76.0f;
    static constexpr const char16_t kSharedLiteral[] = u"中文";
    static constexpr const char16_t kNameSpritePrefix[] = u"lang_name_";
    static constexpr const char16_t kFlagSpritePrefix[] = u"lang_flag_";
    static constexpr const char16_t kCheckName[] = u"Check";
    static constexpr const char16_t kNotifyTag[] = u"UIRoot";
    static constexpr const char16_t kNotifyMessage[] = u"RefreshLanguage";

    VexraEngine::GameObject* itemPrefab = nullptr;
    VexraEngine::Transform* ownTransform = nullptr;
    int32_t itemCount = 0;
    VexraEngine::Transform* selectedItem = nullptr;

    // The code of a display name of the table; null when it names none.
    static cv::Str CodeOf(cv::Str name);
    // The second sprite's name part: kSharedLiteral when the name holds it, else the name.
    static cv::Str ShortNameOf(cv::Str name);
    // Item i's local position among count items.
    static Vector3f ItemPosition(int32_t count, int32_t index);

    void Start();
    void FillItem(VexraEngine::Transform* item);
    void OnClickItem();
    void OnClickClose() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

    CV_CLASS(LanguageListPanel, PopupScreenComponent, CV_SERIALIZED(itemPrefab),
             CV_NONSERIALIZED(ownTransform, itemCount, selectedItem), CV_METHODS(Start, OnClickItem, OnClickClose));
};
}  // namespace Game
