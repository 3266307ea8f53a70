#pragma once
// The text-keyed bag that carries a request's parameters and an answer's fields:
//
//     auto* bag = cv::New<Game::ParamBag>();
//     bag->Set(CV_LIT(u"mainArg"), cv::BoxValue<int32_t>(3));
//     int32_t arg = bag->GetIntOrDefault(CV_LIT(u"MAINARG"), 0);      // 3: keys ignore case
//     int64_t big = bag->GetLong(CV_LIT(u"mainArg"));                // InvalidCastException
//
// Keys compare ordinal-ignore-case; entries keep the order in which their keys were first stored
// (replacing a value keeps its place), which is the order a message writes them. Values are stored
// unchanged and typed reads are exact: an int32, an int64 and a byte are three different boxes, an
// enum reads as its underlying integer, nothing is converted. A read of a value type fails with
// NullReferenceException for a missing or null value (the fallback only stands in for an absent
// key) and with InvalidCastException for another type. A bag built around a payload has no entries.
// No locking: whoever holds the bag reads and writes it on the main thread.
#include "Game/Common/GameNamespace.h"
#include "Game/Common/ValuePair.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
// The shared entries of one or more bags: first-stored keys and their values in order, and, once
// there are kIndexedFrom keys, the case-folded key's position (a few keys, as most bags hold, are
// found by comparing them, without folded copies or a table).
class ParamBagEntries final : public System::Object
{
public:
    static constexpr int32_t kIndexedFrom = 9;
    cv::List<System::String*>* keys = nullptr;
    cv::List<System::Object*>* values = nullptr;
    cv::Dictionary<cv::Str, int32_t>* index = nullptr;

    ParamBagEntries();
    // The position of the key, -1 when absent; ArgumentNullException for a null key.
    int32_t Find(cv::Str key) const;
    void Store(cv::Str key, System::Object* value);
    CV_CLASS(ParamBagEntries, System::Object, CV_NONSERIALIZED(keys, values, index));
};

// One (key, value) pair of ParamBag::ToArray.
using ParamBagEntry = ValuePair<cv::Str, System::Object*>;

class ParamBag : public System::Object
{
public:
    ParamBagEntries* entries = nullptr;
    System::Object* payload = nullptr;
    bool isPayload = false;

    ParamBag() : entries(cv::New<ParamBagEntries>()) {}
    // A bag around a single object, without entries.
    explicit ParamBag(System::Object* payloadObject) : payload(payloadObject), isPayload(true) {}
    // Shares the other bag's entries (NullReferenceException for null).
    explicit ParamBag(ParamBag* other);

    bool get_IsPayload() const { return isPayload; }
    void set_IsPayload(bool value) { isPayload = value; }
    bool Contains(cv::Str key) const { return entries != nullptr && entries->Find(key) >= 0; }
    System::Object* Get(cv::Str key) const;
    void Set(cv::Str key, System::Object* value)
    {
        if (entries != nullptr)
            entries->Store(key, value);
    }
    int32_t get_Count() const { return entries != nullptr ? entries->keys->get_Count() : 0; }
    cv::Array<ParamBagEntry*>* ToArray() const;
    // Calls the visitor in entry order until it returns false.
    void ForEach(cv::Delegate<bool(cv::Str, System::Object*)>* visitor) const;

    int32_t GetInt(cv::Str key) const { return GetValue<int32_t>(key); }
    int32_t GetIntOrDefault(cv::Str key, int32_t fallback) const { return Contains(key) ? GetValue<int32_t>(key) : fallback; }
    int64_t GetLong(cv::Str key) const { return GetValue<int64_t>(key); }
    int64_t GetLongOrDefault(cv::Str key, int64_t fallback) const { return Contains(key) ? GetValue<int64_t>(key) : fallback; }
    uint8_t GetByteOrDefault(cv::Str key, uint8_t fallback) const { return Contains(key) ? GetValue<uint8_t>(key) : fallback; }
    // A reference-type read: null for a null value, InvalidCastException for another class.
    template <class T>
    T* GetObject(cv::Str key) const
    {
        System::Object* value = Get(key);
        return value == nullptr ? nullptr : cv::Cast<T>(value);
    }
    template <class T>
    T* GetObjectOrDefault(cv::Str key, T* fallback) const
    {
        return Contains(key) ? GetObject<T>(key) : fallback;
    }
    cv::Str GetText(cv::Str key) const { return cv::Str(GetObject<System::String>(key)); }
    template <class T>
    T* GetPayloadAs() const
    {
        return payload == nullptr ? nullptr : cv::Cast<T>(payload);
    }

    template <class T>
    T GetValue(cv::Str key) const
    {
        return cv::UnboxAs<T>(Get(key));
    }
    CV_CLASS(ParamBag, System::Object, CV_NONSERIALIZED(entries, payload, isPayload),
             CV_METHODS(Contains, Get, Set, GetInt, GetLong));
};

// The bag of an answer's fields, one per read.
class ResponseBag final : public ParamBag
{
public:
    ResponseBag() = default;
    explicit ResponseBag(System::Object* payloadObject) : ParamBag(payloadObject) {}
    // The text under the key; the empty text for an absent key or a null value.
    cv::Str GetString(cv::Str key) const;
    CV_CLASS(ResponseBag, ParamBag);
};
}  // namespace Game
