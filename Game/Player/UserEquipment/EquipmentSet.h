#pragma once
// The equipment one unit wears: five slots, one per slot kind 0-4, each holding a piece
// (DataEntry) or the empty placeholder entry; and the slot kind of a slot key text, a piece, an
// equipment row or an equipment id.
//
//     auto* set = cv::New<Game::EquipmentSet>(unitUid);
//     set->SetSlot(2, piece);            // only a piece worn by this unit, of slot kind 2
//     int32_t attack = set->SumStatA();  // the valid, fitting pieces' totals
//
// The slot key texts are the category rows' key values: SlotText(0) .. SlotText(4). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Equipment/EquipmentSlots.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class EquipmentSet final : public System::Object
{
public:
    static constexpr int32_t kSlotCount = EquipmentSlots::kCount;

    int64_t owner = 0;
    cv::List<DataEntry*>* slots = nullptr;

    EquipmentSet() { InitEmpty(); }
    explicit EquipmentSet(int64_t ownerUid) : owner(ownerUid) { InitEmpty(); }
    EquipmentSet(int64_t ownerUid, cv::List<DataEntryValue*>* values) : owner(ownerUid) { InitFromList(values); }

    // The key text of slot kind 0-4 (null outside).
    static cv::Str SlotText(int32_t kind) { return EquipmentSlots::Text(kind); }
    // 0-4 for the five slot texts, else -1; NullReferenceException for a null text.
    static int32_t SlotOf(cv::Str key) { return EquipmentSlots::Of(key); }
    static int32_t SlotOfEntry(DataEntry* entry);
    static int32_t SlotOfEquipment(EquipmentRecord* equipment) { return EquipmentSlots::OfEquipment(equipment); }
    static int32_t SlotOfEquipmentId(int32_t equipmentId);

    void InitEmpty();
    // Entries from the first five values (rolled), empty slots after them.
    void InitFromList(cv::List<DataEntryValue*>* values);
    bool IsSlotIndex(int32_t index) const { return index >= 0 && index < slots->get_Count(); }
    cv::List<DataEntry*>* Slots() const { return slots; }
    DataEntry* GetSlot(int32_t index) const { return IsSlotIndex(index) ? (*slots)[index] : nullptr; }
    int64_t GetSlotUid(int32_t index) const;
    int32_t GetSlotEquipmentId(int32_t index) const;
    bool PutSlot(int32_t index, DataEntry* entry);
    DataEntry* FindByUid(int64_t uid) const;
    bool IsSlotValid(int32_t index) const;
    bool Contains(int64_t uid) const { return FindByUid(uid) != nullptr; }
    void SetOwner(int64_t uid) { owner = uid; }
    bool SetSlot(int32_t kind, DataEntry* entry);
    bool Place(DataEntry* entry);
    bool ClearSlot(int32_t kind);
    bool RemoveByUid(int64_t uid);
    int32_t SumStatA() const { return Sum(0); }
    int32_t SumStatB() const { return Sum(1); }
    int32_t SumStatC() const { return Sum(2); }
    int32_t SumStatD() const { return Sum(3); }
    int32_t SumStatE() const { return Sum(4); }
    // The five sums at once, in one pass over the slots.
    void SumAll(int32_t (&sums)[5]) const;
    // Every valid piece re-tests its fit with the class row.
    void Refresh(CharacterClassRecord* classRow);

    CV_CLASS(EquipmentSet, System::Object, CV_NONSERIALIZED(owner, slots));

private:
    int32_t Sum(int32_t stat) const;
};
}  // namespace Game
