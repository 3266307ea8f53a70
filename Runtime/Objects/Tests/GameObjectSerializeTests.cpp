/*
 * Checks how game objects and components turn into bytes and back: the exact layout, both byte
 * orders, leaving object links out, remapping of ids, and damaged input. Expected streams are put
 * together by hand, without the serializer, and are either compared with the writer's bytes or fed
 * to the reader. Links travel as instance ids, so a linked object must still be alive for a read
 * to find it; the fixture keeps them until teardown. Reading only fills in raw state, so tests
 * that load a broken list or link run CheckConsistency afterwards to have it repaired.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

// A component standing in for the transform in the serialization tests.
class GOSerializeTestComponent : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(GOSerializeTestComponent, Component)
public:
    GOSerializeTestComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
};
VEXRA_IMPLEMENT_OBJECT_CLASS(GOSerializeTestComponent)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(GOSerializeTestComponent)

namespace
{
using Bytes = TransferBytes;

class GameObjectSerializeTest : public GameObjectTestFixture
{
protected:
    void RegisterTestClasses(TypeRegistry& registry) override
    {
        // The fixture reuses a registry that already exists, so an earlier test may have
        // registered this class; the lookup keeps the id from being registered twice.
        if (FindTypeByClassID(90111) == nullptr)
            RegisterClass(registry, GOSerializeTestComponent::MakeRegistration(90111));
    }

    // "Cube" with one test component in slot 0, layer 5, tag 3, active.
    GameObject* MakeCube(GOSerializeTestComponent** componentOut = nullptr)
    {
        GameObject* go = Make<GameObject>();
        go->SetName("Cube");
        GOSerializeTestComponent* component = Make<GOSerializeTestComponent>();
        // Attached while the game object is still inactive; the activation three lines down comes
        // after layer and tag are set.
        go->AddComponentInternal(component);
        go->SetLayer(5);
        go->SetTag(3);
        go->SetActive(true);
        if (componentOut != nullptr)
            *componentOut = component;
        return go;
    }

    static Bytes Write(Object& object, TransferOptions options = kNoTransferOptions)
    {
        return WriteObjectBytes(object, options);
    }
    // Returns false when the reader refuses the stream; the object may then be partly filled.
    static bool Read(Object& object, const Bytes& bytes, TransferOptions options = kNoTransferOptions)
    {
        return ReadObjectBytes(object, bytes, options);
    }
};

template <class T>
void Put(std::vector<uint8_t>& out, T value, bool bigEndian)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    // memcpy gives the bytes in host order and the index runs backwards for big endian, which
    // assumes a little-endian host. The 16-bit value 0x0102 lies in raw as 02 01; big endian
    // pushes raw[1], then raw[0], giving 01 02.
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(raw[bigEndian ? sizeof(T) - 1 - i : i]);
}

// The stream of a game object: count, pointers (id as m_FileID, path 0), layer, name, tag, active.
Bytes MakeGameObjectStream(const std::vector<int32_t>& ids, uint32_t layer, const char* name, uint16_t tag,
                           uint8_t active, bool bigEndian)
{
    std::vector<uint8_t> out;
    Put<int32_t>(out, static_cast<int32_t>(ids.size()), bigEndian);
    for (int32_t id : ids)
    {
        Put<int32_t>(out, id, bigEndian);
        // Each list entry takes 12 bytes: a 4-byte id and this 8-byte path.
        Put<int64_t>(out, 0, bigEndian);
    }
    Put<uint32_t>(out, layer, bigEndian);
    const uint32_t length = static_cast<uint32_t>(std::strlen(name));
    // The length is a signed 32-bit value without a terminating zero, so a damaged stream can also
    // hold a negative one.
    Put<int32_t>(out, static_cast<int32_t>(length), bigEndian);
    out.insert(out.end(), name, name + length);
    // The name is padded to a multiple of 4 counted from the start of the stream. "Cube" with no
    // ids ends at 16 and needs nothing; "Dup" behind four ids ends at 4 + 48 + 4 + 4 + 3 = 63 and
    // gets one zero byte.
    while (out.size() % 4 != 0)
        out.push_back(0);
    Put<uint16_t>(out, tag, bigEndian);
    // The stream ends right after this byte with no padding, which is why the expected sizes are
    // odd.
    out.push_back(active);
    Bytes bytes(MemLabel::Test);
    bytes.assign(out.data(), out.data() + out.size());
    return bytes;
}

TEST_F(GameObjectSerializeTest, EmptyCubeIsNineteenBytes)
{
    GameObject* go = Make<GameObject>();
    go->SetName("Cube");
    const Bytes bytes = Write(*go);
    // 4 count + 4 layer + 4 name length + 4 characters + 2 tag + 1 active = 19. The assertion
    // stops the test on a wrong size, so the memcmp below can't run past the end.
    ASSERT_EQ(19u, bytes.size());
    const Bytes expected = MakeGameObjectStream({}, 0, "Cube", 0, 0, false);
    EXPECT_EQ(0, std::memcmp(expected.data(), bytes.data(), 19));
}

TEST_F(GameObjectSerializeTest, CubeRoundTripsThroughWriteAndReadWithTheSameIDs)
{
    GOSerializeTestComponent* component = nullptr;
    GameObject* cube = MakeCube(&component);
    const Bytes bytes = Write(*cube);
    // Count, one 12-byte pointer, layer, "Cube" with its length, tag, active.
    ASSERT_EQ(4u + 12u + 4u + 8u + 2u + 1u, bytes.size());
    EXPECT_EQ(0, std::memcmp(MakeGameObjectStream({component->GetInstanceID()}, 5, "Cube", 3, 1, false).data(),
                             bytes.data(), bytes.size()));

    GameObject* copy = Make<GameObject>();
    ASSERT_TRUE(Read(*copy, bytes));
    EXPECT_STREQ("Cube", copy->GetName());
    EXPECT_EQ(5u, copy->GetLayer());
    EXPECT_EQ(3, copy->GetTag());
    EXPECT_TRUE(copy->IsActive());
    ASSERT_EQ(1u, copy->GetComponentCount());
    // The id resolves to the live component itself, not to a copy. Its own link still names the
    // cube, as the bytes written below show, so two game objects list it for now.
    EXPECT_EQ(component, &copy->GetComponentAtIndex(0));
    EXPECT_EQ(component->GetRuntimeTypeIndex(), copy->GetComponentClassIndexAtIndex(0));

    // The component's link: 12 bytes, the game object's id.
    const Bytes componentBytes = Write(*component);
    ASSERT_EQ(12u, componentBytes.size());
    int32_t storedID = 0;
    std::memcpy(&storedID, componentBytes.data(), 4);
    EXPECT_EQ(cube->GetInstanceID(), storedID);
    GOSerializeTestComponent* other = Make<GOSerializeTestComponent>();
    ASSERT_TRUE(Read(*other, componentBytes));
    // Reading a link sets only the component's side; the cube's list does not gain this second
    // component.
    EXPECT_EQ(cube, other->GetGameObjectPtr());
}

TEST_F(GameObjectSerializeTest, SwappedReaderGivesTheSameValuesFromBigEndianData)
{
    GOSerializeTestComponent* component = nullptr;
    MakeCube(&component);
    // Both bytes of the tag differ and are not zero, so a reader that forgot to swap would give
    // 0x0201 here.
    const Bytes big = MakeGameObjectStream({component->GetInstanceID()}, 5, "Cube", 0x0102, 1, true);
    GameObject* copy = Make<GameObject>();
    ASSERT_TRUE(Read(*copy, big, kSwapEndianess));
    EXPECT_STREQ("Cube", copy->GetName());
    EXPECT_EQ(5u, copy->GetLayer());
    EXPECT_EQ(0x0102, copy->GetTag());
    EXPECT_TRUE(copy->IsActive());
    ASSERT_EQ(1u, copy->GetComponentCount());
    EXPECT_EQ(component, &copy->GetComponentAtIndex(0));
}

TEST_F(GameObjectSerializeTest, SkippingObjectLinksLeavesListsAndLinksAlone)
{
    GOSerializeTestComponent* component = nullptr;
    GameObject* cube = MakeCube(&component);
    const Bytes withoutLinks = Write(*cube, kSkipObjectLinks);
    // No count and no pointers: layer, name, tag and active flag only.
    ASSERT_EQ(15u, withoutLinks.size());
    // The handmade stream starts with a zero count of 4 bytes; stepping over it leaves 19 - 4 = 15
    // bytes to compare.
    EXPECT_EQ(0, std::memcmp(MakeGameObjectStream({}, 5, "Cube", 3, 1, false).data() + 4, withoutLinks.data(), 15));
    // The link is all this component stores, so without links nothing is written.
    EXPECT_EQ(0u, Write(*component, kSkipObjectLinks).size());

    // Reading without links: the other game object keeps its component, the component its link.
    GameObject* target = Make<GameObject>();
    GOSerializeTestComponent* kept = Make<GOSerializeTestComponent>();
    // The target gets a component of its own first, so a read that emptied or replaced the list
    // would be noticed.
    target->AddComponentInternal(kept);
    ASSERT_TRUE(Read(*target, withoutLinks, kSkipObjectLinks));
    EXPECT_STREQ("Cube", target->GetName());
    ASSERT_EQ(1u, target->GetComponentCount());
    EXPECT_EQ(kept, &target->GetComponentAtIndex(0));
    // An empty stream is valid here because with links skipped the component expects no bytes at
    // all.
    Bytes empty(MemLabel::Test);
    ASSERT_TRUE(Read(*kept, empty, kSkipObjectLinks));
    EXPECT_EQ(target, kept->GetGameObjectPtr());
}

// Replaces one id by another, passes other ids through unchanged, and records the flags of each
// call, so the size of flags tells how many links were visited.
class RemapToFunctor : public GenerateIDFunctor
{
public:
    int32_t from = 0;
    int32_t to = 0;
    std::vector<TransferMetaFlags> flags;
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        flags.push_back(metaFlags);
        return oldInstanceID == from ? to : oldInstanceID;
    }
};

TEST_F(GameObjectSerializeTest, RemapVisitsLinksAndRecomputesClassIndexes)
{
    GOSerializeTestComponent* component = nullptr;
    GameObject* cube = MakeCube(&component);
    Component* replacement = Make<Component>();
    RemapToFunctor functor;
    functor.from = component->GetInstanceID();
    functor.to = replacement->GetInstanceID();

    // The second argument turns write-back on: the id returned by the functor is stored in the
    // link it came from.
    RemapPPtrTransfer remap(kNoTransferOptions, true);
    remap.SetGenerateIDFunctor(&functor);
    cube->VirtualTransfer(remap);
    ASSERT_EQ(1u, functor.flags.size());
    // Masking first means the link must carry all the bits of kObjectLinkMetaFlags but may carry
    // others as well.
    EXPECT_EQ(kObjectLinkMetaFlags, functor.flags[0] & kObjectLinkMetaFlags);
    ASSERT_EQ(1u, cube->GetComponentCount());
    EXPECT_EQ(replacement, &cube->GetComponentAtIndex(0));
    // The replacement is a plain Component, so its class index differs from the old entry's. A
    // list that swapped only the pointer would keep a stale index and fail here.
    EXPECT_EQ(replacement->GetRuntimeTypeIndex(), cube->GetComponentClassIndexAtIndex(0));

    // Without write-back the ids are only visited; object links are skipped on request.
    functor.flags.clear();
    // The functor now maps the listed component to 0, so if the collecting pass did write back,
    // the cube's entry would turn null.
    functor.from = replacement->GetInstanceID();
    functor.to = 0;
    RemapPPtrTransfer collect(kNoTransferOptions, false);
    collect.SetGenerateIDFunctor(&functor);
    cube->VirtualTransfer(collect);
    component->VirtualTransfer(collect);
    // One visit is the cube's list entry, the other is the link from the old component to its game
    // object.
    EXPECT_EQ(2u, functor.flags.size());
    EXPECT_EQ(replacement, &cube->GetComponentAtIndex(0));
    // Write-back is on here, yet the skip option wins: neither the list nor the component's link
    // reaches the functor.
    RemapPPtrTransfer skipping(kSkipObjectLinks, true);
    skipping.SetGenerateIDFunctor(&functor);
    functor.flags.clear();
    cube->VirtualTransfer(skipping);
    component->VirtualTransfer(skipping);
    EXPECT_TRUE(functor.flags.empty());
}

TEST_F(GameObjectSerializeTest, DuplicatesAndUnknownIdsInALoadedListAreRepaired)
{
    GOSerializeTestComponent* component = nullptr;
    MakeCube(&component);
    const int32_t id = component->GetInstanceID();
    const Bytes bytes = MakeGameObjectStream({id, id, id, -999998}, 0, "Dup", 0, 0, false);
    GameObject* loaded = Make<GameObject>();
    ASSERT_TRUE(Read(*loaded, bytes));
    // Reading keeps the list as stored, duplicates included; sorting it out is left to
    // CheckConsistency.
    ASSERT_EQ(4u, loaded->GetComponentCount());   // the unknown id reads as null

    LogCapture capture;
    loaded->CheckConsistency();
    // Of the three equal entries the first is kept and two are reported. The null entry gives one
    // more message, and the entry that was kept is then dropped because its link names the cube,
    // which leaves 0 of 4.
    EXPECT_EQ(2u, capture.CountOf("Object GameObject (named 'Dup') has multiple entries of the same "
                                  "GOSerializeTestComponent component. Removing it!"));
    EXPECT_EQ(1u, capture.CountOf("Component could not be loaded when loading game object. Cleaning up!"));
    EXPECT_EQ(1u, capture.CountOf("Failed to load component (GOSerializeTestComponent)! Removing it!"));
    EXPECT_EQ(0u, loaded->GetComponentCount());   // it belongs to the cube
}

// The stream of a component: its link, the game object's id as m_FileID and path 0.
Bytes MakeComponentStream(const GameObject& gameObject)
{
    std::vector<uint8_t> out;
    Put<int32_t>(out, gameObject.GetInstanceID(), false);
    Put<int64_t>(out, 0, false);
    Bytes bytes(MemLabel::Test);
    bytes.assign(out.data(), out.data() + out.size());
    return bytes;
}

// A stored component whose link names a game object that does not list it. The repair that binds
// it to that game object is for objects loaded together (the game object not awake yet); a game
// object that is already awake is live, and a stream must not add components to it: the
// component is refused and left detached.
TEST_F(GameObjectSerializeTest, AStoredComponentIsNotAttachedToALiveGameObjectThatDoesNotListIt)
{
    for (bool live : {true, false})
    {
        SCOPED_TRACE(live ? "live game object" : "game object loaded with the component");
        GameObject* target = MakeCube();
        // AwakeFromLoad is what makes the target live. MakeCube has already set it active in both
        // rounds, and in the second round that alone does not stop the repair.
        if (live)
            target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        GOSerializeTestComponent* stored = Make<GOSerializeTestComponent>();
        ASSERT_TRUE(Read(*stored, MakeComponentStream(*target)));
        // The read set the link only; the target's list still lacks the component, which is the
        // mismatch being checked.
        ASSERT_EQ(target, stored->GetGameObjectPtr());

        LogCapture capture;
        stored->CheckConsistency();
        ASSERT_EQ(1u, capture.Count());
        const CapturedMessage message = capture.Messages()[0];
        EXPECT_EQ(uint32_t(kLogModeError), message.mode);
        if (live)
        {
            EXPECT_EQ("CheckConsistency: GameObject does not reference component GOSerializeTestComponent and is "
                      "already loaded. Leaving the component detached.",
                      message.message);
            // The refusal is logged under the component's id, whereas the repair below is logged
            // under the game object's id.
            EXPECT_EQ(stored->GetInstanceID(), message.instanceID);
            EXPECT_EQ(nullptr, stored->GetGameObjectPtr());
            EXPECT_EQ(1u, target->GetComponentCount());
            EXPECT_EQ(-1, target->GetComponentIndex(stored));
        }
        else
        {
            EXPECT_EQ("CheckConsistency: GameObject does not reference component GOSerializeTestComponent. Fixing.",
                      message.message);
            EXPECT_EQ(target->GetInstanceID(), message.instanceID);
            EXPECT_EQ(target, stored->GetGameObjectPtr());
            // Index 1 because the cube's own component already holds slot 0.
            EXPECT_EQ(1, target->GetComponentIndex(stored));
        }
        // Checked again: nothing more to mend.
        capture.Clear();
        stored->CheckConsistency();
        EXPECT_EQ(0u, capture.Count());
    }
}

TEST_F(GameObjectSerializeTest, BadCountsAndLengthsAreRefusedWithoutHugeAllocations)
{
    struct Case
    {
        const char* what;
        int32_t count;
        int32_t nameLength;
    };
    // Each case breaks one value and leaves the other right: 0 is the true count and 4 the true
    // length of "Cube".
    const Case cases[] = {
        {"count 10^9", 1000000000, 4},
        {"negative count", -1, 4},
        {"name length 0x7FFFFFFF", 0, 0x7FFFFFFF},
        {"name length -1", 0, -1},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = MakeGameObjectStream({}, 2, "Cube", 0, 1, false);
        // With an empty list the count lies at offset 0, the layer at 4 and the name length at 8.
        // Ids in the list would move the latter two by 12 bytes each.
        std::memcpy(bytes.data(), &c.count, 4);
        std::memcpy(bytes.data() + 8, &c.nameLength, 4);
        GameObject* go = Make<GameObject>();
        LogCapture capture;
        EXPECT_FALSE(Read(*go, bytes)) << c.what;
        EXPECT_GT(capture.Count(), 0u) << c.what;
        EXPECT_EQ(0u, go->GetComponentCount()) << c.what;
        // The read may stop before or after the layer, so the test asks only for a value in range.
        EXPECT_LE(go->GetLayer(), 31u) << c.what;
    }

    // A layer out of range from data is reported and not kept.
    Bytes bytes = MakeGameObjectStream({}, 40, "Cube", 0, 1, false);
    GameObject* go = Make<GameObject>();
    LogCapture capture;
    EXPECT_TRUE(Read(*go, bytes));
    EXPECT_TRUE(capture.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    EXPECT_EQ(0u, go->GetLayer());
    EXPECT_STREQ("Cube", go->GetName());
}

// Deterministic random mutation of a valid stream: every read ends cleanly, and the repairs
// after loading leave a list of attached components.
TEST_F(GameObjectSerializeTest, MutatedStreamsReadCleanly)
{
    GOSerializeTestComponent* component = nullptr;
    GameObject* cube = MakeCube(&component);
    const Bytes valid = Write(*cube);
    // The fixed seed makes mt19937 give the same sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 random(12345);
    // One target serves all rounds, so each read also starts from whatever the previous round left
    // in it.
    GameObject* target = Make<GameObject>();
    LogCapture capture;
    for (int round = 0; round < 2000; ++round)
    {
        // The result is ignored because a mutated stream may be accepted or refused. Odd rounds
        // read the bytes as swapped, which turns small counts and lengths into huge ones: 1
        // becomes 0x01000000.
        Read(*target, MutatedCopy(valid, random), (round & 1) != 0 ? kSwapEndianess : kNoTransferOptions);
        // This must come before the loop: a list fresh from the stream can hold null entries, and
        // GetComponentAtIndex hands out references.
        target->CheckConsistency();
        EXPECT_LE(target->GetLayer(), 31u);
        for (size_t i = 0; i < target->GetComponentCount(); ++i)
            EXPECT_EQ(target, target->GetComponentAtIndex(i).GetGameObjectPtr());
    }
    // The cube's component may have been taken over by the target's repairs; hand it back.
    component->SetGameObjectInternal(cube);
}
}  // namespace
