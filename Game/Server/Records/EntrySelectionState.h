#pragma once
// Which entry of the entry catalog (EntryCatalogTable) the player is working through: a step
// record with the current position, a progress record, the catalog row found for the last entry id
// and two values copied from it (its step and its key5 text). The server call layer's session data
// makes one on each fresh start, resets it, starts it with a payload and an entry id, and reads its
// step record in its follow-up actions. Also the small data records of the data and call layers.
// Main thread only.
//
//     auto* state = cv::New<Game::EntrySelectionState>();
//     state->Reset();
//     state->Begin(payload, 2, 600003);   // entry (600003) with its step and key5 copied
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/SystemTables.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class EntryStep final : public System::Object
{
public:
    int32_t kind = 0;
    cv::Dictionary<cv::Str, System::Object*>* payload = nullptr;
    cv::Str text;
    // The follow-up actions' index into their list of entry ids.
    int32_t position = 0;
    CV_CLASS(EntryStep, System::Object, CV_SERIALIZED(kind, payload, text, position));
};

class EntryProgress final : public System::Object
{
public:
    int32_t value = -1;
    int32_t count = 0;
    CV_CLASS(EntryProgress, System::Object, CV_SERIALIZED(value, count));
};

class EntrySelectionState final : public System::Object
{
public:
    EntryStep* step = nullptr;
    EntryProgress* progress = nullptr;
    EntryCatalogRecord* entry = nullptr;
    int32_t entryValue = 0;
    cv::Str entryText;

    EntrySelectionState() : step(cv::New<EntryStep>()), progress(cv::New<EntryProgress>()) {}

    EntryStep* GetStep() const { return step; }
    void SetStep(EntryStep* record) { step = record; }
    EntryProgress* GetProgress() const { return progress; }
    void SetProgress(EntryProgress* record) { progress = record; }
    // Back to the start; the step's payload is kept.
    void Reset();
    // Starts with the payload and kind at the entry; true even when the entry id has no row.
    bool Begin(cv::Dictionary<cv::Str, System::Object*>* payload, int32_t kind, int32_t entryId);
    // The row of the entry id: true when found (its step and key5 copied); an id without row
    // clears the row and keeps the copied values; id 0 changes nothing and gives false.
    bool SelectEntry(int32_t entryId);
    // SelectEntry, true whatever it found.
    bool ChangeEntry(int32_t entryId)
    {
        SelectEntry(entryId);
        return true;
    }
    static bool AsBool(int32_t flag) { return flag != 0; }
    CV_CLASS(EntrySelectionState, System::Object, CV_NONSERIALIZED(step, progress, entry, entryValue, entryText));
};

// Eight values of the data layer.
class EightIntRecord final : public System::Object
{
public:
    int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0, value7 = 0, value8 = 0;
    CV_CLASS(EightIntRecord, System::Object,
             CV_SERIALIZED(value1, value2, value3, value4, value5, value6, value7, value8));
};

class EmptyRecordA final : public System::Object
{
public:
    CV_CLASS(EmptyRecordA, System::Object);
};
class EmptyRecordB final : public System::Object
{
public:
    CV_CLASS(EmptyRecordB, System::Object);
};

// The values the entry-message call's holder object starts with: an 8-byte value and three
// numbers, the third 1 on creation.
class EntryMessageRecord final : public System::Object
{
public:
    int64_t value1 = 0;
    int32_t value2 = 0, value3 = 1, value4 = 0;
    CV_CLASS(EntryMessageRecord, System::Object, CV_SERIALIZED(value1, value2, value3, value4));
};

// Three references, a text and a number, held by a holder object of the data model.
class FiveValueRecord final : public System::Object
{
public:
    System::Object* first = nullptr;
    System::Object* second = nullptr;
    System::Object* third = nullptr;
    cv::Str text = cv::EmptyString();
    int32_t number = 0;
    CV_CLASS(FiveValueRecord, System::Object, CV_NONSERIALIZED(first, second, third, text, number));
};
}  // namespace Game
