/*
 * Builds the profile's records from the objects of a server answer. Each From gives Convert a
 * small filler that copies values by position, and Convert decides whether the source can be used
 * as it is, must be read, or is null. UserStateHelperB reads its server record directly and uses
 * SlotEntryRecord::From for its two slots. The positions are the contract with the server:
 * changing an index or the order silently fills the wrong member.
 */
#include "Game/Player/Profile/ProfileRecords.h"

#include "Game/Server/Messages/MessageTable.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The server record behind a source that is not already the wanted class.
ServerRecord* ServerRecordOf(System::Object* source)
{
    // A null source fails here too, so callers deal with null first.
    auto* record = cv::As<ServerRecord>(source);
    if (record == nullptr)
        cv::Throw(cv::NewException(System::InvalidCastException::StaticClass(),
                                   "A server record was expected for a profile record."));
    return record;
}

int32_t IntAt(ServerRecord* record, int32_t index) { return cv::UnboxAs<int32_t>(record->ValueAt(index)); }

int64_t ExactLongAt(ServerRecord* record, int32_t index) { return ExactLong(record->ValueAt(index)); }

// The record as it is, or a new one filled from the server record by `fill`.
template <class T, class Fill>
T* Convert(System::Object* source, Fill fill)
{
    if (source == nullptr)
        return nullptr;
    // Returns the same object, not a copy, so later changes are shared with whoever supplied it.
    if (T* same = cv::As<T>(source))
        return same;
    ServerRecord* record = ServerRecordOf(source);
    T* made = cv::New<T>();
    // The new record is returned only after the filler has finished, so an exception midway leaves
    // no half-filled record with the caller.
    fill(made, record);
    return made;
}
}  // namespace

SlotEntryRecord* SlotEntryRecord::From(System::Object* source)
{
    return Convert<SlotEntryRecord>(source, [](SlotEntryRecord* r, ServerRecord* s) {
        r->value = IntAt(s, 0);
        r->kindCode = IntAt(s, 1);
        // Kept as the object the server sent, without unboxing, so its type is not checked here.
        r->amount = s->ValueAt(2);
        r->fourth = IntAt(s, 3);
        r->count = IntAt(s, 4);
        r->sixth = IntAt(s, 5);
        r->seventh = IntAt(s, 6);
    });
}

// The positions differ from SlotEntryRecord: count is at 1 here but at 4 there, so the two fillers
// cannot be shared.
SlotUpdateRecord* SlotUpdateRecord::From(System::Object* source)
{
    return Convert<SlotUpdateRecord>(source, [](SlotUpdateRecord* r, ServerRecord* s) {
        r->slotIndex = IntAt(s, 0);
        r->count = IntAt(s, 1);
        r->sixth = IntAt(s, 2);
        r->seventh = IntAt(s, 3);
    });
}

GroupEntryRecord* GroupEntryRecord::From(System::Object* source)
{
    return Convert<GroupEntryRecord>(source, [](GroupEntryRecord* r, ServerRecord* s) {
        r->id = IntAt(s, 0);
        r->sortKey = IntAt(s, 1);
    });
}

ListEntryRecord* ListEntryRecord::From(System::Object* source)
{
    return Convert<ListEntryRecord>(source, [](ListEntryRecord* r, ServerRecord* s) { r->id = IntAt(s, 0); });
}

KeyedValueRecord* KeyedValueRecord::From(System::Object* source)
{
    return Convert<KeyedValueRecord>(source, [](KeyedValueRecord* r, ServerRecord* s) {
        r->key = IntAt(s, 0);
        r->value = IntAt(s, 1);
        r->mark = IntAt(s, 2);
    });
}

EventProgressRecord* EventProgressRecord::From(System::Object* source)
{
    return Convert<EventProgressRecord>(source, [](EventProgressRecord* r, ServerRecord* s) {
        r->eventId = IntAt(s, 0);
        r->valueA = IntAt(s, 1);
        r->valueB = IntAt(s, 2);
        r->startTime = ExactLongAt(s, 3);
        r->attachment = s->ValueAt(4);
    });
}

StaminaStatusRecord* StaminaStatusRecord::From(System::Object* source)
{
    return Convert<StaminaStatusRecord>(source, [](StaminaStatusRecord* r, ServerRecord* s) {
        r->stamina = IntAt(s, 0);
        r->baseTime = ExactLongAt(s, 1);
    });
}

// Creates both lists, so get_Count and GetAt work on a holder that was never filled.
UserStateHelperB::UserStateHelperB()
    : idList(cv::New<cv::List<int64_t>>()), slots(cv::New<cv::List<SlotEntryRecord*>>())
{
}

UserStateHelperB::UserStateHelperB(System::Object* source) : UserStateHelperB()
{
    if (source == nullptr)
        cv::ThrowNullReference();
    // Unlike Convert, there is no shortcut for an object of the holder's own class; it raises
    // InvalidCastException.
    ServerRecord* record = ServerRecordOf(source);
    sourceId = ExactLongAt(record, 0);
    // A null at position 3 leaves the id list empty; any other object that is not a list raises.
    if (auto* ids = cv::As<cv::List<System::Object*>>(record->ValueAt(3)))
        for (System::Object* id : *ids)
            idList->Add(ExactLong(id));
    else if (record->ValueAt(3) != nullptr)
        cv::Throw(cv::NewException(System::InvalidCastException::StaticClass(),
                                   "The slot holder's id list is not a list."));
    slots->Clear();
    // Slot 0 comes from position 1 and slot 1 from position 2. A null value is added as a null
    // slot, so the count stays 2 and GetAt can return null within range.
    slots->Add(SlotEntryRecord::From(record->ValueAt(1)));
    slots->Add(SlotEntryRecord::From(record->ValueAt(2)));
}
}  // namespace Game
