#pragma once
// The player's pending gifts: server records that carry rewards and may expire, fetched from the
// server incrementally (only gifts with ids above the highest one held) and handed out one by one.
//
//     Game::GiftBox* box = Game::GiftBox::get_Instance();
//     box->RequestGifts(1);                 // request 1210 for the gifts newer than the highest id
//     if (box->Exists(id)) box->RequestReceive(id);   // request 1310
//
// Expired gifts are never stored; one that arrives expired also removes an older copy of its id.
// Merge replaces a held gift of the same id; Remove keeps highestId the largest id held. The
// result handlers of 1210 and 1310 fill and empty the box. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// One gift: its id, what it grants, and its end (Unix seconds; 0: no lifetime).
class GiftItem final : public System::Object
{
public:
    static constexpr int64_t kUnlimitedSeconds = 999LL * 86400;

    int64_t id = 0;
    int32_t rewardKind = 0;
    cv::Str rewardId = cv::EmptyString();
    int32_t amount = 0;
    cv::Str message = cv::EmptyString();
    int64_t expiresAt = 0;

    // Seconds left on the server's clock; 999 days for a gift without lifetime.
    int64_t RemainingSeconds() const;
    bool IsExpired() const { return expiresAt != 0 && RemainingSeconds() <= 0; }
    // The gift itself, or a server record of the 1210 answer read by position (id, reward kind,
    // reward id, amount, message, then its end at position 7); InvalidCastException otherwise.
    static GiftItem* From(System::Object* source);
    CV_CLASS(GiftItem, System::Object, CV_SERIALIZED(id, rewardKind, rewardId, amount, message, expiresAt));
};

class GiftBox final : public Singleton<GiftBox>
{
public:
    int32_t fetched = 0;
    System::DateTime fetchTime;
    int64_t highestId = 0;
    cv::List<GiftItem*>* gifts = nullptr;

    GiftBox() { Init(); }
    void Init();
    int32_t get_Fetched() const { return fetched; }
    void set_Fetched(int32_t value) { fetched = value; }
    int32_t Count() const { return gifts->get_Count(); }
    void MarkFetchedEmpty();
    GiftItem* Find(int64_t id);
    bool Exists(int64_t id) { return Find(id) != nullptr; }
    bool Add(GiftItem* gift, bool rejectDuplicate);
    bool Remove(int64_t id);
    void RecomputeHighestId();
    // NullReferenceException for a null list.
    bool SetAll(cv::List<GiftItem*>* list);
    bool Merge(cv::List<GiftItem*>* list);
    bool RequestGifts(int32_t mode) { return RequestGifts(mode, nullptr); }
    bool RequestGifts(int32_t mode, RequestListener* done);
    bool RequestReceive(int64_t id);

    // The request keys of 1210 (mode, since-id) and 1310 (kind, gift id).
    static cv::Str ModeKey() { return CV_LIT(u"mainArg"); }
    static cv::Str SinceIdKey() { return CV_LIT(u"f1210a"); }
    static cv::Str KindKey() { return CV_LIT(u"leadNumber"); }
    static cv::Str GiftIdKey() { return CV_LIT(u"f1310a"); }

    CV_CLASS(GiftBox, Singleton<GiftBox>, CV_NONSERIALIZED(fetched, fetchTime, highestId, gifts));
};
}  // namespace Game
