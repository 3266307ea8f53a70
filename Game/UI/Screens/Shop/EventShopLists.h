#pragma once
// The list builders of the shop screen (EventScreen): the offer column, the step, bundle and
// term-reward grid, the character pack grid and the entry grid. Each fills one grid transform
// with items made from its prefab (items are reused by index; every child is hidden first, so a
// shorter list leaves the rest hidden) and answers what the screen needs afterwards.
//
//     Game::EventShopLists::GridTarget target{offerGrid, offerItemPrefab, onItemClick};
//     const int32_t shown = Game::EventShopLists::BuildOffers(target, offers, ServerClock::NowUnixMillis());
//
// Time windows: an offer's start (key9) and end (key10) texts are read on the server clock's
// Unix milliseconds, start <= now <= end (the end is inclusive). An empty text is the default
// date (1753-01-01), so an empty end never shows the offer. A text that does not parse skips that
// offer alone with a log line naming the offer id (the rows come from the server's master-data
// patches, so one broken row must not empty the shop); at most kMaxWindowLogLines lines are
// written per build, then one line with the number of further skipped offers.
//
// Item layouts (child names are the constants below):
// - offer item: child 0 holds one banner child per product, named by the product id (key1; a
//   direct child of that exact name, never a path); the children kTag, kTitle, kDescription,
//   kDetail, kPurchase (child 0 the progress label, child 1 the sold-out object), kTermDays,
//   kBought and kPrice; an IntTag and a UIButton on the item.
// - step item: child 0 the icon (UISprite), child 1 the character holder (UITexture, child 0 a
//   UISprite), child 2 the name label; kBonus (child 0 a label), kLimit (a caption label, child 0
//   the remaining label), kSoldOut, kLevelNote (label), kPrice (label, child 0 the currency sprite).
// - pack item: child 0 the picture (UITexture), child 1 the title label; kLookDetail (label, child
//   0 a label), kPrice, kSoldOut and kRemaining (label).
// - entry item: child 0 (child 0 the amount label, child 1 the icon sprite), child 1 the caption,
//   child 2 the name, child 3 the done mark, child 4 (child 0 the number label); kTierLow,
//   kTierMiddle and kTierHigh (labels).
// The pack and entry grids' parents hold the empty notice, kEmpty.
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class EventRecord;
class EventStepRecord;
class EventStepProgress;
class CharacterPresetRecord;
class EventEntryRecord;

namespace EventShopLists
{
// Child names shared by the item prefabs.
inline constexpr char16_t kTag[] = u"Tag";
inline constexpr char16_t kTitle[] = u"Title";
inline constexpr char16_t kDescription[] = u"Description";
inline constexpr char16_t kDetail[] = u"Detail";
inline constexpr char16_t kPurchase[] = u"Purchase";
inline constexpr char16_t kTermDays[] = u"TermDays";
inline constexpr char16_t kBought[] = u"Bought";
inline constexpr char16_t kPrice[] = u"Price";
inline constexpr char16_t kBonus[] = u"Bonus";
inline constexpr char16_t kLimit[] = u"Limit";
inline constexpr char16_t kSoldOut[] = u"SoldOut";
inline constexpr char16_t kLevelNote[] = u"LevelNote";
inline constexpr char16_t kLookDetail[] = u"LookDetail";
inline constexpr char16_t kRemaining[] = u"Remaining";
inline constexpr char16_t kTierLow[] = u"TierLow";
inline constexpr char16_t kTierMiddle[] = u"TierMiddle";
inline constexpr char16_t kTierHigh[] = u"TierHigh";
inline constexpr char16_t kEmpty[] = u"Empty";

// Text keys and literals.
inline constexpr char16_t kNameSuffix[] = u"_name";
inline constexpr char16_t kDescriptionSuffix[] = u"_desc";
inline constexpr char16_t kDetailSuffix[] = u"_detail";
inline constexpr char16_t kSecondDetailSuffix[] = u"_detail2";
// Between an entry's reward name and its amount.
inline constexpr char16_t kAmountSeparator[] = u" x";
// The tier text of an entry (one placeholder, the tier value).
inline constexpr char16_t kTierFormatKey[] = u"shop_entry_tier";
// The tag texts: the first leaves the badge as the prefab has it, the second shows it; any other
// text hides it.
inline constexpr char16_t kTagKeep[] = u"keep";
inline constexpr char16_t kTagShow[] = u"new";
// The localised formats: days left (one placeholder), the first and second limit captions, the
// next-level note (one placeholder), the bonus prefix; the count-of-limit and bonus number formats
// are literal.
inline constexpr char16_t kDaysLeftKey[] = u"shop_days_left";
inline constexpr char16_t kLimitCaptionKeyA[] = u"shop_limit_total";
inline constexpr char16_t kLimitCaptionKeyB[] = u"shop_limit_daily";
inline constexpr char16_t kLevelNoteKey[] = u"shop_level_note";
inline constexpr char16_t kBonusPrefixKey[] = u"shop_bonus_prefix";
inline constexpr char16_t kCountOfLimitFormat[] = u"{0}/{1}";
inline constexpr char16_t kBonusNumberFormat[] = u"{0}";
// The model-table integer of the bundle bonus (percent).
inline constexpr char16_t kBonusKey[] = u"shop_bundle_bonus";
// The parameter-store text of the stored step progress: a JSON list of {"stepId", "bought"}.
inline constexpr char16_t kStepProgressKey[] = u"shop_step_progress";
// The term rewards' character rarity sprites (prefix + rarity 1 to 5) and the reward kind whose
// icon their price shows.
inline constexpr char16_t kRaritySpritePrefix[] = u"rarity_";
inline constexpr int32_t kTermPriceKind = 6;
// The step whose sold-out state shows the next-level note.
inline constexpr int32_t kLevelNoteStepId = 910004;

inline constexpr int32_t kOfferSpacing = 210;
inline constexpr float kStepSpacing = 250.0f;
inline constexpr int32_t kGridColumns = 3;
inline constexpr float kPackSpacingX = 250.0f;
inline constexpr float kPackSpacingY = 475.0f;
inline constexpr float kEntrySpacingX = 268.0f;
inline constexpr float kEntrySpacingY = 250.0f;
// Tier values from which an entry shows the middle and the high tier label.
inline constexpr int32_t kMiddleTier = 20;
inline constexpr int32_t kHighTier = 40;
inline constexpr int32_t kMaxWindowLogLines = 20;

// Where a builder puts its items: the grid, the item prefab and the click callback every new
// item's button gets (null: none).
struct GridTarget
{
    VexraEngine::Transform* grid = nullptr;
    VexraEngine::GameObject* prefab = nullptr;
    NGUI::EventDelegate::Callback* onClick = nullptr;
};

// A date text on the server clock's Unix milliseconds: the empty (or null) text is the default
// date; false when the text does not parse.
bool ReadWindowDate(cv::Str text, int64_t& unixMillis);
// Whether the offer's window holds now; `valid` false (and the answer false) when one of its texts
// does not parse.
bool IsInWindow(EventRecord* offer, int64_t nowMillis, bool& valid);
// Stable ascending sort by value5.
void SortByOrder(cv::List<EventRecord*>* offers);
// Child n of the grid, or a new item of the prefab with the click callback (null without a prefab).
VexraEngine::Transform* ItemAt(const GridTarget& target, int32_t index);
// The direct child of that exact name, or null.
VexraEngine::Transform* NamedChild(VexraEngine::Transform* parent, cv::Str name);

// The offer column: sorts `offers`, hides every item, then shows the offers in their windows from
// the top (y = 210 × (count − 1) / 2 − 210 × n, count being every offer of the list). An offer
// whose product has no banner child is not shown and takes no slot. Answers the items shown.
int32_t BuildOffers(const GridTarget& target, cv::List<EventRecord*>* offers, int64_t nowMillis);

// The bought counts of the steps, in their order, from the stored progress text (0 where the
// text, its list or the step's entry is missing; a text that is not such a list is logged).
void BuildStepProgress(cv::List<EventStepRecord*>* steps, cv::List<EventStepProgress*>* progress);
// The bought count of the step in the progress list (0 when absent).
int32_t BoughtCount(cv::List<EventStepProgress*>* progress, int32_t stepId);
// The step grid of modes 1, 2, 3 and 5 (steps, bundles or, with neither, the term rewards of
// TermRewards, in columns of three 250 apart). Answers the number of items shown.
int32_t BuildSteps(const GridTarget& target, int32_t mode, cv::List<EventRecord*>* offers,
                   cv::List<EventStepRecord*>* steps, cv::List<EventStepProgress*>* progress);
// A countdown a pack item needs: its remaining-time label and the offer's end.
struct PackCountdown
{
    NGUI::UILabel* label = nullptr;
    System::DateTime end;
};
// The pack grid (mode 4): sorts `offers`, shows those in their windows in columns of three (250 by
// 475), each with the look its key6 names (an offer whose look is missing is skipped with a log
// line and takes no slot). Owned or bought: the sold-out marker, `ownedTint` and no remaining
// time; otherwise a white picture and the countdown to start, added to `countdowns`. The empty
// notice shows when nothing is. Answers the items shown.
int32_t BuildPacks(const GridTarget& target, cv::List<EventRecord*>* offers, cv::List<CharacterPresetRecord*>* presets,
                   int64_t nowMillis, ColorRGBAf ownedTint, cv::ScannedVector<PackCountdown>& countdowns);

// The entry grid (mode 6) over the stored list (EventScreen::ReadStoredEntries): with no stored
// entry the empty notice shows and the items stay as they are; otherwise the stored entries that
// name a row of `entries`, in the stored order, in columns of three (268 by 250), each done when
// its own stored state is 1 or more. Answers the items shown (-1 when the stored list is empty).
int32_t BuildEntries(const GridTarget& target, cv::List<EventEntryRecord*>* entries);
// The tier label an entry shows for its tier value: 0 low, 1 middle, 2 high.
int32_t TierOf(int32_t value);

// The next-level note's number of a leader level: the next multiple of 10 above it; 0 (no note)
// from level 101.
int32_t NextLevelNote(int32_t leaderLevel);
}  // namespace EventShopLists

}  // namespace Game
