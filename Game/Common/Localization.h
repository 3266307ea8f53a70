#pragma once
// The game's texts by key in the current language: the override of the key (installed from the
// server's text overrides), else the key's cell of the language table in the current language's
// column (an empty cell: the first language's), else the key itself, so a screen shows the key
// rather than nothing (logged as "Localization: no text for the key ..." when texts are loaded, so
// a raw key on a screen is seen in the log). A null or empty key gives null. Main thread only.
//
// The language table is text: a header row ("KEY,en,ja": its first cell dropped, the rest the
// languages' names) and a row a key ("msg_welcome,Welcome!,..."), cells separated by commas; a cell
// in double quotes may hold commas, line breaks and doubled quotes; a row whose key is empty is
// skipped and a later row of a key replaces the earlier one whole. It is read on the first lookup
// through the loader a higher layer installs (SetTableLoader), or given with ReadTable. A header
// that names a language twice is logged and keeps its first column; a row with a key but no text
// is logged with its row number and skipped; a byte-order mark is dropped. When the loader finds
// no table, the current language's single-language file is asked for under the language's name
// ("key = value" lines, "//" comments, "\n" a line break; LoadLanguageText); with neither,
// every lookup but the overrides gives its key.
//
// The rows a start needs before any screen text (the labels' font size offset) can ship apart, in
// a small table of the same form under StartTableName, which the loader's whole table also holds:
// TryGetStartText reads that small table alone while the whole one is not read yet, so the first
// frame does not wait for thousands of rows. A key of it keeps its variants there too.
//
// A change of language (SetLanguage with another name, a single-language file taken) is written
// to the player preferences and announced: LanguageChangedMessage is broadcast by method name
// through every UI root's whole hierarchy, so the labels there refresh their texts.
//
//     Game::Localization::SetOverride(CV_LIT(u"msg_expansion_capacity"), CV_LIT(u"+{0} slots?"));
//     cv::Str text = Game::Localization::Get(CV_LIT(u"msg_expansion_capacity"), true);
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class Localization final : public System::Object
{
public:
    // The message broadcast through the UI roots when the language changes.
    static cv::Str LanguageChangedMessage() { return CV_LIT(u"OnLocalize"); }

    // The flag asks for the text of the current language (the only one kept here).
    static cv::Str Get(cv::Str key, bool current = true);
    // Whether the key has an override or a row of the table (also with TouchSuffix); false for a
    // null or empty key.
    static bool Exists(cv::Str key);
    // Whether the table has a row of the key or of the key with TouchSuffix (overrides do not
    // count); false for a null or empty key. Loads the table on first use.
    static bool HasKey(cv::Str key);
    static bool Has(cv::Str key) { return HasKey(key); }
    // Whether the table's row of the key has a text of its own in the language's column (an empty
    // cell, which reads the first language's text, does not count); false for a language the
    // table does not name. Loads the table on first use.
    static bool HasOwnText(cv::Str language, cv::Str key);
    // The suffixes of a key's variants for touches and for a game controller, looked up first
    // while the kit's control scheme (NGUI::UICamera::currentScheme) is that one.
    static cv::Str TouchSuffix() { return CV_LIT(u" Mobile"); }
    static cv::Str ControllerSuffix() { return CV_LIT(u" Controller"); }

    // The table's resource name, handed to the loader.
    static cv::Str TableName() { return CV_LIT(u"UI/Localization"); }
    // The resource name of the start's rows (a table text of its own), handed to the loader.
    static cv::Str StartTableName() { return CV_LIT(u"UI/LocalizationStart"); }
    // What HasKey and Get give for the key (false: HasKey's false), without reading the whole
    // table when the start's rows answer: while the whole table is not read and no override of
    // the key or its variants is set, a key of the start's rows is looked up there (read through
    // the loader on the first call) as Get would look it up in the table; any other key reads the
    // whole table.
    static bool TryGetStartText(cv::Str key, cv::Str& text);
    // Gives the table text of a resource name, or null when there is none.
    using TableLoader = cv::Str (*)(cv::Str name);
    // Sets the loader of the table (null: none) and forgets a table read before, so that the next
    // lookup reads it again.
    static void SetTableLoader(TableLoader loader);
    // Reads a table text in place of the current table; false (nothing changed) for a null text or
    // one whose header names no language. A language named twice keeps its first column.
    static bool ReadTable(cv::Str text);
    // Reads a single-language file ("key = value" lines) as the only language, named language, and
    // announces it; false (nothing changed) for a null text.
    static bool LoadLanguageText(cv::Str language, cv::Str text);
    // Sets one text of the table, adding the language as a new column when the table has none of
    // that name (the new column starts as a copy of the first).
    static void SetTableText(cv::Str language, cv::Str key, cv::Str text);
    // The languages of the table in column order (null before a table was read).
    static cv::Array<cv::Str>* GetLanguages();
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
    // Stores the language under LanguageKey (a null language as the empty text); lookups then read
    // that language's column, and the change is broadcast. The current language again does nothing.
    static void SetLanguage(cv::Str language);
    CV_CLASS(Localization, System::Object);

private:
    // The lookup itself, which Get remembers per key until the state changes.
    static cv::Str Resolve(cv::Str key, bool current);
};
}  // namespace Game
