/*
 * Holds prize boxes and tickets in two separate lists that are linked only by the box id, so a box
 * may exist without a ticket and a ticket without a box. Setters find an entry by id and add it
 * when missing; getters answer 0, null or an empty text for what is missing. Draw and reset
 * answers then overwrite the counts of entries that are already there. Lookups are linear scans in
 * insertion order.
 */
#include "Game/Server/Records/PrizeBoxData.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
PrizeBoxData::PrizeBoxData() : boxes(cv::New<cv::List<PrizeBox*>>()), tickets(cv::New<cv::List<PrizeTicket*>>()) {}

void PrizeBoxData::Clear()
{
    // The list objects stay and only their entries go, so a box or ticket pointer fetched earlier
    // is no longer part of the data.
    boxes->Clear();
    tickets->Clear();
}

// Returns the first match; SetBox looks here before adding, which keeps box ids unique among the
// boxes it adds.
PrizeBox* PrizeBoxData::FindBox(int32_t boxId) const
{
    for (PrizeBox* box : *boxes)
        if (box->id == boxId)
            return box;
    return nullptr;
}

PrizeBox* PrizeBoxData::SetBox(int32_t boxId)
{
    PrizeBox* box = FindBox(boxId);
    if (box == nullptr)
    {
        box = cv::New<PrizeBox>();
        box->id = boxId;
        boxes->Add(box);
    }
    return box;
}

bool PrizeBoxData::AddPrize(int32_t boxId, int32_t prizeId, int32_t total, cv::Str kindName, cv::Str key, int32_t amount)
{
    PrizeBox* box = SetBox(boxId);
    // Checked before the entry is made: with 200 prizes held, the next is refused and the box
    // stays as it was.
    if (box->prizes->get_Count() >= kMaxPrizes)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Prize box {0} holds {1} prizes already: prize {2} is dropped"), boxId,
                                  static_cast<int32_t>(kMaxPrizes), prizeId));
        return false;
    }
    // drawn is not a parameter and starts at 0; ApplyDraw sets it later.
    auto* prize = cv::New<PrizeEntry>();
    prize->id = prizeId;
    prize->total = total;
    prize->rewardKindName = kindName;
    prize->rewardKey = key;
    prize->rewardAmount = amount;
    box->prizes->Add(prize);
    return true;
}

PrizeTicket* PrizeBoxData::FindTicket(int32_t boxId) const
{
    for (PrizeTicket* ticket : *tickets)
        if (ticket->id == boxId)
            return ticket;
    return nullptr;
}

void PrizeBoxData::SetTicket(int32_t boxId, int32_t count, int32_t value)
{
    PrizeTicket* ticket = FindTicket(boxId);
    if (ticket == nullptr)
    {
        ticket = cv::New<PrizeTicket>();
        ticket->id = boxId;
        tickets->Add(ticket);
    }
    ticket->count = count;
    ticket->value = value;
}

int32_t PrizeBoxData::CountBoxes() const
{
    int32_t count = 0;
    // The limit itself is excluded: box 490001 counts, box 490100 does not.
    for (PrizeBox* box : *boxes)
        if (box->id < kListedBelow)
            ++count;
    return count;
}

int32_t PrizeBoxData::CountOwnedBoxes() const
{
    int32_t count = 0;
    for (PrizeTicket* ticket : *tickets)
        if (ticket->count > 0)
            ++count;
    return count;
}

int32_t PrizeBoxData::CountPositiveEntries() const
{
    int32_t count = 0;
    for (PrizeTicket* ticket : *tickets)
        if (ticket->value > 0)
            ++count;
    return count;
}

int32_t PrizeBoxData::GetOwnedBoxId(int32_t n) const
{
    // n is zero-based and goes down only at entries with a count above 0, because the left test
    // runs first. With counts 0, 4, 2 and n = 1, the first is skipped, the second lowers n to 0
    // and the third is returned. A negative n finds nothing.
    for (PrizeTicket* ticket : *tickets)
        if (ticket->count > 0 && n-- == 0)
            return ticket->id;
    return 0;
}

int32_t PrizeBoxData::GetTicketCount(int32_t boxId) const
{
    PrizeTicket* ticket = FindTicket(boxId);
    return ticket != nullptr ? ticket->count : 0;
}

int32_t PrizeBoxData::GetTicketValue(int32_t boxId) const
{
    PrizeTicket* ticket = FindTicket(boxId);
    return ticket != nullptr ? ticket->value : 0;
}

int32_t PrizeBoxData::GetPrizeCount(int32_t boxId) const
{
    PrizeBox* box = FindBox(boxId);
    return box != nullptr ? box->prizes->get_Count() : 0;
}

// The one bounds check for prize access; GetPrizeDrawn and GetPrizeTotal turn its null into 0.
PrizeEntry* PrizeBoxData::GetPrize(int32_t boxId, int32_t index) const
{
    PrizeBox* box = FindBox(boxId);
    if (box == nullptr || index < 0 || index >= box->prizes->get_Count())
        return nullptr;
    return box->prizes->get_Item(index);
}

int32_t PrizeBoxData::GetPrizeDrawn(int32_t boxId, int32_t index) const
{
    PrizeEntry* prize = GetPrize(boxId, index);
    return prize != nullptr ? prize->drawn : 0;
}

int32_t PrizeBoxData::GetPrizeTotal(int32_t boxId, int32_t index) const
{
    PrizeEntry* prize = GetPrize(boxId, index);
    return prize != nullptr ? prize->total : 0;
}

bool PrizeBoxData::HasDrawnPrizes(int32_t boxId) const
{
    PrizeBox* box = FindBox(boxId);
    if (box != nullptr)
        for (PrizeEntry* prize : *box->prizes)
            if (prize->drawn > 0)
                return true;
    return false;
}

cv::Str PrizeBoxData::GetTierName(int32_t index) const
{
    if (index < 0 || index >= boxes->get_Count())
        return cv::EmptyString();
    // The index becomes part of the text key: with three boxes, index 2 looks up prize_box_tier_2.
    return Localization::Get(cv::Concat({CV_LIT(kTierPrefix), cv::DecimalText(index)}));
}

bool PrizeBoxData::ApplyDraw(int32_t boxId, int32_t ticketCount, int32_t prizeId, int32_t drawn)
{
    PrizeBox* box = FindBox(boxId);
    PrizeEntry* prize = nullptr;
    // The scan goes on after a match, so among entries with the same id the last one is taken.
    if (box != nullptr)
        for (PrizeEntry* entry : *box->prizes)
            if (entry->id == prizeId)
                prize = entry;
    // Both lookups end before the first write, so a refused answer leaves the counts untouched.
    if (prize == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"A draw answer names prize {1} of box {0}, which the box data lacks"), boxId, prizeId));
        return false;
    }
    // The answer carries new counts, not differences, so applying the same answer twice gives the
    // same state.
    prize->drawn = drawn;
    // An existing ticket keeps its second value; SetTicket would overwrite it with 0, so it serves
    // only a box without a ticket.
    if (PrizeTicket* ticket = FindTicket(boxId))
        ticket->count = ticketCount;
    else
        SetTicket(boxId, ticketCount, 0);
    return true;
}

// Tickets are left alone, and an unknown box is passed over without a log line.
void PrizeBoxData::ApplyReset(int32_t boxId)
{
    if (PrizeBox* box = FindBox(boxId))
        for (PrizeEntry* prize : *box->prizes)
            prize->drawn = 0;
}

void RegisterPrizeBoxClasses(cv::Image* image)
{
    cv::RegisterClass<PrizeEntry>(image);
    cv::RegisterClass<PrizeBox>(image);
    cv::RegisterClass<PrizeTicket>(image);
    cv::RegisterClass<LazySingleton<PrizeBoxData>>(image);
    cv::RegisterClass<PrizeBoxData>(image);
}
}  // namespace Game
