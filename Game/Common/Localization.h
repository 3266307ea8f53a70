#pragma once
// The game's texts by key in the current language. Until the language tables are loaded by the
// UI layer, a key's text is its override (installed from the server's text overrides) and any
// other key comes back unchanged, so a screen shows the key rather than nothing. A null or empty
// key gives null. Main thread only.
//
//     Game::Localization::SetOverride(CV_LIT(u"msg_expansion_capacity"), CV_LIT(u"+{0} slots?"));
//     cv::Str text = Game::Localization::Get(CV_LIT(u"msg_expansion_capacity"), true);
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class Localization final : public System::Object
{
public:
    // The flag asks for the text of the current language (the only one kept here).
    static cv::Str Get(cv::Str key, bool current = true);
    // Whether the current table holds the key (until the tables are loaded: whether it has an
    // override); false for a null or empty key.
    static bool Exists(cv::Str key);
    // Installs the key's override text; a null or empty text removes the key's override.
    static void SetOverride(cv::Str key, cv::Str text);
    static void ClearOverrides();
    // The text of the key used as a format with one value. A text whose placeholders name no
    // value (a damaged translation) is logged and shown unformatted instead of failing the screen.
    static cv::Str Format(cv::Str key, int64_t value);
    // The same with two values (texts or numbers given boxed; null formats as the empty text).
    static cv::Str Format(cv::Str key, System::Object* first, System::Object* second);

    // The player preference that keeps the chosen language, and the language before any choice.
    static cv::Str LanguageKey() { return CV_LIT(u"language"); }
    static cv::Str DefaultLanguage() { return CV_LIT(u"en"); }
    // The language under LanguageKey (DefaultLanguage when none was stored).
    static cv::Str GetLanguage();
    // Stores the language under LanguageKey (a null language as the empty text).
    static void SetLanguage(cv::Str language);
    CV_CLASS(Localization, System::Object);
};
}  // namespace Game
