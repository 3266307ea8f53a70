/*
 * Turns plain numbers into the area list's decisions: the mode a switch moves to, the row the list
 * opens on, what a special row shows and whether a party may enter. The functions keep no state
 * and touch no scene object, so a result depends on the arguments alone. CheckParty builds on
 * ScanParty; the others stand on their own.
 */
#include "Game/UI/Screens/Misc/AreaSelectRules.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
int32_t AreaSelectRules::SwitchedMode(int32_t mode, bool online)
{
    if (!online)
        return kSpecialMode;
    return mode == kMainMode ? kSpecialMode : kMainMode;
}

int32_t AreaSelectRules::AreaNumber(int32_t mode, int32_t r)
{
    // Row 2 is area 3 in the main list and area 1003 in the special one.
    return mode == kMainMode ? r + 1 : r + 1 + kSpecialAreaBase;
}

AreaSelectRules::Holder AreaSelectRules::SpecialRowHolder(int32_t r, int32_t p, int32_t leaderLevel,
                                                          int32_t requiredLevel)
{
    if (r != p)
        return Holder::Hidden;
    if (leaderLevel < requiredLevel)
        return Holder::LevelRequirement;
    return r == 0 ? Holder::Hidden : Holder::PartyLimit;
}

int32_t AreaSelectRules::MainOpeningIndex(int32_t count, int32_t cleared, int32_t storedLast)
{
    // An empty list gives 0 here, which keeps the clamp's bounds in order. With 20 rows and 20
    // cleared the index is 19.
    int32_t last = std::max(count - 1, 0);
    int32_t index = std::clamp(cleared, 0, last);
    if (storedLast == 0)
        return index;
    if (storedLast < 1 || storedLast > count)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Area select: the stored last area {0} is not in the list of {1}; ignored"),
                                  storedLast, count));
        return index;
    }
    return storedLast - 1;
}

AreaSelectRules::Opening AreaSelectRules::SpecialOpening(int32_t profileCount, int32_t rowCount, int32_t progress)
{
    if (profileCount <= 0)
        return {1, 0};
    return {rowCount, std::clamp(progress, 0, std::max(rowCount - 1, 0))};
}

AreaSelectRules::PartyScan AreaSelectRules::ScanParty(std::span<const int32_t> ownProperties)
{
    PartyScan scan{false, false};
    for (int32_t property : ownProperties)
    {
        if (property == kOwnCharacterProperty)
        {
            // Stopping here is what lets a later negative value pass: {1, 2, -1} is in order, {-1,
            // 2} is not.
            scan.ownFound = true;
            break;
        }
        if (property < 0)
            scan.outOfOrder = true;
    }
    return scan;
}

AreaSelectRules::Refusal AreaSelectRules::CheckParty(const PartyCheck& check, std::span<const int32_t> ownProperties)
{
    PartyScan scan = ScanParty(ownProperties);
    if (check.stagePlayable)
    {
        bool hasArea = check.partyLimit >= 0;
        // The order decides which refusal is reported when several apply: level, own character,
        // size, then order.
        if (hasArea && check.leaderLevel < check.requiredLevel)
            return Refusal::LevelRequirement;
        if (check.online && !scan.ownFound)
            return Refusal::OwnCharacterMissing;
        if (hasArea && static_cast<int32_t>(ownProperties.size()) > check.partyLimit)
            return Refusal::PartyLimit;
    }
    return scan.outOfOrder ? Refusal::PartyOrder : Refusal::None;
}

int32_t AreaSelectRules::FirstUnreadyUnit(std::span<const int32_t> readiness)
{
    for (size_t i = 0; i < readiness.size(); ++i)
        if (readiness[i] <= 0)
            return static_cast<int32_t>(i);
    return -1;
}
}  // namespace Game
