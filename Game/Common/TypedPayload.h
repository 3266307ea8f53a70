#pragma once
// One value of one of three kinds, chosen by a kind number that master-data rows carry as a text:
// kind 1 a list of entries holding one int each, kinds 2 and 3 a record of two ints. Only the slot
// of the current kind is set; a master-data record keeps a payload only while HasValue is true.
//
//     auto* payload = Game::TypedPayload::FromRow(row->payloadKind, row->payloadJson);
//     if (payload->HasValue()) ...
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PayloadEntry final : public System::Object
{
public:
    int32_t value = 0;
    CV_CLASS(PayloadEntry, System::Object, CV_SERIALIZED(value));
};

class PayloadPair final : public System::Object
{
public:
    int32_t first = 0;
    int32_t second = 0;
    CV_CLASS(PayloadPair, System::Object, CV_SERIALIZED(first, second));
};

class TypedPayload final : public System::Object
{
public:
    static constexpr int32_t kList = 1;
    static constexpr int32_t kPairA = 2;
    static constexpr int32_t kPairB = 3;

    int32_t kind = 0;
    cv::List<PayloadEntry*>* listValue = nullptr;
    PayloadPair* pairValueA = nullptr;
    PayloadPair* pairValueB = nullptr;

    // The kind of a row's kind text: "list" 1, "pair" 2, "pair2" 3, anything else (null too) 0.
    static int32_t KindOf(cv::Str kindText);
    // SetKind of the text's kind, then, for a JSON text that is not empty, the slot of the kind
    // read from it (a list for 1, a two-int record for 2 and 3). JSON failures reach the caller.
    static TypedPayload* FromRow(cv::Str kindText, cv::Str json);
    static TypedPayload* FromList(cv::List<PayloadEntry*>* list);
    static TypedPayload* FromPairA(PayloadPair* pair);
    static TypedPayload* FromPairB(PayloadPair* pair);

    // Clears the three slots, stores the kind and puts a new empty value into its slot.
    void SetKind(int32_t newKind);
    // A fresh empty value of the current kind.
    void ClearValue() { SetKind(kind); }
    // Kinds 2 and 3: the record's first is not 0; kind 1: the list has an entry; else false.
    bool HasValue() const;

    CV_CLASS(TypedPayload, System::Object, CV_SERIALIZED(kind, listValue, pairValueA, pairValueB));
};
}  // namespace Game
