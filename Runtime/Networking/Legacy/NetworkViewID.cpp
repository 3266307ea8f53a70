/*
 * Packs view ids into 16 or 32 bits and hands out allocated ids from numbered batches. Write picks
 * the shortest layout that holds the id, and Read recognises the layout from its leading bits. On
 * the allocator, Initialise sets the batch size the rest depends on; AllocateBatch records an
 * owner under a new batch number, FeedAvailableBatch turns a number into a range of ids,
 * AllocateViewID takes ids from the front range, and FindOwner divides an id by the batch size to
 * get its batch back.
 */
#include "Runtime/Networking/Legacy/NetworkViewID.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Networking/Legacy/BitStream.h"

bool NetworkViewID::Write(const NetworkViewID& v, BitStream& stream)
{
    if (v.kind == kScene)
    {
        // The short scene form takes 2 + 4 + 10 = 16 bits. Id 1024 no longer fits 10 bits and goes
        // to the 32-bit form below, 3 + 15 + 14.
        if (v.id <= 1023 && v.levelPrefix <= 15)
        {
            stream.WriteBits(0, 2);
            stream.WriteBits(v.levelPrefix, 4);
            stream.WriteBits(v.id, 10);
            return true;
        }
        if (v.id <= 16383 && v.levelPrefix <= 32767)
        {
            stream.WriteBits(0x4, 3);  // 1 0 0
            stream.WriteBits(v.levelPrefix, 15);
            stream.WriteBits(v.id, 14);
            return true;
        }
        // Too large for either form: nothing has been written at this point.
        return false;
    }
    if (v.kind != kAllocated)
        return false;
    if (v.id <= 16383)
    {
        stream.WriteBits(0x1, 2);  // 0 1
        stream.WriteBits(v.id, 14);
        return true;
    }
    if (v.id <= 536870911)
    {
        stream.WriteBits(0x5, 3);  // 1 0 1
        stream.WriteBits(v.id, 29);
        return true;
    }
    return false;
}

bool NetworkViewID::Read(NetworkViewID& v, BitStream& stream)
{
    // Reset first, so a read that fails for lack of bits leaves a default id and not the old one.
    v = NetworkViewID{};
    if (stream.BitsLeft() < 16)
    {
        stream.Fail();
        return false;
    }
    const bool longForm = stream.ReadBool();
    const bool second = stream.ReadBool();
    if (!longForm)
    {
        if (!second)
        {
            v.kind = kScene;
            v.levelPrefix = static_cast<uint32_t>(stream.ReadBits(4));
            v.id = static_cast<uint32_t>(stream.ReadBits(10));
        }
        else
        {
            v.kind = kAllocated;
            v.id = static_cast<uint32_t>(stream.ReadBits(14));
        }
        return true;
    }
    // Two bits are already read, so 30 more complete the 32-bit form; the reserved form needs 62,
    // for 64 in all.
    if (stream.BitsLeft() < (second ? 62u : 30u))
    {
        stream.Fail();
        return false;
    }
    const bool allocated = stream.ReadBool();
    v.kind = allocated ? kAllocated : kScene;
    if (second)
        return true;  // reserved form: no payload
    if (allocated)
        v.id = static_cast<uint32_t>(stream.ReadBits(29));
    else
    {
        v.levelPrefix = static_cast<uint32_t>(stream.ReadBits(15));
        v.id = static_cast<uint32_t>(stream.ReadBits(14));
    }
    return true;
}

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (kind == kScene)
        std::snprintf(text, sizeof text, "SceneID: %u Level Prefix: %u", id, levelPrefix);
    else
        std::snprintf(text, sizeof text, "AllocatedID: %u", id);
    return text;
}

void ViewIDBatchAllocator::Initialise(uint32_t batchSize, uint32_t minimumAvailable, int32_t serverPlayerID,
                                      int32_t ownPlayerID)
{
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_AvailableRanges.clear();
    // At least 1, because FindOwner divides by it.
    m_BatchSize = batchSize == 0 ? 1 : batchSize;
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayerID = serverPlayerID;
    m_OwnPlayerID = ownPlayerID;
    m_RequestedBatches = 0;
}

uint32_t ViewIDBatchAllocator::AllocateBatch(int32_t ownerPlayerID)
{
    // The batch number is the index in this list, so numbers run from 0 in order of allocation.
    m_BatchOwners.push_back(ownerPlayerID);
    return static_cast<uint32_t>(m_BatchOwners.size() - 1);
}

void ViewIDBatchAllocator::FeedAvailableBatch(uint32_t batch)
{
    m_ReceivedBatches.push_back(batch);
    // With a batch size of 50, batch 2 covers ids 100 to 149 and batch 0 covers 1 to 49. With a
    // size of 1, batch 0 has no ids left and adds no range.
    uint32_t first = batch * m_BatchSize;
    uint32_t count = m_BatchSize;
    // Id 0 is no view: batch 0 starts at 1.
    if (first == 0)
    {
        first = 1;
        count -= 1;
    }
    if (count > 0)
        m_AvailableRanges.push_back({first, count});
}

int32_t ViewIDBatchAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.kind == NetworkViewID::kScene)
        return m_ServerPlayerID;
    const uint32_t batch = viewID.id / m_BatchSize;
    // A side that has allocated batches, or has received none, answers from its owner table, with
    // -1 for an unknown batch. Otherwise it knows only its own batches and attributes all others
    // to the server.
    if (m_ReceivedBatches.empty() || !m_BatchOwners.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end()
               ? m_OwnPlayerID
               : m_ServerPlayerID;
}

uint32_t ViewIDBatchAllocator::AllocateViewID()
{
    if (m_AvailableRanges.empty())
        return 0;
    auto& range = m_AvailableRanges.front();
    const uint32_t id = range.first;
    ++range.first;
    // A used-up range is removed at once, so the front range has at least one id whenever the list
    // is not empty.
    if (--range.second == 0)
        m_AvailableRanges.erase(m_AvailableRanges.begin());
    return id;
}

uint32_t ViewIDBatchAllocator::AvailableCount() const
{
    uint32_t count = 0;
    for (const auto& range : m_AvailableRanges)
        count += range.second;
    return count;
}
