/*
 * Holds gifts in a list together with the largest id among them, and sends that id when asking the
 * server for more. Lists enter through SetAll, which starts from an empty box, or Merge, which
 * keeps what is held; both pass their gifts to Add, which turns expired ones away. RequestReceive
 * sends an id but leaves the gift in the list, so dropping it takes a separate Remove.
 */
#include "Game/Player/Stores/GiftBox.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct GiftStatics
{
    RequestListener* failed = nullptr;
};

// The fixed failure callback of the box's requests: the box stays as it was.
void OnRequestFailed(ServerRequest*) { GameLog::Info(CV_LIT(u"The gift box request failed; the box is unchanged.")); }

RequestListener* FailedCallback()
{
    GiftStatics& statics = cv::Statics<GiftStatics>();
    // Bound on first use, then shared by later requests.
    if (statics.failed == nullptr)
        statics.failed = cv::BindStatic<&OnRequestFailed>();
    return statics.failed;
}

template <class T>
T ValueAt(ServerRecord* record, int32_t index)
{
    return cv::UnboxAs<T>(record->ValueAt(index));
}

int64_t LongAt(ServerRecord* record, int32_t index) { return ExactLong(record->ValueAt(index)); }
}  // namespace

int64_t GiftItem::RemainingSeconds() const
{
    if (expiresAt == 0)
        return kUnlimitedSeconds;
    const int64_t now = ServerClockState::ToUnixSeconds(ServerClock::Now());
    int64_t left = 0;
    // The subtraction overflows only when the signs differ, so the sign of expiresAt gives the
    // direction: a far positive end against a negative clock caps at INT64_MAX, a far negative end
    // against a positive clock at INT64_MIN, which IsExpired reads as expired.
    return __builtin_sub_overflow(expiresAt, now, &left) ? (expiresAt > 0 ? INT64_MAX : INT64_MIN) : left;
}

GiftItem* GiftItem::From(System::Object* source)
{
    if (source == nullptr)
        return nullptr;
    if (auto* gift = cv::As<GiftItem>(source))
        return gift;
    auto* record = cv::As<ServerRecord>(source);
    if (record == nullptr)
        cv::Throw(cv::NewException(System::InvalidCastException::StaticClass(), "A gift list holds a record of another kind."));
    auto* gift = cv::New<GiftItem>();
    // Positions 4 and 6 of the record are not read, so the indexes below skip them.
    gift->id = LongAt(record, 0);
    gift->rewardKind = ValueAt<int32_t>(record, 1);
    gift->rewardId = cv::Str(cv::Cast<System::String>(record->ValueAt(2)));
    gift->amount = ValueAt<int32_t>(record, 3);
    gift->message = cv::Str(cv::Cast<System::String>(record->ValueAt(5)));
    gift->expiresAt = LongAt(record, 7);
    return gift;
}

void GiftBox::Init()
{
    fetched = 0;
    fetchTime = System::DateTime::get_MinValue();
    highestId = 0;
    gifts = cv::New<cv::List<GiftItem*>>();
}

void GiftBox::MarkFetchedEmpty()
{
    Init();
    fetchTime = ServerClock::Now();
    fetched = 1;
}

GiftItem* GiftBox::Find(int64_t id)
{
    for (GiftItem* gift : *gifts)
        if (gift != nullptr && gift->id == id)
            return gift;
    return nullptr;
}

bool GiftBox::Add(GiftItem* gift, bool rejectDuplicate)
{
    if (gift == nullptr)
        cv::ThrowNullReference();
    if (rejectDuplicate && Exists(gift->id))
        return false;
    if (gift->IsExpired())
    {
        Remove(gift->id);
        return false;
    }
    gifts->Add(gift);
    // Ids may arrive out of order: 9 and then 5 leaves highestId at 9.
    if (gift->id > highestId)
        highestId = gift->id;
    return true;
}

bool GiftBox::Remove(int64_t id)
{
    GiftItem* gift = Find(id);
    if (gift == nullptr)
        return false;
    gifts->Remove(gift);
    // Only losing the largest id can change the maximum, so other removals skip the scan. With 5
    // and 9 held, removing 9 gives 5, and removing 5 after that gives 0; RequestGifts sends the
    // lowered value.
    if (id == highestId)
        RecomputeHighestId();
    return true;
}

void GiftBox::RecomputeHighestId()
{
    highestId = 0;
    for (GiftItem* gift : *gifts)
        if (gift != nullptr && gift->id > highestId)
            highestId = gift->id;
}

bool GiftBox::SetAll(cv::List<GiftItem*>* list)
{
    if (list == nullptr)
        cv::ThrowNullReference();
    // Init creates a new list object, so the loop below still has its source when `list` is the
    // box's own gifts.
    Init();
    for (GiftItem* gift : *list)
        Add(gift, false);
    // Init cleared both marks, so they are set after it. A null gift makes Add throw before this
    // point and leaves the box unmarked.
    fetchTime = ServerClock::Now();
    fetched = 1;
    return true;
}

bool GiftBox::Merge(cv::List<GiftItem*>* list)
{
    if (list == nullptr)
        cv::ThrowNullReference();
    if (list->get_Count() == 0)
        return false;
    for (GiftItem* gift : *list)
    {
        if (gift == nullptr)
            cv::ThrowNullReference();
        // The old copy goes first because Add, called without rejectDuplicate, would store a
        // second one. A replaced gift moves to the end of the list.
        if (Exists(gift->id))
            Remove(gift->id);
        Add(gift, false);
    }
    return true;
}

bool GiftBox::RequestGifts(int32_t mode, RequestListener* done)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(ModeKey(), cv::BoxValue<int32_t>(mode));
    bag->Set(SinceIdKey(), cv::BoxValue<int64_t>(highestId));
    return ServerCallGate::Send(1210, bag, true, ServerResultHandlers::DefaultHandler(1210), done, FailedCallback(),
                                nullptr);
}

bool GiftBox::RequestReceive(int64_t id)
{
    if (!Exists(id))
        return false;
    auto* bag = cv::New<ParamBag>();
    bag->Set(KindKey(), cv::BoxValue<int32_t>(1));
    bag->Set(GiftIdKey(), cv::BoxValue<int64_t>(id));
    // The result of Send is not passed on: true tells the caller that the gift was held.
    ServerCallGate::Send(1310, bag, true, ServerResultHandlers::DefaultHandler(1310), nullptr, nullptr, nullptr);
    return true;
}
}  // namespace Game
