#pragma once
// View identifiers of the multiplayer layer, their bit encoding and the batches in which a server
// hands out allocated ids.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class BitStream;

struct NetworkViewID
{
    enum Kind : int32_t { kAllocated = 0, kScene = 1 };
    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    int32_t kind = kAllocated;

    static NetworkViewID Scene(uint32_t id, uint32_t prefix) { return {prefix, id, kScene}; }
    static NetworkViewID Allocated(uint32_t id) { return {0, id, kAllocated}; }
    bool operator==(const NetworkViewID& o) const { return id == o.id && levelPrefix == o.levelPrefix && kind == o.kind; }
    bool operator!=(const NetworkViewID& o) const { return !(*this == o); }
    bool IsUnassigned() const { return id == 0; }

    // 16 bits (scene id <= 1023 with prefix <= 15; allocated id <= 16383) or 32 bits (scene id
    // <= 16383 with prefix <= 32767; allocated id <= 536870911); anything else is not written
    // (false).
    static bool Write(const NetworkViewID& viewID, BitStream& stream);
    // Clears the result first; false when the bits left do not hold the form. A reserved form
    // (1, 1, kind) reads as id 0 of that kind without a payload.
    static bool Read(NetworkViewID& viewID, BitStream& stream);
    std::string ToString() const;
};

class ViewIDBatchAllocator
{
public:
    void Initialise(uint32_t batchSize, uint32_t minimumAvailable, int32_t serverPlayerID, int32_t ownPlayerID);
    // Server: the next batch index, recorded as owned by the player.
    uint32_t AllocateBatch(int32_t ownerPlayerID);
    // A batch this peer may allocate from.
    void FeedAvailableBatch(uint32_t batch);
    int32_t FindOwner(const NetworkViewID& viewID) const;
    // Takes the lowest free allocated id (0 when none is left).
    uint32_t AllocateViewID();
    // Free ids left in the available ranges.
    uint32_t AvailableCount() const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumAvailable() const { return m_MinimumAvailable; }
    int32_t GetRequestedBatches() const { return m_RequestedBatches; }
    void AddRequestedBatches(int32_t delta) { m_RequestedBatches += delta; }
    const std::vector<uint32_t>& ReceivedBatches() const { return m_ReceivedBatches; }

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_AvailableRanges;  // first id, count
    uint32_t m_BatchSize = 50;
    uint32_t m_MinimumAvailable = 100;
    int32_t m_RequestedBatches = 0;
    int32_t m_OwnPlayerID = -1;
    int32_t m_ServerPlayerID = 0;
};
