#pragma once
// The player's prize boxes as the server keeps them: the box entries (each a list of prizes with
// their drawn and total counts and the reward each gives) and the ticket entries (per box a ticket
// count and a second value, the entry's worth for the stage conditions).
//
//     Game::PrizeBoxData* data = Game::PrizeBoxData::get_Instance();
//     Game::PrizeBox* box = data->SetBox(490001);
//     data->AddPrize(490001, 1, 3, CV_LIT(u"item"), CV_LIT(u"item_potion"), 2);   // id 1, total 3
//     data->SetTicket(490001, 4, 1);
//     data->ApplyDraw(490001, 3, 1, 1);   // the answer: 3 tickets left, prize 1 drawn once
//
// A box keeps at most kMaxPrizes prizes: more are dropped and logged, so a damaged list cannot make
// the screens build a grid without end. Counts read 0 for a box or ticket that is missing and for
// an index outside the box. The box and ticket lists are filled by the player data's answers
// through SetBox, AddPrize and SetTicket (their readers are the server data's; until they land the
// tests and the scripted runs fill them). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PrizeEntry final : public System::Object
{
public:
    int32_t id = 0;
    int32_t drawn = 0;
    int32_t total = 0;
    cv::Str rewardKindName = cv::EmptyString();
    cv::Str rewardKey = cv::EmptyString();
    int32_t rewardAmount = 0;
    CV_CLASS(PrizeEntry, System::Object, CV_SERIALIZED(id, drawn, total, rewardKindName, rewardKey, rewardAmount));
};

class PrizeBox final : public System::Object
{
public:
    int32_t id = 0;
    cv::List<PrizeEntry*>* prizes = nullptr;
    PrizeBox() : prizes(cv::New<cv::List<PrizeEntry*>>()) {}
    CV_CLASS(PrizeBox, System::Object, CV_SERIALIZED(id), CV_NONSERIALIZED(prizes));
};

class PrizeTicket final : public System::Object
{
public:
    int32_t id = 0;
    int32_t count = 0;
    int32_t value = 0;
    CV_CLASS(PrizeTicket, System::Object, CV_SERIALIZED(id, count, value));
};

class PrizeBoxData final : public LazySingleton<PrizeBoxData>
{
public:
    static constexpr int32_t kListedBelow = 490100;
    static constexpr int32_t kMaxPrizes = 200;
    static constexpr const char16_t kTierPrefix[] = u"prize_box_tier_";

    cv::List<PrizeBox*>* boxes = nullptr;
    cv::List<PrizeTicket*>* tickets = nullptr;
    PrizeBoxData();

    void Clear();
    // The box of the id, added empty when missing.
    PrizeBox* SetBox(int32_t boxId);
    PrizeBox* FindBox(int32_t boxId) const;
    // False (logged) when the box is full.
    bool AddPrize(int32_t boxId, int32_t prizeId, int32_t total, cv::Str kindName, cv::Str key, int32_t amount);
    void SetTicket(int32_t boxId, int32_t count, int32_t value);
    PrizeTicket* FindTicket(int32_t boxId) const;

    // Box entries with an id below kListedBelow.
    int32_t CountBoxes() const;
    // Ticket entries with a count above 0.
    int32_t CountOwnedBoxes() const;
    // Ticket entries whose second value is above 0.
    int32_t CountPositiveEntries() const;
    // The id of the n-th ticket entry with a count above 0; 0 when there is none.
    int32_t GetOwnedBoxId(int32_t n) const;
    int32_t GetTicketCount(int32_t boxId) const;
    int32_t GetTicketValue(int32_t boxId) const;
    int32_t GetPrizeCount(int32_t boxId) const;
    PrizeEntry* GetPrize(int32_t boxId, int32_t index) const;
    int32_t GetPrizeDrawn(int32_t boxId, int32_t index) const;
    int32_t GetPrizeTotal(int32_t boxId, int32_t index) const;
    bool HasDrawnPrizes(int32_t boxId) const;
    // The localised kTierPrefix + index; empty when the index is negative or not below the number
    // of box entries.
    cv::Str GetTierName(int32_t index) const;

    // A draw's answer: the box's new ticket count and the drawn prize's new drawn count. False
    // (logged, nothing changed) for a box or prize the data lacks.
    bool ApplyDraw(int32_t boxId, int32_t ticketCount, int32_t prizeId, int32_t drawn);
    // A reset's answer: every prize of the box back to drawn 0.
    void ApplyReset(int32_t boxId);

    CV_CLASS(PrizeBoxData, LazySingleton<PrizeBoxData>, CV_NONSERIALIZED(boxes, tickets));
};

void RegisterPrizeBoxClasses(cv::Image* image);
}  // namespace Game
