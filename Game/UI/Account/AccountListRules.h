#pragma once
// The account list's rules, apart from its rows and list view: which tab a device's user record
// belongs to, whether its row shows, whether it can be chosen, its marks and its lines. Main
// thread only.
//
//     if (!Game::AccountListRules::CanChoose(record.status, record.type, summary != nullptr))
//         Game::MessageBoxManager::ShowMessageKey(CV_LIT(u"account_list_not_selectable"));
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
class AccountListRules final
{
public:
    // The tab of the records whose code kind is the title's whole-code kind; every other record
    // (a missing code kind included) is on tab 0.
    static constexpr int32_t kWholeCodeTab = 1;
    static constexpr int32_t kStatusLocked = 2, kStatusHidden = 9, kTypeLocked = 3;

    static int32_t TabOf(cv::Str codeKind);
    // A hidden-status record without a summary shows only while the extra menu is allowed.
    static bool IsRowShown(int32_t status, bool hasSummary, bool extraMenuAllowed)
    {
        return !(status == kStatusHidden && !hasSummary && !extraMenuAllowed);
    }
    // A record without a summary whose status is locked or whose type is locked cannot be chosen.
    static bool CanChoose(int32_t status, int32_t type, bool hasSummary)
    {
        return hasSummary || (status != kStatusLocked && type != kTypeLocked);
    }
    // The marks of a row: the locked status (child 4), the current user (child 3), modes 1 and 2
    // (child 5).
    struct Marks
    {
        bool current = false, locked = false, mode = false;
    };
    static Marks MarksOf(int32_t id, int32_t status, int32_t modeNumber, int32_t currentUserId);
    // The summary line ("No.<number> <name>"; empty without a summary) and the type's text key.
    static cv::Str SummaryLine(bool hasSummary, int32_t number, cv::Str name);
    static cv::Str TypeKey(int32_t type);
};
}  // namespace Game
