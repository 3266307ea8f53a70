#pragma once
// The area select screen's rules, apart from its scene objects: which mode a showing takes, which
// rows are locked, what a special row's requirement holder shows and which row the list opens
// centred on. Mode 1 lists the main areas (numbers 1 to 20, progress from the server), mode 0 the
// special areas (numbers 1001 to 1015, progress from the local story); offline the screen always
// falls back to mode 0. Main thread only.
//
//     int32_t mode = Game::AreaSelectRules::ShownMode(requested, Game::ServerSession::IsReady());
//     int32_t index = Game::AreaSelectRules::MainOpeningIndex(rowCount, cleared, storedLast);
#include <cstdint>
#include <span>

#include "Game/Common/GameNamespace.h"

namespace Game
{
class AreaSelectRules final
{
public:
    static constexpr int32_t kSpecialMode = 0, kMainMode = 1;
    static constexpr int32_t kMainKind = 1, kSpecialKind = 4;
    static constexpr int32_t kFirstMainArea = 1, kLastMainArea = 20;
    static constexpr int32_t kFirstSpecialArea = 1001, kLastSpecialArea = 1015;
    static constexpr int32_t kSpecialAreaBase = 1000;
    // Rows the list holds at once; the wrap content reuses them.
    static constexpr int32_t kListRows = 6;
    // The player preference of the last main area entered (its area number; 0 none).
    static constexpr const char16_t kLastAreaKey[] = u"area_select_last_area";

    // What a special row's requirement holder shows.
    enum class Holder : int32_t { Hidden, LevelRequirement, PartyLimit };

    // The mode a showing takes: the requested one online, the special areas offline.
    static int32_t ShownMode(int32_t requested, bool online) { return online ? requested : kSpecialMode; }
    // The mode the switch moves to; offline it stays on (or falls back to) the special areas.
    static int32_t SwitchedMode(int32_t mode, bool online);
    // The area number of the list's real index r in a mode.
    static int32_t AreaNumber(int32_t mode, int32_t r);
    // A main row is locked while fewer areas are cleared than its index.
    static bool IsMainRowLocked(int32_t r, int32_t cleared) { return cleared < r; }
    // A special row is locked past the story progress p, and always from index 2 on.
    static bool IsSpecialRowLocked(int32_t r, int32_t p) { return r > p || r > 1; }
    // The requirement holder of an unlocked special row: the newest row (r = p) shows the level
    // requirement while the leader is below it, else the party limit (not on row 0); cleared rows
    // show nothing.
    static Holder SpecialRowHolder(int32_t r, int32_t p, int32_t leaderLevel, int32_t requiredLevel);
    // The main list's opening index: the cleared count (at most the last row), or the stored last
    // area's row when one is stored. A stored value outside the list is logged and ignored.
    static int32_t MainOpeningIndex(int32_t count, int32_t cleared, int32_t storedLast);
    // The special list's row count and opening index: one row when the profile holds no data,
    // else the rows and the story progress (at most the last row).
    struct Opening
    {
        int32_t count;
        int32_t index;
    };
    static Opening SpecialOpening(int32_t profileCount, int32_t rowCount, int32_t progress);

    // Entering an area. The own character's unit property value and the confirmation popups.
    static constexpr int32_t kOwnCharacterProperty = 2;
    static constexpr int32_t kConfirmPopup = 36, kLargePartyConfirmPopup = 70;
    static constexpr int32_t kLargePartyFrom = 4;
    // Why entering the centred area is refused (None: it may go on).
    enum class Refusal : int32_t { None, LevelRequirement, OwnCharacterMissing, PartyLimit, PartyOrder };
    // The party scan: whether the own character is in it, and whether a unit of negative property
    // comes before it (one after it does not count).
    struct PartyScan
    {
        bool ownFound;
        bool outOfOrder;
    };
    static PartyScan ScanParty(std::span<const int32_t> ownProperties);
    // The party check of an area: while its stage is playable the leader level, the own character
    // (online only) and the party limit (partyLimit < 0: the area row is missing, no limits), then,
    // playable or not, the party order.
    struct PartyCheck
    {
        bool stagePlayable;
        bool online;
        int32_t leaderLevel;
        int32_t requiredLevel;
        int32_t partyLimit;
    };
    static Refusal CheckParty(const PartyCheck& check, std::span<const int32_t> ownProperties);
    // The confirmation popup of a main area for a party of the given size.
    static int32_t ConfirmPopup(int32_t unitCount) { return unitCount >= kLargePartyFrom ? kLargePartyConfirmPopup : kConfirmPopup; }
    // The index of the first unit not ready to play (its readiness value 0 or less), -1 when all
    // are ready. Entering checks the whole party with it before the party is activated and the
    // mode set, so a refused entry leaves nothing half switched.
    static int32_t FirstUnreadyUnit(std::span<const int32_t> readiness);
};
}  // namespace Game
