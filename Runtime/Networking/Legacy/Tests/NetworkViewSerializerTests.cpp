// The observed components' state serialisers over real transforms, rigid bodies and animation
// components: what a writer packs arrives on the mirror, small movements wait until they add up,
// and kinds that cannot be synchronised say so on every send.
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationStateNetworkProvider.h"
#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkViewSerializers.h"
#include "Runtime/Networking/Legacy/StatePacker.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

namespace
{
// States as plain records: what the animation module's provider would save and load.
struct RecordingProvider final : IAnimationStateNetworkProvider
{
    // State i starts at byte i * kAnimationStateRecordSize. The size constructor fills the buffer
    // with zeros, so a receiver starts with each state disabled at weight 0 and time 0.
    std::vector<uint8_t> records;  // kAnimationStateRecordSize per state
    int32_t loads = 0;
    explicit RecordingProvider(int32_t count) : records(size_t(count) * kAnimationStateRecordSize) {}
    int32_t GetStateCount(Animation&) override { return int32_t(records.size() / kAnimationStateRecordSize); }
    void SaveStates(Animation&, uint8_t* buffer, int32_t count) override
    {
        // Copies as many records as the caller asks for, so count must not exceed what
        // GetStateCount returned for this provider.
        std::memcpy(buffer, records.data(), size_t(count) * kAnimationStateRecordSize);
    }
    void LoadStates(Animation&, const uint8_t* buffer, int32_t count) override
    {
        std::memcpy(records.data(), buffer, size_t(count) * kAnimationStateRecordSize);
        // Counted so that a test can tell one load of the whole block from a load per state.
        ++loads;
    }
    // Fills one record: the enabled flag in byte 0, the weight at offset 4 and the time at offset
    // 8. Bytes 1 to 3 are not written and stay 0.
    void Set(int32_t state, bool enabled, float weight, float time)
    {
        uint8_t* r = records.data() + size_t(state) * kAnimationStateRecordSize;
        r[0] = enabled ? 1 : 0;
        // memcpy rather than a float pointer, because the buffer is plain bytes and a cast would
        // break the aliasing rules.
        std::memcpy(r + 4, &weight, 4);
        std::memcpy(r + 8, &time, 4);
    }
    float Weight(int32_t state) const
    {
        float w;
        std::memcpy(&w, records.data() + size_t(state) * kAnimationStateRecordSize + 4, 4);
        return w;
    }
    float Time(int32_t state) const
    {
        float t;
        std::memcpy(&t, records.data() + size_t(state) * kAnimationStateRecordSize + 8, 4);
        return t;
    }
};

// Fixture for the serialiser tests: it owns a network manager made on demand and clears the global
// animation provider after each test.
class NetworkViewSerializerTest : public PhysicsTest
{
protected:
    void RegisterTestClasses(TypeRegistry& registry) override
    {
        RegisterClass(registry, Animation::MakeRegistration(111, false, ""));
        RegisterClass(registry, NetworkManager::MakeRegistration(149, false, ""));
    }
    void TearDown() override
    {
        // The providers are locals of a test body, so the global pointer must not outlive them,
        // even when a failed assertion leaves the test early.
        SetIAnimationStateNetworkProvider(nullptr);
        // Deleted before the base teardown, while the fixture's object system is still up.
        if (network != nullptr)
            Object::Delete(network);
        PhysicsTest::TearDown();
    }
    // Created on first use, so tests that never ask for a manager run without one. Later calls
    // return the same object until TearDown deletes it.
    NetworkManager& Network()
    {
        if (network == nullptr)
            network = Object::Produce<NetworkManager>();
        return *network;
    }

    // One send from the writer's component and its reading on the mirror's, in delta mode against
    // the records each side keeps (as the manager's views do). Returns the writer's changed flag.
    struct Link
    {
        // The baselines of the two ends: sent is what the writer last sent, received what the
        // reader last read. Both start empty, so the first send has no earlier state to compare
        // with.
        std::vector<uint8_t> sent, received;
        bool Send(INetworkObserved& from, INetworkObserved& to)
        {
            BitStream stream;
            // The new state goes into its own buffer because the writer is still comparing against
            // sent while it packs.
            std::vector<uint8_t> newSent;
            StatePacker writer(stream, false, &sent, &newSent);
            from.SerializeState(writer, nullptr);
            // An unchanged state leaves sent as it was. The next send is then measured from the
            // last state that really went out, which is what lets small movements add up.
            if (!writer.IsChanged())
                return false;
            sent = newSent;
            std::vector<uint8_t> newReceived;
            // Reads the same stream the writer filled, with received as the earlier state. Both
            // baselines must advance together, or later deltas would be applied to the wrong
            // values.
            StatePacker reader(stream, true, &received, &newReceived);
            NetworkMessageInfo info;
            to.SerializeState(reader, &info);
            EXPECT_TRUE(reader.IsOk());
            // Replaced after the read has finished, since the reader holds a pointer to received
            // until then.
            received = newReceived;
            return true;
        }
    };

    // Owned by the fixture: produced in Network() and deleted in TearDown.
    NetworkManager* network = nullptr;
};

float Distance(const Vector3f& a, const Vector3f& b) { return Magnitude(a - b); }

TEST_F(NetworkViewSerializerTest, TransformsAndBodiesArriveOnTheirMirrorsAndSmallMovesWaitUntilTheyAddUp)
{
    Transform& sender = TransformOf(Make("Sender", {}, Vector3f(1, 2, 3)));
    Transform& mirror = TransformOf(Make("Mirror", {}, Vector3f(0, 0, 0)));
    sender.SetLocalScale(Vector3f(2, 3, 4));
    // Normalised first because the dot product below equals 1 for equal rotations only if both
    // quaternions have unit length; the raw length is about 1.044.
    const Quaternionf turn = Normalize(Quaternionf(0, 0.3f, 0, 1));
    sender.SetLocalRotation(turn);
    ObservedComponent from(sender.GetInstanceID(), nullptr), to(mirror.GetInstanceID(), nullptr);
    Link link;
    ASSERT_TRUE(link.Send(from, to));
    EXPECT_LT(Distance(mirror.GetLocalPosition(), Vector3f(1, 2, 3)), 1e-6f);
    EXPECT_LT(Distance(mirror.GetLocalScale(), Vector3f(2, 3, 4)), 1e-6f);
    // The absolute value is taken because q and -q are the same rotation, and either may arrive.
    EXPECT_NEAR(std::fabs(Dot(mirror.GetLocalRotation(), turn)), 1.0f, 1e-6f);
    EXPECT_FALSE(link.Send(from, to)) << "nothing moved";

    Rigidbody& body = *Make("Body", {"Rigidbody", "BoxCollider"}, Vector3f(0, 5, 0)).QueryComponent<Rigidbody>();
    // Starts away from the sender's position, so the checks below cannot pass without a transfer.
    Rigidbody& shown = *Make("Shown", {"Rigidbody", "BoxCollider"}, Vector3f(9, 9, 9)).QueryComponent<Rigidbody>();
    body.SetVelocity(Vector3f(1, 0, 0));
    body.SetAngularVelocity(Vector3f(0, 0.5f, 0));
    ObservedComponent bodyFrom(body.GetInstanceID(), nullptr), bodyTo(shown.GetInstanceID(), nullptr);
    Link bodyLink;
    ASSERT_TRUE(bodyLink.Send(bodyFrom, bodyTo));
    EXPECT_LT(Distance(shown.GetPosition(), Vector3f(0, 5, 0)), 1e-6f);
    EXPECT_LT(Distance(shown.GetVelocity(), Vector3f(1, 0, 0)), 1e-6f);
    EXPECT_LT(Distance(shown.GetAngularVelocity(), Vector3f(0, 0.5f, 0)), 1e-6f);

    // 4e-6 a send: held back twice, sent once the total passes the precision (1e-5).
    std::vector<bool> sends;
    // The last sent x is 0. The steps put it at 4e-6, 8e-6 and 12e-6, and only the third differs
    // from 0 by more than 1e-5. Were the baseline moved on every call, each difference would be
    // 4e-6 and nothing would ever be sent.
    for (int i = 1; i <= 3; ++i)
    {
        body.SetPosition(Vector3f(4e-6f * float(i), 5, 0));
        sends.push_back(bodyLink.Send(bodyFrom, bodyTo));
    }
    EXPECT_EQ(sends, (std::vector<bool>{false, false, true}));
    // The mirror gets the whole 12e-6 and not just the last 4e-6 step, so the held-back movement
    // is not lost.
    EXPECT_NEAR(shown.GetPosition().x, 12e-6f, 1e-7f);
}

TEST_F(NetworkViewSerializerTest, AReceivedRotationIsMadeUnitLengthAndABrokenOneReadsAsNone)
{
    Transform& mirror = TransformOf(Make("Mirror", {}, Vector3f(0, 0, 0)));
    // Raw components in x, y, z, w order and the rotation they should become. Lengths 2 and 3 are
    // divided out; a zero length or a NaN has no direction to keep and gives the identity.
    struct Case
    {
        float xyzw[4];
        Quaternionf expected;
    } cases[] = {
        {{0, 0, 0, 2}, Quaternionf(0, 0, 0, 1)},
        {{0, 3, 0, 0}, Quaternionf(0, 1, 0, 0)},
        {{0, 0, 0, 0}, Quaternionf(0, 0, 0, 1)},
        {{NAN, 0, 0, 1}, Quaternionf(0, 0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        BitStream stream;
        // The stream is laid out by hand as the reader expects it: three floats of position, four
        // of rotation, three of scale, with no change flags between them.
        for (float v : {1.0f, 2.0f, 3.0f})
            stream.WriteFloat(v);
        for (float v : c.xyzw)
            stream.WriteFloat(v);
        for (float v : {1.0f, 1.0f, 1.0f})
            stream.WriteFloat(v);
        // Without an earlier state the reader takes each value straight from the stream, which is
        // why plain floats are enough here.
        StatePacker reader(stream, true, nullptr, nullptr);
        ReadTransformState(mirror, reader);
        const Quaternionf r = mirror.GetLocalRotation();
        EXPECT_NEAR(std::fabs(Dot(r, c.expected)), 1.0f, 1e-6f) << c.xyzw[0] << " " << c.xyzw[1] << " " << c.xyzw[3];
        // The position must arrive in each case: a broken rotation does not cause the rest of the
        // state to be dropped.
        EXPECT_LT(Distance(mirror.GetLocalPosition(), Vector3f(1, 2, 3)), 1e-6f);
    }
}

TEST_F(NetworkViewSerializerTest, NonFinitePositionsAndScalesFromAPeerLeaveTheTransformWhereItWas)
{
    Transform& mirror = TransformOf(Make("Mirror", {}, Vector3f(1, 2, 3)));
    // A scale other than 1 shows the difference between keeping the old value and resetting to the
    // default.
    mirror.SetLocalScale(Vector3f(2, 2, 2));
    const float inf = INFINITY;
    struct Case
    {
        float position[3], scale[3];
    } cases[] = {
        // The finite halves are the values the transform has, so only the bad ones can move it.
        {{NAN, 2, 3}, {2, 2, 2}},
        {{1, inf, 3}, {2, 2, 2}},
        {{1, 2, 3}, {2, NAN, 2}},
        {{1, 2, 3}, {2, 2, -inf}},
    };
    // The cases share one mirror, so each relies on the previous one having left it at (1, 2, 3)
    // and scale (2, 2, 2).
    for (const Case& c : cases)
    {
        BitStream stream;
        for (float v : c.position)
            stream.WriteFloat(v);
        // A valid identity rotation fills the four floats between position and scale, keeping the
        // scale at its place in the stream.
        for (float v : {0.0f, 0.0f, 0.0f, 1.0f})
            stream.WriteFloat(v);
        for (float v : c.scale)
            stream.WriteFloat(v);
        StatePacker reader(stream, true, nullptr, nullptr);
        ReadTransformState(mirror, reader);
        const Vector3f p = mirror.GetLocalPosition(), k = mirror.GetLocalScale();
        // A NaN would fail the distance checks as well, since a comparison with NaN is false;
        // checking for finite values first names the cause.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.position[0] << " " << c.position[1];
        EXPECT_TRUE(std::isfinite(k.x) && std::isfinite(k.y) && std::isfinite(k.z)) << c.scale[1] << " " << c.scale[2];
        EXPECT_LT(Distance(p, Vector3f(1, 2, 3)), 1e-6f);
        EXPECT_LT(Distance(k, Vector3f(2, 2, 2)), 1e-6f);
    }
}

TEST_F(NetworkViewSerializerTest, AnimationStatesGoInStateOrderAndManyOfThemStillFit)
{
    GameObject& go = Make("Dancer", {"Animation"}, Vector3f(0, 0, 0));
    Animation& animation = *go.QueryComponent<Animation>();
    // One component stands for both ends. Which end it plays is decided by the provider installed
    // at the time of the call.
    ObservedComponent observed(animation.GetInstanceID(), nullptr);
    {
        BitStream stream;
        StatePacker writer(stream, false, nullptr, nullptr);
        // With no provider installed the serialiser reports failure and must leave the stream
        // untouched, not even writing a count.
        EXPECT_FALSE(SerializeAnimationState(animation, writer)) << "no provider";
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
    // 3 states on the stack, 170 (2040 bytes of records) in a temporary allocation.
    for (int32_t count : {3, 170})
    {
        RecordingProvider sender(count), receiver(count);
        // Each state gets its own weight and time, so states in the wrong order would show. State
        // 2, for example, is enabled with weight 0.252 and time 1.0.
        for (int32_t i = 0; i < count; ++i)
            sender.Set(i, i % 2 == 0, 0.25f + 0.001f * float(i), 0.5f * float(i));
        Link link;
        // The sender's provider is installed for the write and the receiver's for the read, so the
        // data can reach the receiver only through the stream.
        SetIAnimationStateNetworkProvider(&sender);
        BitStream stream;
        std::vector<uint8_t> state;
        StatePacker writer(stream, false, &link.sent, &state);
        observed.SerializeState(writer, nullptr);
        EXPECT_TRUE(writer.IsChanged()) << count;
        SetIAnimationStateNetworkProvider(&receiver);
        std::vector<uint8_t> received;
        StatePacker reader(stream, true, &link.received, &received);
        observed.SerializeState(reader, nullptr);
        EXPECT_TRUE(reader.IsOk()) << count;
        // All states are handed over in one LoadStates call, whatever their number.
        EXPECT_EQ(receiver.loads, 1) << count;
        // The reader must use up exactly what the writer wrote; bits left over would be taken for
        // the start of whatever follows in a shared stream.
        EXPECT_EQ(stream.BitsLeft(), 0u) << count;
        for (int32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(receiver.records[size_t(i) * kAnimationStateRecordSize], i % 2 == 0 ? 1 : 0) << count << " " << i;
            // Exact comparison on purpose: weights and times travel as full floats, with no
            // rounding to allow for.
            EXPECT_EQ(receiver.Weight(i), sender.Weight(i)) << count << " " << i;
            EXPECT_EQ(receiver.Time(i), sender.Time(i)) << count << " " << i;
        }
        // Both providers end with this iteration, so the global pointer is cleared before they are
        // destroyed.
        SetIAnimationStateNetworkProvider(nullptr);
    }
}

TEST_F(NetworkViewSerializerTest, AnUnsupportedKindLogsOnEverySendAndAGoneComponentSendsNothing)
{
    GameObject& go = Make("Crate", {"Rigidbody", "BoxCollider"}, Vector3f(0, 0, 0));
    // The object also has a Rigidbody, which can be synchronised. Observing the collider shows
    // that the kind of the observed component decides, not what else sits on the object.
    BoxCollider& collider = *go.QueryComponent<BoxCollider>();
    NetworkViewState view;
    view.viewID = NetworkViewID::Scene(3, 0);
    ObservedComponent observed(collider.GetInstanceID(), &Network());
    view.observed = &observed;
    LogCapture log;
    // Two sends, because the message is expected each time and not just once per view.
    for (int i = 0; i < 2; ++i)
    {
        BitStream stream;
        std::vector<uint8_t> state;
        EXPECT_FALSE(view.WriteState(stream, 128, false, 0, &view.lastSentState, &state));
    }
    const std::vector<CapturedMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const CapturedMessage& m : messages)
        EXPECT_EQ(m.message,
                  "Network View synchronization of  BoxCollider is not supported. Pack the state manually from a script.");

    Transform& transform = TransformOf(go);
    // An instance ID far from the real one, so that looking it up finds no component.
    ObservedComponent gone(transform.GetInstanceID() + 1000000, &Network());
    view.observed = &gone;
    BitStream stream;
    std::vector<uint8_t> state;
    EXPECT_FALSE(view.WriteState(stream, 128, false, 0, &view.lastSentState, &state));
    // Still the two messages from before: a component that cannot be found is skipped silently,
    // unlike one of an unsupported kind.
    EXPECT_EQ(log.Messages().size(), 2u);
}
}  // namespace
