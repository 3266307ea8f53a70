#pragma once
// The language the player chose, mirrored from the player preferences, and the text overrides the
// game server sends per language. Overrides are collected until the server marks them complete;
// from then on every language change installs the overrides of the new language into the
// localisation, so server texts replace the shipped ones of the same keys.
//
//     Game::LanguageTextStore* store = Game::LanguageTextStore::get_Instance();
//     store->AddOverride(CV_LIT(u"en"), CV_LIT(u"msg_welcome"), CV_LIT(u"Welcome back, {0}!"));
//     store->MarkReady();                               // installs the current language's texts
//     store->set_Language(CV_LIT(u"ja"));               // switches and reinstalls
//
// Within one language a key keeps the first text added for it. Overrides added once the store is
// ready are ignored. An override text that a screen uses as a format goes through the
// localisation's guarded formatter (a text that is no valid format is logged and shown as it is).
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class LanguageTextStore final : public LazySingleton<LanguageTextStore>
{
public:
    using TextMap = cv::Dictionary<cv::Str, cv::Str>;

    cv::Dictionary<cv::Str, TextMap*>* overrides = nullptr;
    bool ready = false;
    cv::Str language;

    LanguageTextStore();
    // The mirrored language; read from the preferences (the localisation's key and default) while
    // it is the empty text.
    cv::Str get_Language();
    // A language equal to the current one (ordinal) changes nothing.
    void set_Language(cv::Str value);
    void AddOverride(cv::Str language, cv::Str key, cv::Str text);
    void MarkReady();
    // Nothing while not ready; otherwise the localisation's overrides become the language's.
    void ApplyOverrides(cv::Str language);
    bool IsReady() const { return ready; }

    CV_CLASS(LanguageTextStore, LazySingleton<LanguageTextStore>, CV_NONSERIALIZED(overrides, ready, language));
};
}  // namespace Game
