/*
 * Tests four small player services: counted asset references that act as garbage collection roots,
 * lists that link users and send them messages, lookup of animated properties by path, and welding
 * of equal vertices. The usage list tests need a real object class and message, so their fixture
 * builds a small type registry and message system around UsageTestObject and records who receives
 * what. The other tests call their service directly, with plain functions or small arrays as
 * input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/AssetReferenceStorage.h"
#include "Runtime/Player/GenericPropertyBinding.h"
#include "Runtime/Player/UnloadUnusedAssets.h"
#include "Runtime/Player/UsageList.h"
#include "Runtime/Player/VertexWelding.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

// An object that receives the usage-list test message.
class UsageTestObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(UsageTestObject, Object)
public:
    // The node is given its owner, which is how a message sent through a list finds this object.
    // Nodes made without an owner can still be linked, as the first list test does.
    UsageTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), node(this) {}
    UsageNode node;
};
VEXRA_IMPLEMENT_OBJECT_CLASS(UsageTestObject)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(UsageTestObject)

namespace
{
// Runs the registered root callbacks on a new collector, so earlier calls leave nothing behind.
// The ids are copied out because the collector ends with this function.
std::vector<int32_t> RootsNow()
{
    GarbageCollectorState collector;
    CollectGarbageRoots(collector);
    return std::vector<int32_t>(collector.GetRoots().begin(), collector.GetRoots().end());
}

TEST(AssetReferenceStorage, CountedReferencesAreRootsUntilReleased)
{
    EXPECT_EQ(nullptr, GetAssetReferenceStorage());
    // Other services (the scene manager) may hold entries of their own.
    const size_t others = GetGlobalCallbackArrays().collectGarbageRoots.GetNumRegistered();
    // Creating the storage also registers one garbage root callback, and the second create below
    // must not add another.
    CreateAssetReferenceStorage();
    AssetReferenceStorage* storage = GetAssetReferenceStorage();
    ASSERT_NE(storage, nullptr);
    CreateAssetReferenceStorage();   // exists: nothing new
    EXPECT_EQ(storage, GetAssetReferenceStorage());
    EXPECT_EQ(others + 1, GetGlobalCallbackArrays().collectGarbageRoots.GetNumRegistered());
    EXPECT_EQ(32u, storage->GetBucketCount());
    EXPECT_TRUE(RootsNow().empty());   // an empty storage adds no roots

    // Two references to 10 give one root with a count of 2. The Release below lowers it to 1, and
    // the handle takes it to 0.
    storage->AddReference(10);
    storage->AddReference(10);
    storage->AddReference(12);
    storage->AddReference(0);    // reserved keys are never held
    storage->AddReference(-1);
    EXPECT_EQ(2u, storage->GetHeldCount());
    std::vector<int32_t> roots = RootsNow();
    // Sorted because the order in which the storage reports its ids is not part of what is tested.
    std::sort(roots.begin(), roots.end());
    EXPECT_EQ((std::vector<int32_t>{10, 12}), roots);

    storage->Release(99);   // not held: nothing changes
    storage->Release(10);
    EXPECT_EQ(1, storage->GetReferenceCount(10));
    {
        // The handle takes over a reference that already exists: building it does not add to the
        // count, and its end releases one, so 10 is no longer held after this block.
        AssetReferenceHandle handle(10);
        AssetReferenceHandle empty;   // id 0 releases nothing
    }
    EXPECT_EQ(0, storage->GetReferenceCount(10));
    EXPECT_EQ((std::vector<int32_t>{12}), RootsNow());

    // Many references grow the table at half load and shrink it again after removals.
    for (int32_t id = 100; id < 200; ++id)
        storage->AddReference(id);
    // With 12 still held there are 101 ids, and at half load these need more than 200 buckets; 256
    // is the first power of two that is enough.
    EXPECT_GE(storage->GetBucketCount(), 256u);
    for (int32_t id = 100; id < 200; ++id)
        storage->Release(id);
    // The smaller table is checked after one more add, when 12 and 1000 are the two ids held.
    storage->AddReference(1000);
    EXPECT_EQ(2u, storage->GetHeldCount());
    EXPECT_LT(storage->GetBucketCount(), 256u);

    DestroyAssetReferenceStorage();
    EXPECT_EQ(nullptr, GetAssetReferenceStorage());
    EXPECT_EQ(others, GetGlobalCallbackArrays().collectGarbageRoots.GetNumRegistered());
    AssetReferenceHandle late(12);   // released after the storage is gone: nothing happens
}

MessageIdentifier kUsageTestMessage("OnUsageTest");

// Sets up types and messages in the order they depend on each other: the class is registered
// before types are initialised, the message before messages are numbered, and the callback before
// the handler tables are built.
class UsageListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removes what an earlier user of the message system may have left, since it is shared by
        // the process.
        CleanupMessageSystem();
        TypeRegistryStartup();
        RegisterClass(*GetTypeRegistry(), UsageTestObject::MakeRegistration(90901));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        MessageIdentifier::RegisterMessage(kUsageTestMessage);
        MessageHandler::Get().InitializeMessages(GetTypeRegistry(), GetObjectClassType());
        MessageHandler::Get().RegisterMessageCallback(UsageTestObject::GetClassTypeStatic(), kUsageTestMessage,
                                                      &OnMessage, nullptr);
        MessageHandler::Get().InitializeClasses();
        // The recording members are static and outlive the fixture object, so they are reset for
        // each test.
        s_Received.clear();
        s_ClearOnReceive = nullptr;
    }
    void TearDown() override
    {
        // The objects go first, while their type and the message system still exist.
        for (Object* object : m_Objects)
            Object::Delete(object);
        CleanupMessageSystem();
        TypeRegistryCleanup();
    }
    UsageTestObject* Make()
    {
        m_Objects.push_back(Object::Produce<UsageTestObject>());
        return static_cast<UsageTestObject*>(m_Objects.back());
    }

    // Records the receiver, then may take it out of the list while SendMessage is still walking
    // that list. This is the case the delivery test is about.
    static void OnMessage(Object* receiver, int32_t, MessageData&)
    {
        s_Received.push_back(receiver);
        if (receiver == s_ClearOnReceive)
            static_cast<UsageTestObject*>(receiver)->node.Clear();
    }
    static inline std::vector<Object*> s_Received;
    static inline Object* s_ClearOnReceive = nullptr;

    // Every invariant of a list: nodes point back at their entries, peer lists hold the reverse.
    static void ExpectConsistent(const UsageList& list)
    {
        for (size_t i = 0; i < list.GetCount(); ++i)
        {
            const UsageList::Entry& entry = list.GetEntry(i);
            // The sign of peerIndex tells what the untyped peer pointer is: negative means a node,
            // anything else is the slot of the reverse entry in another list. Casting without this
            // check would read the wrong type.
            if (entry.peerIndex < 0)
            {
                const UsageNode* node = static_cast<const UsageNode*>(entry.peer);
                EXPECT_EQ(&list, node->GetList());
                EXPECT_EQ(int32_t(i), node->GetIndex());
            }
            else
            {
                const UsageList* peer = static_cast<const UsageList*>(entry.peer);
                // Stops the helper before an index past the end is used; the calling test itself
                // goes on.
                ASSERT_LT(size_t(entry.peerIndex), peer->GetCount());
                EXPECT_EQ(&list, peer->GetEntry(size_t(entry.peerIndex)).peer);
                EXPECT_EQ(int32_t(i), peer->GetEntry(size_t(entry.peerIndex)).peerIndex);
            }
        }
    }

private:
    std::vector<Object*> m_Objects;
};

TEST_F(UsageListTest, NodesMoveBetweenListsAndListsLinkBothWays)
{
    UsageList a, b;
    UsageNode n1, n2, n3;
    // The nodes take slots 0, 1 and 2 of the list. When n1 leaves, the last entry fills the gap,
    // so n3 goes from 2 to 0 and n2 stays at 1.
    n1.SetTarget(&a);
    n2.SetTarget(&a);
    n3.SetTarget(&a);
    n1.SetTarget(&b);   // leaves a: n3 moves into its place
    EXPECT_EQ(2u, a.GetCount());
    EXPECT_EQ(0, n3.GetIndex());
    ExpectConsistent(a);
    ExpectConsistent(b);

    UsageList c, d;
    // After these three links c has entries for a, d and b. Clearing it removes one entry from
    // each of them: a keeps its two nodes, d is empty and b keeps n1.
    a.AddMutual(c);
    d.AddMutual(c);
    c.AddMutual(b);
    ExpectConsistent(a);
    ExpectConsistent(c);
    c.Clear();   // every peer loses its reverse entry, back references stay right
    EXPECT_EQ(0u, c.GetCount());
    EXPECT_EQ(2u, a.GetCount());
    EXPECT_EQ(0u, d.GetCount());
    EXPECT_EQ(1u, b.GetCount());
    ExpectConsistent(a);
    ExpectConsistent(b);

    // Clearing a list also resets the nodes in it, to a null list and index -1.
    a.Clear();
    EXPECT_EQ(nullptr, n2.GetList());
    EXPECT_EQ(-1, n3.GetIndex());
    n2.Clear();   // not a member: nothing
}

TEST_F(UsageListTest, MessageReachesEveryUserWhenOneLeavesDuringDelivery)
{
    UsageTestObject* users[4] = {Make(), Make(), Make(), Make()};
    UsageList list;
    for (UsageTestObject* user : users)
        user->node.SetTarget(&list);
    s_ClearOnReceive = users[3];   // the last entry, delivered first, leaves the list
    MessageData data;
    list.SendMessage(kUsageTestMessage, data);
    EXPECT_EQ((std::vector<Object*>{users[3], users[2], users[1], users[0]}), s_Received);
    EXPECT_EQ(3u, list.GetCount());

    s_Received.clear();
    // The list now holds users 0, 1 and 2. User 0 is reached last, and when it leaves, user 2
    // moves into slot 0; it already had its message, so it does not get a second one.
    s_ClearOnReceive = users[0];
    list.SendMessage(kUsageTestMessage, data);
    EXPECT_EQ((std::vector<Object*>{users[2], users[1], users[0]}), s_Received);
    ExpectConsistent(list);
}

// Takes the place of a field on an object: the accessors ignore their object argument and use this
// value.
float gIntensity = 0.0f;
float GetIntensity(Object*, const BoundCurve&) { return gIntensity; }
void SetIntensity(Object*, const BoundCurve&, float value) { gIntensity = value; }
float GetAlpha(Object*, const BoundCurve&) { return 0.25f; }

TEST(GenericPropertyBinding, BindsRegisteredPathsExactly)
{
    GenericPropertyBinding binding;
    static ClassType floatType;
    binding.Register("m_Intensity", &floatType, &GetIntensity, &SetIntensity);
    // A property may be registered without a setter.
    binding.Register("m_Color.a", &floatType, &GetAlpha, nullptr);
    // The key is the CRC32 of the path's 11 characters, without the terminating zero.
    EXPECT_EQ(CRC32::Compute("m_Intensity", 11), GenericPropertyBinding::PropertyKey("m_Intensity", 11));

    const struct
    {
        const char* path;
        bool reference;
        bool bound;
    } cases[] = {
        {"m_Intensity", false, true}, {"m_Color.a", false, true}, {"m_Color", false, false},
        {"m_intensity", false, false}, {"m_Intensity", true, false},
    };
    Object* target = nullptr;
    // A path has to match in full and in case, so "m_Color" does not find "m_Color.a". A float
    // property is also refused when asked for as a reference curve.
    for (const auto& c : cases)
    {
        GenericBinding generic;
        generic.isPPtrCurve = c.reference;
        EXPECT_EQ(c.bound, binding.GenerateBinding(core::string(c.path), c.reference, generic)) << c.path;
        BoundCurve bound;
        const ClassType* valueType = binding.BindValue(*reinterpret_cast<Object*>(&target), generic, bound);
        EXPECT_EQ(c.bound ? &floatType : nullptr, valueType) << c.path;
    }

    GenericBinding generic;
    ASSERT_TRUE(binding.GenerateBinding(core::string("m_Intensity"), false, generic));
    BoundCurve bound;
    binding.BindValue(*reinterpret_cast<Object*>(&target), generic, bound);
    binding.SetFloatValue(bound, 2.5f);
    EXPECT_EQ(2.5f, binding.GetFloatValue(bound));
    // A float property has no object reference to give, so the answer is id 0.
    EXPECT_EQ(0, binding.GetPPtrValue(bound));
    EXPECT_TRUE(binding.CurveAttributeToSerializedPath(generic).empty());

    LogCapture capture;
    // The loop starts at the present count and includes kMaxProperties, so it makes one
    // registration more than fits. The last one is refused with a single message and the count
    // stays at the limit.
    for (int i = binding.GetPropertyCount(); i <= GenericPropertyBinding::kMaxProperties; ++i)
        binding.Register("m_Extra", &floatType, &GetAlpha, nullptr);
    EXPECT_EQ(GenericPropertyBinding::kMaxProperties, binding.GetPropertyCount());
    EXPECT_EQ(1u, capture.Count());
}

// Arrays for one weld call. Positions, skin and indices are changed in place, and remap receives
// the new index of each old vertex. An empty skin stands for a mesh without bone weights.
struct WeldCase
{
    dynamic_array<Vector3f> positions{MemLabel::Test};
    dynamic_array<BoneInfluence> skin{MemLabel::Test};
    dynamic_array<uint16_t> indices = dynamic_array<uint16_t>(MemLabel::Test);
    dynamic_array<int32_t> remap = dynamic_array<int32_t>(MemLabel::Test);
};

// Splits the weight over two neighbouring bones so that it adds up to 1: Skin(0.5, 3) gives half
// each to bones 3 and 4.
BoneInfluence Skin(float weight, int32_t bone)
{
    return BoneInfluence{{weight, 1.0f - weight, 0.0f, 0.0f}, {bone, bone + 1, 0, 0}};
}

TEST(WeldVertices, MergesDuplicatesAndRewritesIndices)
{
    WeldCase mesh;
    // Vertex 2 repeats 0 and vertex 4 repeats 1, so 0, 1 and 3 are kept as new vertices 0, 1 and
    // 2. Old index 3 therefore becomes 2, and 4 becomes 1.
    mesh.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    mesh.indices = {0, 1, 3, 2, 4, 3};
    ASSERT_TRUE(WeldVertices(mesh.positions, mesh.skin, mesh.indices, mesh.remap));
    EXPECT_EQ(3u, mesh.positions.size());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 2, 1}), std::vector<int32_t>(mesh.remap.begin(), mesh.remap.end()));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 1, 2}), std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.end()));
    EXPECT_EQ(Vector3f(0, 1, 0), mesh.positions[2]);

    WeldCase unique;
    unique.positions = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(2, 0, 0)};
    unique.indices = {2, 1, 0};
    // False means that nothing was merged; the arrays keep their size and order.
    EXPECT_FALSE(WeldVertices(unique.positions, unique.skin, unique.indices, unique.remap));
    EXPECT_EQ(3u, unique.positions.size());
    EXPECT_EQ((std::vector<uint16_t>{2, 1, 0}), std::vector<uint16_t>(unique.indices.begin(), unique.indices.end()));

    // NaN is not equal to itself, so two vertices with the same NaN coordinate stay apart.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    WeldCase nans;
    nans.positions = {Vector3f(nan, 0, 0), Vector3f(nan, 0, 0)};
    nans.indices = {0, 1};
    EXPECT_FALSE(WeldVertices(nans.positions, nans.skin, nans.indices, nans.remap));

    // Signed zeros compare equal as floats, and the position hash drops the sign bit of each
    // coordinate's contribution, so they meet in one bucket and merge.
    WeldCase zeros;
    zeros.positions = {Vector3f(0, 0, 0), Vector3f(-0.0f, -0.0f, 0)};
    EXPECT_TRUE(WeldVertices(zeros.positions, zeros.skin, zeros.indices, zeros.remap));
    EXPECT_EQ(1u, zeros.positions.size());
}

TEST(WeldVertices, SkinWeightsWithinToleranceMerge)
{
    const struct
    {
        float second;
        int32_t bone;
        size_t kept;
    } cases[] = {{0.5000005f, 3, 1}, {0.5001f, 3, 2}, {0.5f, 4, 2}};
    // A weight difference of 0.0000005 is within the tolerance and merges, while 0.0001 is not.
    // Bone indices have no tolerance: equal weights on bone 4 instead of 3 keep both vertices.
    for (const auto& c : cases)
    {
        WeldCase mesh;
        mesh.positions = {Vector3f(1, 2, 3), Vector3f(1, 2, 3)};
        mesh.skin = {Skin(0.5f, 3), Skin(c.second, c.bone)};
        mesh.indices = {1, 0};
        WeldVertices(mesh.positions, mesh.skin, mesh.indices, mesh.remap);
        EXPECT_EQ(c.kept, mesh.positions.size()) << c.second;
        EXPECT_EQ(c.kept, mesh.skin.size());
    }
    WeldCase mismatched;
    mismatched.positions = {Vector3f(1, 2, 3), Vector3f(1, 2, 3)};
    // One skin entry for two positions cannot be matched up, so the call is refused with one
    // message.
    mismatched.skin = {Skin(0.5f, 3)};
    LogCapture capture;
    EXPECT_FALSE(WeldVertices(mismatched.positions, mismatched.skin, mismatched.indices, mismatched.remap));
    EXPECT_EQ(1u, capture.Count());
}
}  // namespace
