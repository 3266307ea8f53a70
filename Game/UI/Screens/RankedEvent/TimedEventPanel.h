#pragma once
// The weekly ranked event's main screen, placed in its scene and driven by Awake, OnEnable and
// OnDisable: the header (the status record's level, the event record's count and the points, the
// player's tier emblem and name), the challenge points with the time to the next point, the
// event's state (open, closed with the time left in the period, or the tally window after the
// weekly reset), the period's ranking in six recycled rows, and the challenge, refill and entry
// buttons.
//
// The event's model is the player state (PlayerStateManager): the challenge points are its
// charges (recovering at a fixed rate up to a maximum), the points shown in the header its points,
// the tier its status record's tier, the tally window its weekly reset window and the ranking its
// weekly list (request 1221, pages of 20 up to 100). Whether the event is open is the weekly
// event's record (WeeklyEventManager::CheckWeeklyReset, which asks for a new record once a period
// has passed it).
//
// Children: 0 the header (child 0: the level and count labels; child 1: the tier emblem and
// name; child 2: child 0 the points label), 1 the state area (child 0 the state box: a marker,
// the state label, the state background; child 3 › child 0 the period label), 2 the points area
// (child 2: child 0 the timer label, child 2 the points label), 3 the list area (child 0 › child 0
// › child 0 carries the wrap content and its scroll view).
//
// A ranking row: child 0 the rank label (its child 0 the top-three badge), 1 the name label (its
// child 0 the avatar sprite), 2 level, 3 score, 4 tier name, 5 tier emblem, and the child kPartyName
// with four slots (child 0 › child 0 the icon, child 1 the level, child 2 the frame). The row's
// texts come from other players: names are shown with the kit's markup escaped and cut at
// kMaxNameLength characters, avatar names are lower-cased and looked up only in the avatar
// sprite's atlas, and a party shows at most four units. Rows past kMaxRows are never shown.
//
// A challenge or a refill tapped again before its answer sends nothing more. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
// One unit of a ranking row's party (the members of the player record's unit entries it shows:
// the character, the level and the level band, shown as the unit's grade), and the look its player
// gave a character.
class RankingUnitSummary final : public System::Object
{
public:
    int32_t characterId = 0, level = 0, band = 0;
    CV_CLASS(RankingUnitSummary, System::Object, CV_SERIALIZED(characterId, level, band));
};

class RankingUnitLook final : public System::Object
{
public:
    int32_t characterId = 0, presetId = 0;
    CV_CLASS(RankingUnitLook, System::Object, CV_SERIALIZED(characterId, presetId));
};

// A ranking row as the weekly list holds it (a player record of answer 1221, read as the player
// state reads a loaded player): its id, score, tier and level, then the name, the avatar sprite
// name, the party (the JSON list of unit entries), the settings the row does not show and the
// looks (a JSON list). A value of another type reads as 0 or the empty text.
struct RankingRow
{
    static constexpr int32_t kScore = 1, kTier = 2, kLevel = 3, kName = 4, kAvatar = 5, kUnits = 6, kLooks = 8;
    // Texts longer than this (a party or looks list) are not decoded: the party shows empty.
    static constexpr int32_t kMaxListText = 16384;
    static int32_t Int(ServerRecord* record, int32_t index);
    static cv::Str Text(ServerRecord* record, int32_t index);
    // The decoded lists; empty (logged) for a text that does not decode.
    static cv::List<RankingUnitSummary*>* Units(cv::Str text);
    static cv::List<RankingUnitLook*>* Looks(cv::Str text);
};

// A row's party as its slots show it, decoded once: per unit the icon sprite (the look's preset
// asset or the character's own), the level text and the frame sprite; at most four.
class RankingParty final : public System::Object
{
public:
    cv::List<cv::Str>* icons = nullptr;
    cv::List<cv::Str>* levels = nullptr;
    cv::List<cv::Str>* frames = nullptr;
    RankingParty();
    int32_t Count() const { return icons->get_Count(); }
    CV_CLASS(RankingParty, System::Object, CV_NONSERIALIZED(icons, levels, frames));
};

// The row parts shared by the event's lists and the opponent's overlay.
struct RankedRowParts
{
    static constexpr const char16_t kLevelPrefix[] = u"Lv.";
    static constexpr const char16_t kFramePrefix[] = u"frame_grade_";
    static constexpr const char16_t kFallbackAvatar[] = u"avatar_default";
    static constexpr int32_t kMaxNameLength = 64;
    static constexpr int32_t kPartySlots = 4;
    // The name escaped for the kit's markup and cut (cut is set when it was).
    static cv::Str ShownName(cv::Str name, bool& cut);
    // The avatar name lower-cased when the sprite's atlas holds it, else the fallback.
    static cv::Str AvatarName(NGUI::UISprite* avatar, cv::Str name);
    // The party of a row's two JSON texts (the unit entries and the looks).
    static RankingParty* DecodeParty(cv::Str unitsText, cv::Str looksText);
    // Slots 0-3 of the party node: the party's icons, levels and frames; slots past it hidden.
    static void FillParty(VexraEngine::Transform* party, RankingParty* units);
    static cv::Str LevelText(int32_t level);
    // Every row of the wrap content told again for the list index its place stands for, the last
    // row first.
    static void UpdateEveryRow(NGUI::UIWrapContent* wrap);
};

class TimedEventPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kItemCount = 6;
    static constexpr int32_t kMaxRows = 100;
    static constexpr int32_t kPendingPlayLimit = 599999;
    static constexpr int32_t kRefillAction = 61;
    static constexpr int32_t kChallengeKind = 3;
    static constexpr int32_t kEventScreenArgument = 5;
    static constexpr int32_t kSpringChecks = 11;
    static constexpr float kSpringStrength = 14.0f;
    static constexpr float kNoSpringY = -2010.0f;
    static constexpr float kRestoreLead = -30.0f;
    static constexpr const char16_t kPartyName[] = u"Party";
    static constexpr const char16_t kPointsFormat[] = u"{0}/{1}";
    static constexpr const char16_t kCurrencySprite[] = u"icon_gem";
    // Texts.
    static constexpr const char16_t kDaysHoursKey[] = u"ranked_time_days_hours";
    static constexpr const char16_t kHoursMinutesKey[] = u"ranked_time_hours_minutes";
    static constexpr const char16_t kMinutesSecondsKey[] = u"ranked_time_minutes_seconds";
    static constexpr const char16_t kSecondsKey[] = u"ranked_time_seconds";
    static constexpr const char16_t kTallyKey[] = u"ranked_tally";
    static constexpr const char16_t kOpenKey[] = u"ranked_open";
    static constexpr const char16_t kClosedKey[] = u"ranked_closed";
    static constexpr const char16_t kPendingPlayKey[] = u"ranked_pending_play";
    static constexpr const char16_t kRefillQuestionKey[] = u"ranked_refill_question";
    static constexpr const char16_t kRefillsUsedUpKey[] = u"ranked_refills_used_up";
    static constexpr const char16_t kClosedMessageKey[] = u"ranked_closed_message";
    // Parameters (the game-model table) and the stored refill count (the parameter store).
    static constexpr const char16_t kRefillMaxKey[] = u"arena_refill_max";
    static constexpr const char16_t kRefillCostKeys[3][24] = {u"arena_refill_price", u"arena_refill_price_1",
                                                              u"arena_refill_price_2"};
    static constexpr const char16_t kRefillCountKey[] = u"ParamArenaRefillCount";
    // The refill answer's user-value record (the challenge's points come as its second text).
    static constexpr const char16_t kUserValueKey[] = u"f1400a";

    VexraEngine::Transform* selfTransform = nullptr;
    VexraEngine::Transform* headerRoot = nullptr;
    VexraEngine::Transform* stateRoot = nullptr;
    VexraEngine::Transform* pointsRoot = nullptr;
    VexraEngine::Transform* listRoot = nullptr;
    VexraEngine::GameObject* itemPrefab = nullptr;
    NGUI::UIScrollView* scrollView = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    Vector3f savedScrollPosition = Vector3f(0.0f, 0.0f, 0.0f);
    VexraEngine::Coroutine* pointsCountdown = nullptr;
    VexraEngine::Coroutine* stateCountdown = nullptr;
    VexraEngine::WaitForSeconds* waitOneMinute = nullptr;
    VexraEngine::WaitForSeconds* waitOneSecond = nullptr;
    // A challenge or refill sent and not answered yet; a long name logged since the last reload.
    bool challengePending = false;
    bool refillPending = false;
    bool nameCutLogged = false;
    // The decoded parties of the loaded rows, by record; emptied when the list reloads.
    cv::Dictionary<System::Object*, RankingParty*>* partyCache = nullptr;

    TimedEventPanel();

    // The countdown text of a span and the wait it asks for (null: the next frame), by the rules
    // of the two countdowns: days and hours only with withDays; false (the text left alone) when
    // nothing is left.
    bool SpanText(System::TimeSpan span, bool withDays, cv::Str& text, VexraEngine::WaitForSeconds*& wait) const;
    static cv::Str PointsText();
    // The player's refills bought this period and the period's maximum.
    static int32_t GetRefillCount();
    static void SetRefillCount(int32_t count);
    static int32_t GetRefillMax();
    // The refill price for the refills bought so far (0, 1, 2 or more).
    static int32_t GetRefillCost();

    void Awake();
    void OnEnable();
    void OnDisable();
    void FillHeader();
    void StartStateCountdown();
    NGUI::UILabel* TimerLabel() const;
    NGUI::UILabel* PointsLabel() const;
    NGUI::UILabel* PeriodLabel() const;

    // The ranking.
    void RefreshRanking();
    void OnRankingLoaded(ServerRequest* reply);
    void FillRankingItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex);
    void LoadMoreRanking();
    void OnRankingPageLoaded(ServerRequest* reply);
    void RestoreScroll();

    // The buttons.
    void OnClickChallenge();
    void ConfirmChallenge() { StartChallenge(); }
    void StartChallenge();
    void SendRefill();
    void OnRefillReply(ServerRequest* reply);
    void OnRefillFailed(ServerRequest* reply);
    void OnChallengeReply(ServerRequest* reply);
    void OnChallengeFailed(ServerRequest* reply);
    void OnClickEntry();
    void OnEntryDone();
    void OnClickPopup62();
    void OnClickPopup48();
    void OnClickEventScreen();

    CV_CLASS(TimedEventPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(itemPrefab),
             CV_NONSERIALIZED(selfTransform, headerRoot, stateRoot, pointsRoot, listRoot, scrollView, wrapContent,
                              savedScrollPosition, pointsCountdown, stateCountdown, waitOneMinute, waitOneSecond,
                              challengePending, refillPending, nameCutLogged, partyCache),
             CV_METHODS(Awake, OnEnable, OnDisable, RefreshRanking, LoadMoreRanking, OnClickChallenge,
                        ConfirmChallenge, StartChallenge, SendRefill, OnClickEntry, OnEntryDone, OnClickPopup62,
                        OnClickPopup48, OnClickEventScreen));

private:
    static cv::Coroutine PointsCountdown(TimedEventPanel* panel, NGUI::UILabel* timer, NGUI::UILabel* points);
    static cv::Coroutine StateCountdown(TimedEventPanel* panel, NGUI::UILabel* period, VexraEngine::Transform* box);
    static cv::Coroutine ScrollTargetWatch(TimedEventPanel* panel);
    void ShowList(bool shown);
    void ReloadRanking();
    int32_t ShownRowCount() const;
};

void RegisterRankedEventClasses(cv::Image* image);
}  // namespace Game
