/*
 * Checks the binary form of a NetworkManager's settings and its GUID-to-prefab map by going
 * through raw bytes. One helper serializes a manager into a byte vector and another feeds such a
 * vector into a manager, reporting whether it was accepted. The test pins the layout at fixed
 * offsets, then edits copies of the good bytes to probe duplicate and oversized input. The fixture
 * brings the object model up before the test produces objects and takes it down afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/Tests/NetworkTestClasses.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Write(NetworkManager& manager)
{
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    manager.VirtualTransfer(writer);
    writer.CompleteWriting();
    // Copied only after CompleteWriting, because the result must outlive the local array behind
    // the cacher.
    return Bytes(bytes.begin(), bytes.end());
}

bool Read(NetworkManager& manager, const Bytes& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::BaseObject);
    reader.InitRead(cacher, 0, bytes.size());
    manager.VirtualTransfer(reader);
    // Success also requires that reading ends exactly at the last byte, so leftover input counts
    // as failure.
    return !reader.HasFailed() && reader.EndReading() == bytes.size();
}

uint32_t WordAt(const Bytes& bytes, size_t at)
{
    uint32_t word;
    // Copying avoids an unaligned read; the caller must keep at + 4 within the vector.
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

NetworkAssetGUID Guid(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return NetworkAssetGUID{{a, b, c, d}}; }

class NetworkManagerTransferTest : public ::testing::Test
{
protected:
    void SetUp() override { StartNetworkObjects(); }
    void TearDown() override { StopObjectModel(); }
};

TEST_F(NetworkManagerTransferTest, TheAssetMapIsStoredInGuidOrderAndReadBackWhole)
{
    NetworkManager* written = Object::Produce<NetworkManager>();
    NetworkManager* read = Object::Produce<NetworkManager>();
    GameObject* first = Object::Produce<GameObject>();
    GameObject* second = Object::Produce<GameObject>();
    written->SetDebugLevel(2);
    // Ordered as unsigned words from the first: 0x80000000 sorts after 7.
    written->SetAssetToPrefab(Guid(0x80000000u, 0, 0, 1), first->GetInstanceID());
    written->SetAssetToPrefab(Guid(7, 9, 9, 9), second->GetInstanceID());
    const Bytes bytes = Write(*written);
    // Debug level, send rate, count, then per entry the four words and the reference (4 + 8 bytes).
    ASSERT_EQ(bytes.size(), 12u + 2 * (16 + 12));
    EXPECT_EQ(WordAt(bytes, 0), 2u);
    EXPECT_EQ(WordAt(bytes, 8), 2u);
    EXPECT_EQ(WordAt(bytes, 12), 7u);
    // Entries are 28 bytes, so the second starts at 40. It was inserted first, and a signed
    // comparison would have kept it first.
    EXPECT_EQ(WordAt(bytes, 12 + 28), 0x80000000u);

    read->SetAssetToPrefab(Guid(1, 1, 1, 1), 99);  // reading replaces the map
    ASSERT_TRUE(Read(*read, bytes));
    EXPECT_EQ(read->GetDebugLevel(), 2);
    EXPECT_EQ(read->GetAssetToPrefab(), written->GetAssetToPrefab());

    // Of two entries with the same GUID, the first read stays.
    Bytes doubled = bytes;
    // Low byte of the little-endian count at offset 8, raised from 2 to match the entry appended
    // below.
    doubled[8] = 3;
    doubled.insert(doubled.end(), bytes.begin() + 12, bytes.begin() + 12 + 16);  // GUID 7,9,9,9 again
    doubled.insert(doubled.end(), bytes.begin() + 12 + 28 + 16, bytes.end());    // with the other prefab
    ASSERT_TRUE(Read(*read, doubled));
    ASSERT_EQ(read->GetAssetToPrefab().size(), 2u);
    EXPECT_EQ(read->GetAssetToPrefab().at(Guid(7, 9, 9, 9)), second->GetInstanceID());

    // A count beyond the bytes left is refused, not allocated.
    Bytes huge = bytes;
    // Sets the count's high byte, giving 0x7f000002 entries while only 56 bytes of entries follow.
    huge[11] = 0x7f;
    EXPECT_FALSE(Read(*read, huge));
    Object::Delete(second);
    Object::Delete(first);
    Object::Delete(read);
    Object::Delete(written);
}
}  // namespace
