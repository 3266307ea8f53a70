#pragma once
// The names the screens' foundations look up in the game's content: resource paths, object and
// child names, atlas sprites and text keys. Each is chosen here once; the game bundle's content
// (Samples/Game) is written to match them, and GameBundleTest checks that every one of them is in
// the written bundle (prefabs with their children, sprites in their atlas, keys in the language
// table).
#include "Game/Common/GameNamespace.h"

namespace Game::UiContentNames
{
// The message boxes: one prefab a kind 0 to 4 under the prefix, made under the manager's object,
// with the children the manager finds by name (kinds 3 and 4 only: the extra line, the bar and
// the buttons' icons).
inline constexpr char kMessageBoxObject[] = "MessageBoxManager";
inline constexpr char kMessageBoxPrefix[] = "UI/MessageBox/MessageBox";
inline constexpr char kMessageChild[] = "Message";
inline constexpr char kDetailChild[] = "Detail";
inline constexpr char kFirstButtonChild[] = "FirstButton";
inline constexpr char kSecondButtonChild[] = "SecondButton";
inline constexpr char kExtraChild[] = "Extra";
inline constexpr char kProgressChild[] = "Progress";
inline constexpr char kButtonIconChild[] = "Icon";
// The highlight pointer: its overlay object, its container's prefab (the hand its fourth child,
// an atlas sprite of the pointer atlas).
inline constexpr char kHighlightPointerObject[] = "HighlightPointer";
inline constexpr char kHighlightPointerPrefab[] = "UI/HighlightPointer";
inline constexpr char kPointingHandSprite[] = "PointingHand";
// The language screen: a popup list filled by its language selector.
inline constexpr char kLanguageScreenPrefab[] = "UI/LanguageScreen";
inline constexpr char kLanguageListChild[] = "Languages";
// The floating HUD texts' holder, with its offset curve.
inline constexpr char kHudTextPrefab[] = "UI/HudText";
// The single-language file of the fallback (read when no table is found): the default
// language's, under its name.
inline constexpr char kSingleLanguageFile[] = "en";
// Text keys: the two currencies' shortage messages, the notices' formats (the typed codes 101 to
// 104, "{0}" the sender, "{1}" the name), the rarities' texts, the count's notice and the language
// screen's title.
inline constexpr char kCurrencyAShortageKey[] = "msg_coin_insufficient";
inline constexpr char kCurrencyBShortageKey[] = "msg_gem_insufficient";
inline constexpr char kNoticeFormatPrefix[] = "notice_format_";
inline constexpr int kFirstNoticeFormat = 101, kLastNoticeFormat = 104;
inline constexpr char kNoticeRarityPrefix[] = "notice_rarity_";
inline constexpr int kFirstRarity = 1, kLastRarity = 5;
inline constexpr char kNoticeCountKey[] = "notice_count";
inline constexpr char kLanguageTitleKey[] = "language_title";
}  // namespace Game::UiContentNames
