#pragma once
// Small records the server layer and its neighbours share: the unique-id facade, the tracker of
// one text download, the stored account and a unit's grid placement.
//
//     int64_t uid = Game::UniqueIdGenerator::Next(3);            // an item possession's id
//     int32_t kind = Game::UniqueIdGenerator::KindOf(uid);        // 3
//
// Ids have the form kind * 10^16 + the rest; Next forwards to UidGenerator::NewUid, whose ids are
// strictly increasing (a millisecond counter that wrapped at 1000 would repeat them). Main thread
// only, but for Next (any thread).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class UniqueIdGenerator final
{
public:
    static int64_t Next(int32_t kind);
    // 0 up to 10^16 - 1 (and for negative ids, read unsigned: their quotient); otherwise the id
    // divided by 10^16.
    static int32_t KindOf(int64_t id);
};

using TrackerText = cv::Delegate<void(cv::Str)>;
using TrackerError = cv::Delegate<void(int32_t, cv::Str)>;

// One text download at a time: Begin refuses a second while one runs; Complete and Fail end it,
// count it and call the matching callback.
class RequestTracker final : public System::Object
{
public:
    bool active = false;
    cv::Str key;
    TrackerText* onText = nullptr;
    TrackerError* onError = nullptr;
    System::DateTime startedAt;
    System::DateTime finishedAt;
    int32_t startCount = 0;
    int32_t finishCount = 0;

    RequestTracker() { Reset(); }
    // Not active, the empty key, no callbacks, the minimum times, counts 0.
    void Reset();
    // False (nothing stored) for a null or empty key or while active.
    bool Begin(cv::Str what, TrackerText* text, TrackerError* error);
    void Complete(cv::Str text);
    void Fail(int32_t code, cv::Str text);

    CV_CLASS(RequestTracker, System::Object,
             CV_NONSERIALIZED(active, key, onText, onError, startedAt, finishedAt, startCount, finishCount));
};

class AccountRecord final : public System::Object
{
public:
    int32_t AccountKind = 0;
    int32_t ServerId = 0;
    cv::Str Token = cv::EmptyString();
    System::DateTime TokenTime;

    CV_CLASS(AccountRecord, System::Object, CV_SERIALIZED(AccountKind, ServerId, Token, TokenTime));
};

// An object and the grid cell it stands on.
class UnitPlacement final : public System::Object
{
public:
    System::Object* target = nullptr;
    int32_t x = 0;
    int32_t y = 0;

    System::Object* get_Target() const { return target; }
    void set_Target(System::Object* value) { target = value; }
    int32_t get_X() const { return x; }
    void set_X(int32_t value) { x = value; }
    int32_t get_Y() const { return y; }
    void set_Y(int32_t value) { y = value; }
    void SetCell(int32_t cellX, int32_t cellY)
    {
        x = cellX;
        y = cellY;
    }

    CV_CLASS(UnitPlacement, System::Object, CV_NONSERIALIZED(target, x, y));
};
}  // namespace Game
