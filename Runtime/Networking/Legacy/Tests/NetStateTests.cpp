#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/Networking/Legacy/StatePacker.h"

TEST(NetworkViewIDTest, EachIdTakesTheNarrowestFormAndIdsPastTheLimitsAreNotWritten)
{
    struct Case
    {
        NetworkViewID id;
        size_t bits;  // 0: not written
    } cases[] = {
        {NetworkViewID::Scene(1023, 15), 16}, {NetworkViewID::Scene(1024, 15), 32}, {NetworkViewID::Scene(5, 16), 32},
        {NetworkViewID::Scene(16383, 32767), 32}, {NetworkViewID::Scene(16384, 0), 0}, {NetworkViewID::Scene(1, 32768), 0},
        {NetworkViewID::Allocated(16383), 16}, {NetworkViewID::Allocated(16384), 32},
        {NetworkViewID::Allocated(536870911), 32}, {NetworkViewID::Allocated(536870912), 0},
    };
    for (const Case& c : cases)
    {
        BitStream stream;
        EXPECT_EQ(NetworkViewID::Write(c.id, stream), c.bits != 0) << c.id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.id.ToString();
        if (c.bits == 0)
            continue;
        NetworkViewID back;
        ASSERT_TRUE(NetworkViewID::Read(back, stream)) << c.id.ToString();
        EXPECT_EQ(back, c.id) << c.id.ToString();
    }
    EXPECT_EQ(NetworkViewID::Scene(7, 2).ToString(), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(NetworkViewID::Allocated(9).ToString(), "AllocatedID: 9");
}

TEST(NetworkViewIDTest, ShortStreamsFailWithIdZeroAndTheReservedFormReadsWithoutPayload)
{
    BitStream fifteen;
    fifteen.WriteBits(0x1FFF, 15);
    NetworkViewID id = NetworkViewID::Scene(3, 3);
    EXPECT_FALSE(NetworkViewID::Read(id, fifteen));
    EXPECT_EQ(id, NetworkViewID{});
    EXPECT_FALSE(fifteen.Ok());

    // A long form whose payload is cut: 1 0 then fewer than 30 bits.
    BitStream cut;
    cut.WriteBits(0x5, 3);
    cut.WriteBits(0, 20);
    EXPECT_FALSE(NetworkViewID::Read(id, cut));
    EXPECT_EQ(id.id, 0u);

    BitStream reserved;
    reserved.WriteBits(0x7, 3);  // 1 1 1: reserved, allocated
    reserved.WriteBits(0, 61);
    ASSERT_TRUE(NetworkViewID::Read(id, reserved));
    EXPECT_EQ(id, NetworkViewID::Allocated(0));
    EXPECT_EQ(reserved.GetReadOffset(), 3u);
}

TEST(ViewIDBatchAllocatorTest, TheServerRecordsOwnersAndAClientKnowsItsOwnBatches)
{
    ViewIDBatchAllocator server;
    server.Initialise(50, 100, 0, 0);
    EXPECT_EQ(server.AllocateBatch(0), 0u);
    EXPECT_EQ(server.AllocateBatch(3), 1u);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(60)), 3);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(100)), -1);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Scene(999, 1)), 0);

    ViewIDBatchAllocator client;
    client.Initialise(50, 100, 0, 4);
    client.FeedAvailableBatch(2);
    client.FeedAvailableBatch(5);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(120)), 4);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(170)), 0);
    EXPECT_EQ(client.AvailableCount(), 100u);
    EXPECT_EQ(client.AllocateViewID(), 100u);
    for (int i = 0; i < 49; ++i)
        client.AllocateViewID();
    EXPECT_EQ(client.AllocateViewID(), 250u);
}

namespace
{
struct Values
{
    int32_t i = 0;
    float f = 0;
    bool b = false;
    uint8_t text[4] = {};
};
void Pack(StatePacker& packer, Values& v)
{
    packer.SerializeInt(v.i);
    packer.SerializeFloat(v.f, 1e-5f);
    packer.SerializeBool(v.b);
    packer.SerializeBytes(v.text, 4);
}
}  // namespace

TEST(StatePackerTest, AFloatHeldBackByItsPrecisionIsSentOnceTheMovementsAddUp)
{
    std::vector<uint8_t> sent, received;
    float position = 0;
    float mirror = 0;
    std::vector<bool> changed;
    for (int tick = 0; tick < 4; ++tick)
    {
        BitStream stream;
        std::vector<uint8_t> next;
        StatePacker writer(stream, false, tick == 0 ? nullptr : &sent, &next);
        writer.SerializeFloat(position, 1e-5f);
        changed.push_back(writer.IsChanged());
        sent.swap(next);

        std::vector<uint8_t> nextReceived;
        StatePacker reader(stream, true, tick == 0 ? nullptr : &received, &nextReceived);
        reader.SerializeFloat(mirror, 1e-5f);
        EXPECT_TRUE(reader.IsOk());
        received.swap(nextReceived);
        EXPECT_LE(std::fabs(mirror - position), 1.0001e-5f) << tick;
        position += 0.000005f;
    }
    // Tick 0 is the first send (no previous state: the value goes in full); 5e-6 and 1e-5 are
    // held back; 1.5e-5 goes out.
    EXPECT_EQ(changed, (std::vector<bool>{true, false, false, true}));
}

namespace
{
// Values within their precision of zero: an int, a float and a vector (precision 0.5), and a byte
// string that starts with a zero byte.
struct NearZero
{
    int32_t count = 0;
    float slight = 0.3f;
    float xyz[3] = {0.1f, -0.2f, 0.4f};
    uint8_t bytes[4] = {0, 'x', 'y', 0};
};
void PackNearZero(StatePacker& packer, NearZero& v)
{
    packer.SerializeInt(v.count);
    packer.SerializeFloat(v.slight, 0.5f);
    packer.SerializeVector3(v.xyz, 0.5f);
    packer.SerializeBytes(v.bytes, 4);
}
}  // namespace

// Values the previous state does not hold go in full, however close to zero: 0.3 at precision
// 0.5 arrives as 0.3, and so does a byte string that starts with a zero byte. Both sides' new
// states then hold what was sent, so the next update compares with it.
TEST(StatePackerTest, ValuesWithoutAPreviousOneAreSentInFull)
{
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t> onlyTheInt(4, 0);   // a previous state that ends after its int (0)
    const struct
    {
        const char* what;
        const std::vector<uint8_t>* previous;
    } cases[] = {{"no previous state", nullptr}, {"an empty one", &empty}, {"one that ends early", &onlyTheInt}};
    for (const auto& c : cases)
    {
        NearZero given;
        BitStream stream;
        std::vector<uint8_t> sent;
        StatePacker writer(stream, false, c.previous, &sent);
        PackNearZero(writer, given);
        EXPECT_TRUE(writer.IsChanged()) << c.what;

        NearZero read;
        read.count = 5;
        read.slight = 0;
        std::fill(std::begin(read.xyz), std::end(read.xyz), 0.0f);
        std::fill(std::begin(read.bytes), std::end(read.bytes), uint8_t('?'));
        std::vector<uint8_t> received;
        StatePacker reader(stream, true, c.previous, &received);
        PackNearZero(reader, read);
        EXPECT_TRUE(reader.IsOk()) << c.what;
        EXPECT_EQ(read.count, 0) << c.what;
        EXPECT_EQ(read.slight, 0.3f) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read.xyz[i], given.xyz[i]) << c.what << " " << i;
        EXPECT_EQ(std::vector<uint8_t>(std::begin(read.bytes), std::end(read.bytes)),
                  std::vector<uint8_t>(std::begin(given.bytes), std::end(given.bytes)))
            << c.what;
        EXPECT_EQ(received, sent) << c.what;

        // The next update of the same values is one unchanged bit each.
        BitStream next;
        std::vector<uint8_t> nextState;
        StatePacker again(next, false, &sent, &nextState);
        PackNearZero(again, given);
        EXPECT_FALSE(again.IsChanged()) << c.what;
        EXPECT_EQ(next.GetNumberOfBitsUsed(), 6u) << c.what;
    }
}

TEST(StatePackerTest, DeltaValuesRoundTripAndAnEarlyEndKeepsThePreviousValues)
{
    Values first{7, 1.5f, true, {'a', 'b', 0, 0}};
    std::vector<uint8_t> sentState, receivedState;
    BitStream full;
    StatePacker initial(full, false, nullptr, &sentState);
    Pack(initial, first);
    Values got;
    StatePacker readInitial(full, true, nullptr, &receivedState);
    Pack(readInitial, got);
    EXPECT_EQ(got.i, 7);
    EXPECT_EQ(got.f, 1.5f);
    EXPECT_TRUE(got.b);
    EXPECT_STREQ(reinterpret_cast<char*>(got.text), "ab");

    // Nothing changed: one bit per value, no change reported.
    BitStream same;
    std::vector<uint8_t> next;
    StatePacker unchanged(same, false, &sentState, &next);
    Pack(unchanged, first);
    EXPECT_FALSE(unchanged.IsChanged());
    EXPECT_EQ(same.GetNumberOfBitsUsed(), 4u);

    // Only the int changed; the message is cut after its first value.
    Values second = first;
    second.i = 9;
    BitStream delta;
    std::vector<uint8_t> next2;
    StatePacker changed(delta, false, &sentState, &next2);
    Pack(changed, second);
    EXPECT_TRUE(changed.IsChanged());
    BitStream cut(delta.GetData(), 4);  // the prefix bit and 31 bits of the int
    Values partial = got;
    std::vector<uint8_t> afterCut;
    StatePacker readCut(cut, true, &receivedState, &afterCut);
    Pack(readCut, partial);
    EXPECT_FALSE(readCut.IsOk());
    EXPECT_EQ(partial.i, 7) << "a value cut off keeps the previous one";
    EXPECT_EQ(partial.f, 1.5f);
    EXPECT_TRUE(partial.b);
}
