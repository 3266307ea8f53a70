/*
 * Checks the lowest layer of the networking code without opening a connection: the counter record,
 * the bit stream's layout and its behaviour at the end of the data, and the ownership of pooled
 * packets in a host. The stream tests write known bits and compare bytes or read them back. The
 * host tests follow a packet through queue and channel slot and count how often it is handed back,
 * so a double or a missing release shows as a wrong number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/NetClock.h"
#include "Runtime/Networking/Legacy/NetHost.h"

TEST(NetClockTest, ClearingACounterRecordKeepsItsFirstWord)
{
    NetCounterRecord record{{7, 1, 2, 3, 4}};
    record.Clear();
    EXPECT_EQ(record.words[0], 7u);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(record.words[i], 0u) << i;
}

TEST(BitStreamTest, WritesBitsMostSignificantFirstAndIntegersInNetworkOrder)
{
    BitStream out;
    out.WriteBool(true);
    out.WriteBool(false);
    // Takes the low 3 bits. With the two flags and three zero bits they fill one byte, so the
    // 16-bit value after them starts on a byte boundary and shows up unshifted.
    out.WriteBits(0x5, 3);  // 101
    out.WriteBits(0, 3);
    out.WriteU16(0x1234);
    ASSERT_EQ(out.GetNumberOfBytesUsed(), 3u);
    EXPECT_EQ(out.GetData()[0], 0xA8);  // 1 0 101 000
    EXPECT_EQ(out.GetData()[1], 0x12);
    EXPECT_EQ(out.GetData()[2], 0x34);

    NetSystemAddress address;
    ASSERT_TRUE(address.FromString("127.0.0.1", 0x1F90));
    BitStream a;
    a.WriteAddress(address);
    ASSERT_EQ(a.GetNumberOfBytesUsed(), 6u);
    // The four address bytes go out inverted, highest byte first, while the two port bytes go out
    // as they are (0x1F90 is 8080). ReadAddress has to undo the inversion for the round trip to
    // match.
    const uint32_t complement = ~address.binaryAddress;
    EXPECT_EQ(a.GetData()[0], uint8_t(complement >> 24));
    EXPECT_EQ(a.GetData()[3], uint8_t(complement));
    EXPECT_EQ(a.GetData()[4], 0x1F);
    EXPECT_EQ(a.ReadAddress(), address);
    EXPECT_EQ(address.ToString(), "127.0.0.1:8080");
}

TEST(BitStreamTest, AWholeStreamIsAppendedFromItsFirstBitWhereverItWasReadAndWhereverItLands)
{
    struct Case
    {
        const char* name;
        int sourceBits;  // whole bytes or not
        int readBits;    // the source's read position
        int leadBits;    // what the target holds before
    } cases[] = {{"aligned", 24, 8, 8}, {"aligned after an odd lead", 24, 0, 3}, {"odd source", 13, 5, 8}, {"odd both", 13, 13, 5}};
    for (const Case& c : cases)
    {
        BitStream source;
        // Repeats an irregular 16-bit pattern from its lowest bit up, so that a copy shifted by a
        // bit would not match.
        for (int i = 0; i < c.sourceBits; ++i)
            source.WriteBool((0xB5A3u >> (i % 16)) & 1u);
        source.ReadBits(c.readBits);
        BitStream target;
        target.Reserve(16);
        // Only the low leadBits bits are written: for a lead of 3, 0x15 (10101) leaves 101, which
        // is the 5 that the mask gives when it is read back.
        target.WriteBits(0x15, c.leadBits);
        target.WriteWhole(source);
        ASSERT_EQ(target.GetNumberOfBitsUsed(), size_t(c.leadBits + c.sourceBits)) << c.name;
        EXPECT_EQ(target.ReadBits(c.leadBits), 0x15u & ((1u << c.leadBits) - 1u)) << c.name;
        // The source's read position was moved before the append, so it goes back to the start for
        // the comparison bit by bit.
        source.SetReadOffset(0);
        for (int i = 0; i < c.sourceBits; ++i)
            EXPECT_EQ(target.ReadBool(), source.ReadBool()) << c.name << " bit " << i;
        EXPECT_EQ(source.GetReadOffset(), size_t(c.sourceBits)) << c.name;
    }
}

TEST(BitStreamTest, AReadPastTheEndYieldsZeroAndClearsTheOkFlag)
{
    const uint8_t bytes[] = {0xFF, 0xFF, 0xFF};
    struct Case
    {
        const char* name;
        int firstBits;
        int secondBits;
    } cases[] = {{"int32 from 3 bytes", 0, 32}, {"after 17 bits, 8 left", 17, 8}, {"64 bits", 0, 64}};
    for (const Case& c : cases)
    {
        BitStream in(bytes, sizeof bytes);
        // After 17 of the 24 bits, 7 are left, and asking for 8 fails as a whole: the result is 0
        // and not the 7 set bits. The failed read also uses up what was left, so a later one-byte
        // read fails too.
        in.ReadBits(c.firstBits);
        ASSERT_TRUE(in.Ok()) << c.name;
        EXPECT_EQ(in.ReadBits(c.secondBits), 0u) << c.name;
        EXPECT_FALSE(in.Ok()) << c.name;
        EXPECT_EQ(in.BitsLeft(), 0u) << c.name;
        uint8_t sink[4];
        EXPECT_FALSE(in.ReadBytes(sink, 1)) << c.name;
    }
    BitStream exact(bytes, sizeof bytes);
    exact.ReadBits(17);
    // Reading up to exactly the last bit (17 + 7 = 24) is no overrun, so the flag stays set.
    EXPECT_EQ(exact.ReadBits(7), 0x7Fu);
    EXPECT_TRUE(exact.Ok());
}

TEST(NetHostTest, APacketSharedByAChannelSlotAndAQueuedSendIsHandedBackOnceByTheLastRelease)
{
    auto host = std::make_unique<NetHost>();
    NetPacketPool& pool = host->SendPackets();
    NetPacket* shared = pool.Allocate(64);
    // One byte more than a pool block holds, so this packet comes from the allocator and is
    // counted apart from the pool's when it is handed back.
    NetPacket* big = pool.Allocate(NetPacketPool::kBlockBytes + 1);
    EXPECT_EQ(big->ownerKind, 1);

    NetSendEntry* entry = host->TakeEntry();
    entry->packet = shared;  // the entry holds the allocation's reference
    host->QueueEntry(entry);
    // Adds a second reference to the one the queued entry holds. Draining takes the count from 2
    // to 1, and releasing the channels takes it to 0, which is when the packet returns to the
    // pool.
    host->HoldOnChannel(3, shared);
    NetSendEntry* bigEntry = host->TakeEntry();
    bigEntry->packet = big;
    host->QueueEntry(bigEntry);
    // A command entry owns no packet, even when one was left in it.
    NetSendEntry* command = host->TakeEntry();
    command->marker = NetSendEntry::kMarkerCommand;
    command->value = 2;
    // No reference is taken for this pointer. If draining released it as well, the count would
    // reach 0 while the channel slot still points at the packet.
    command->packet = shared;
    host->QueueEntry(command);

    host->DrainPendingSends();
    EXPECT_EQ(pool.PoolHandBacks(), 0) << "the channel slot still holds the shared packet";
    EXPECT_EQ(pool.AllocatorHandBacks(), 1);
    EXPECT_EQ(shared->refCount.load(), 1);
    host->ReleaseChannelPackets();
    EXPECT_EQ(pool.PoolHandBacks(), 1);
    EXPECT_EQ(pool.Outstanding(), 0);
    EXPECT_EQ(host->EntriesOut(), 0);
    host->ReleaseChannelPackets();  // slots are clear: nothing more is handed back
    EXPECT_EQ(pool.PoolHandBacks(), 1);
}

TEST(NetHostTest, TearingDownAnEmptyHostHandsNothingBack)
{
    // With nothing queued and no slot filled, both teardown calls must do nothing, so a host can
    // be torn down without ever having been used.
    NetHost host;
    host.DrainPendingSends();
    host.ReleaseChannelPackets();
    EXPECT_EQ(host.SendPackets().PoolHandBacks(), 0);
    EXPECT_EQ(host.SendPackets().AllocatorHandBacks(), 0);
    EXPECT_EQ(host.AllocatorEntryReturns(), 0);
}
