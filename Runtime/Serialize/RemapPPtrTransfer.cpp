/*
 * Stack entries hold whole flag combinations, so a pop restores the enclosing field's flags by
 * reading the new top.
 */
#include "Runtime/Serialize/RemapPPtrTransfer.h"

GenerateIDFunctor::~GenerateIDFunctor() = default;

RemapPPtrTransfer::RemapPPtrTransfer(TransferOptions options, bool readPPtrs)
    : TransferBase(options), m_MetaFlags(MemLabel::Serialization), m_ReadPPtrs(readPPtrs)
{
    m_MetaFlags.push_back(kNoTransferFlags);
}

RemapPPtrTransfer::~RemapPPtrTransfer() = default;

void RemapPPtrTransfer::PushMetaFlags(TransferMetaFlags flags)
{
    m_CurrentMetaFlags = flags | m_CurrentMetaFlags;
    // Pushing 1 and then 2 stacks 0, 1, 3, so one pop brings back 1.
    m_MetaFlags.push_back(m_CurrentMetaFlags);
}

void RemapPPtrTransfer::PopMetaFlags()
{
    // The bottom entry (0) always stays.
    if (m_MetaFlags.size() > 1)
        m_MetaFlags.pop_back();
    m_CurrentMetaFlags = m_MetaFlags.back();
}

void RemapPPtrTransfer::TransferPPtr(int32_t& instanceID)
{
    if (m_GenerateIDFunctor == nullptr)
        return;
    // Called even with write-back off, so the functor still sees ids that must stay unchanged.
    const int32_t newID = m_GenerateIDFunctor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
    if (m_ReadPPtrs)
        instanceID = newID;
}
