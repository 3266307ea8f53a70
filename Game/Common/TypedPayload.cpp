/*
 * Builds payloads so that the kind number and the filled slot agree. Each factory first runs
 * SetKind, which resets all slots, and then replaces the fresh empty value with parsed JSON or the
 * caller's object. HasValue later looks only at the slot the kind selects.
 */
#include "Game/Common/TypedPayload.h"

#include "Game/Common/Json/JsonUtil.h"

namespace Game
{
int32_t TypedPayload::KindOf(cv::Str kindText)
{
    if (kindText == cv::Str(CV_LIT(u"list")))
        return kList;
    if (kindText == cv::Str(CV_LIT(u"pair")))
        return kPairA;
    if (kindText == cv::Str(CV_LIT(u"pair2")))
        return kPairB;
    // Kind 0 owns no slot: SetKind leaves all three null and HasValue is false.
    return 0;
}

void TypedPayload::SetKind(int32_t newKind)
{
    // Clearing comes first even when the kind stays the same; ClearValue relies on this to drop
    // the old value.
    listValue = nullptr;
    pairValueA = nullptr;
    pairValueB = nullptr;
    kind = newKind;
    if (kind == kList)
        listValue = cv::New<cv::List<PayloadEntry*>>();
    else if (kind == kPairA)
        pairValueA = cv::New<PayloadPair>();
    else if (kind == kPairB)
        pairValueB = cv::New<PayloadPair>();
}

bool TypedPayload::HasValue() const
{
    // The null tests matter because a factory stores a null argument as it is. A pair of 0 and 5
    // counts as no value, since second is not looked at.
    switch (kind)
    {
    case kList: return listValue != nullptr && listValue->get_Count() > 0;
    case kPairA: return pairValueA != nullptr && pairValueA->first != 0;
    case kPairB: return pairValueB != nullptr && pairValueB->first != 0;
    default: return false;
    }
}

TypedPayload* TypedPayload::FromRow(cv::Str kindText, cv::Str json)
{
    TypedPayload* payload = cv::New<TypedPayload>();
    payload->SetKind(KindOf(kindText));
    if (cv::Str::IsNullOrEmpty(json))
        return payload;
    // Kind 0 matches no branch, so its JSON is not even parsed.
    if (payload->kind == kList)
        payload->listValue = JsonUtil::Deserialize<cv::List<PayloadEntry*>>(json);
    else if (payload->kind == kPairA)
        payload->pairValueA = JsonUtil::Deserialize<PayloadPair>(json);
    else if (payload->kind == kPairB)
        payload->pairValueB = JsonUtil::Deserialize<PayloadPair>(json);
    return payload;
}

TypedPayload* TypedPayload::FromList(cv::List<PayloadEntry*>* list)
{
    TypedPayload* payload = cv::New<TypedPayload>();
    payload->SetKind(kList);
    // The caller's list itself is stored, so later changes to it show in the payload.
    payload->listValue = list;
    return payload;
}

TypedPayload* TypedPayload::FromPairA(PayloadPair* pair)
{
    TypedPayload* payload = cv::New<TypedPayload>();
    payload->SetKind(kPairA);
    payload->pairValueA = pair;
    return payload;
}

TypedPayload* TypedPayload::FromPairB(PayloadPair* pair)
{
    TypedPayload* payload = cv::New<TypedPayload>();
    payload->SetKind(kPairB);
    payload->pairValueB = pair;
    return payload;
}
}  // namespace Game
