// The roster's party-list operations over its party collection, and the party's own accessors by
// slot.
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"

namespace Game
{
// The party keeps the caller's record itself, not a copy, so later changes to either show in both.
// A record without a member list gets an empty one, because GetMemberIdAt dereferences the list
// unchecked.
void UnitParty::SetRecord(PartyData* record)
{
    // Checked before the assignment, so a null record leaves the party's former one in place.
    if (record == nullptr)
        cv::ThrowNullReference();
    data = record;
    if (data->members == nullptr)
        data->members = cv::New<cv::List<int64_t>>();
}

int64_t UnitParty::GetMemberIdAt(int32_t slot) const
{
    return slot >= 0 && slot < SlotCount() ? (*data->members)[slot] : 0;
}

// Bounded by the positions list, not by SlotCount, so a slot that holds a member can still give
// -1. The miss is -1 because 0 is a real index.
int32_t UnitParty::GetRosterIndexAt(int32_t slot) const
{
    return slot >= 0 && slot < positions->get_Count() ? (*positions)[slot] : -1;
}

int32_t UnitParty::RemoveMemberById(int64_t key) { return Remove(key); }

void UnitRosterManager::SetParties(cv::List<UnitParty*>* list) { parties->SetParties(list); }

bool UnitRosterManager::AddOrUpdateParty(PartyData* record, bool notify) { return parties->AddOrReplace(record, notify); }

bool UnitRosterManager::ReplaceParties(cv::List<PartyData*>* records) { return parties->ReplaceFromServer(records); }

bool UnitRosterManager::MergeParties(cv::List<PartyData*>* records)
{
    if (records == nullptr || records->get_Count() == 0)
        return false;
    parties->MergeFromServer(records);
    // True says that the records were handed over; it does not tell whether a party changed.
    return true;
}

void UnitRosterManager::NormalizeActiveParties() { parties->NormalizeActive(); }

void UnitRosterManager::SaveParties() { parties->Save(); }

int32_t UnitRosterManager::GetActivePartyNumber(int32_t kind) { return parties->ActiveNumber(kind); }

int32_t UnitRosterManager::CountParties(int32_t kind) { return parties->CountOfKind(kind); }

UnitParty* UnitRosterManager::FindActiveParty(int32_t kind) { return parties->FindActive(kind); }

bool UnitRosterManager::CreateParty(int32_t kind, int32_t number, int32_t slotCount, bool notify)
{
    return parties->CreateParty(kind, number, slotCount, notify);
}
}  // namespace Game
