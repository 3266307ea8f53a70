#pragma once
// The server records the user profile keeps in memory (slots, group lists, record lists, keyed
// values, event progress), the stamina status and the field-update pair it sends, and the two-slot
// holder built from a server object.
//
//     auto* slot = Game::SlotEntryRecord::From(serverObject);   // the record itself, or a server
//                                                               // record read by position
//
// Every From takes an object of the record's own class as it is, or a server record (the answer's
// typed records) whose values are read by position with the exact-type rule of the result
// handlers (an int64 member also takes an int32); anything else raises InvalidCastException, a
// null object gives null.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class SlotEntryRecord final : public System::Object
{
public:
    int32_t value = 0;
    int32_t kindCode = 0;  // 11-15: the kinds 1-5
    System::Object* amount = nullptr;
    int32_t fourth = 0;
    int32_t count = 0;  // above 0: the slot is active
    int32_t sixth = 0;
    int32_t seventh = 0;
    static SlotEntryRecord* From(System::Object* source);
    CV_CLASS(SlotEntryRecord, System::Object, CV_SERIALIZED(value, kindCode, amount, fourth, count, sixth, seventh));
};

class SlotUpdateRecord final : public System::Object
{
public:
    int32_t slotIndex = 0, count = 0, sixth = 0, seventh = 0;
    static SlotUpdateRecord* From(System::Object* source);
    CV_CLASS(SlotUpdateRecord, System::Object, CV_SERIALIZED(slotIndex, count, sixth, seventh));
};

class GroupEntryRecord final : public System::Object
{
public:
    int32_t id = 0, sortKey = 0;
    GroupEntryRecord() = default;
    GroupEntryRecord(int32_t entryId, int32_t key) : id(entryId), sortKey(key) {}
    static GroupEntryRecord* From(System::Object* source);
    CV_CLASS(GroupEntryRecord, System::Object, CV_SERIALIZED(id, sortKey));
};

class ListEntryRecord final : public System::Object
{
public:
    int32_t id = 0;
    static ListEntryRecord* From(System::Object* source);
    CV_CLASS(ListEntryRecord, System::Object, CV_SERIALIZED(id));
};

class KeyedValueRecord final : public System::Object
{
public:
    int32_t key = 0, value = 0;
    int32_t mark = 0;  // 1: marked
    static KeyedValueRecord* From(System::Object* source);
    CV_CLASS(KeyedValueRecord, System::Object, CV_SERIALIZED(key, value, mark));
};

class EventProgressRecord final : public System::Object
{
public:
    int32_t eventId = 0, valueA = 0, valueB = 0;
    int64_t startTime = 0;  // Unix seconds
    System::Object* attachment = nullptr;
    static EventProgressRecord* From(System::Object* source);
    CV_CLASS(EventProgressRecord, System::Object, CV_SERIALIZED(eventId, valueA, valueB, startTime, attachment));
};

class StaminaStatusRecord final : public System::Object
{
public:
    int32_t stamina = 0;
    int64_t baseTime = 0;  // Unix seconds
    static StaminaStatusRecord* From(System::Object* source);
    CV_CLASS(StaminaStatusRecord, System::Object, CV_SERIALIZED(stamina, baseTime));
};

// The profile's current record of a server list (request 1216): its id and float value.
class CurrentRecord final : public System::Object
{
public:
    int32_t id = 0;
    float value = 0;
    CV_CLASS(CurrentRecord, System::Object, CV_SERIALIZED(id, value));
};

// One keyed entry of the profile's spare lists: a 64-bit key, a text and a value.
class KeyedEntry final : public System::Object
{
public:
    int64_t key = 0;
    cv::Str text;
    int32_t value = 0;
    CV_CLASS(KeyedEntry, System::Object, CV_SERIALIZED(key, text, value));
};

// One (member name, value text) pair of a field update (request 1302).
class UpdatePairRecord final : public System::Object
{
public:
    cv::Str name, value;
    CV_CLASS(UpdatePairRecord, System::Object, CV_SERIALIZED(name, value));
};

// The two-slot holder: built from a server object whose values are the source id, slot 0, slot 1
// and the id list (NullReferenceException for a null object).
class UserStateHelperB final : public System::Object
{
public:
    int64_t sourceId = 0;
    cv::List<int64_t>* idList = nullptr;
    cv::List<SlotEntryRecord*>* slots = nullptr;

    UserStateHelperB();
    explicit UserStateHelperB(System::Object* source);
    int32_t get_Count() const { return slots->get_Count(); }
    // Null outside 0..count-1.
    SlotEntryRecord* GetAt(int32_t index) const
    {
        return index >= 0 && index < slots->get_Count() ? (*slots)[index] : nullptr;
    }
    CV_CLASS(UserStateHelperB, System::Object, CV_NONSERIALIZED(sourceId, idList, slots));
};

// The character entry lists (request 1216): the summary of the character the lists were loaded
// for (its id, the entry limit count and the score) and one entry other players posted: its key,
// the posting player, its two texts as posted (outside text: shown escaped and cut), its number
// and when it was posted (Unix seconds).
class GroupEntrySummary final : public System::Object
{
public:
    int32_t id = 0;
    int32_t limitCount = 0;
    float score = 0;
    CV_CLASS(GroupEntrySummary, System::Object, CV_SERIALIZED(id, limitCount, score));
};

class GroupEntry final : public System::Object
{
public:
    int64_t key = 0;
    int64_t userId = 0;
    cv::Str text1;
    cv::Str text2;
    int32_t number = 0;
    int64_t postedAt = 0;
    CV_CLASS(GroupEntry, System::Object, CV_SERIALIZED(key, userId, text1, text2, number, postedAt));
};
}  // namespace Game
