// The registry as the player's class list leaves it: registration order, numbering, lookups,
// derivation and placeholders over the player's classes, the entries of the list, and the stored
// class ids' agreement with it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/TypeTreeDump.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Serialize/SerializationConstants.h"

namespace
{
// The registry as start-up leaves it: Object, the player classes, numbered.
class PlayerTypeRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the registry must exist before classes go into it, and numbering
        // comes last because indices and descendant counts are worked out from the registered
        // tree.
        TypeRegistryStartup();
        RegisterPlayerClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
    }
    // Drops the registry after each test, so fake classes and placeholders made by one test do not
    // reach the next.
    void TearDown() override { TypeRegistryCleanup(); }

    // Reports a missing name but still returns null, since a fatal assertion cannot be used in a
    // function that returns a value. Callers that must not go on with null assert on the result
    // themselves.
    static const ClassType* Named(const char* name)
    {
        const ClassType* type = FindTypeByName(name);
        EXPECT_NE(type, nullptr) << name;
        return type;
    }
};

// Object and the engine classes below it, then the pseudo types after that tree.
constexpr int32_t kObjectTreeSize = kPlayerClassCount + 1;
constexpr int32_t kAllTypes = kObjectTreeSize + kPseudoTypeCount;

// Slow reference answer for IsDerivedFrom, needing nothing but the base pointers. A class counts
// as derived from itself: for RectTransform and Transform the walk takes one step, and for
// Transform and Transform none.
bool DerivesByWalkingBases(const ClassType* type, const ClassType* base)
{
    for (const ClassType* t = type; t != nullptr; t = t->base)
        if (t == base)
            return true;
    return false;
}

TEST_F(PlayerTypeRegistry, EveryClassAndPseudoTypeRegistersInListOrder)
{
    // The explicit array size guards this table: a surplus id does not compile, and a missing one
    // leaves zeros at the end, which match no listed class because 0 is Object's id. A new player
    // class must be added here at its place in the list.
    static const ClassID kOrder[kPlayerClassCount] = {
        8,   2,   18,  20,  1,   104, 3,   9,   47,  6,   33,  25,  119, 96,  120, 92,  108, 43,  130,
        114, 215, 48,  72,  21,  213, 212, 49,  27,  28,  117, 84,  86,  4,   224, 198, 182, 54,  57,  145, 56,  65,
        135, 50,  53,  61,  83,  271, 82,  180, 221, 93,  111, 95,  132, 133, 102, 128, 223, 225, 222,
        88,  23,  81,  137, 74,  207, 150, 89,  187, 184, 185, 186, 1480428607, 5, 11, 13, 19, 30, 55, 78, 94, 98, 115,
        116, 129, 141, 147, 149, 155, 292, 300, 301, 303, 305, 310, 90, 91, 109, 157, 199, 142, 121, 124, 258, 259};
    // The ids cover 100000 to 100011 but are not in ascending order, so a registry that sorted by
    // id instead of keeping list order would fail here.
    static const ClassID kPseudo[kPseudoTypeCount] = {100000, 100001, 100002, 100011, 100010, 100005,
                                                      100009, 100008, 100004, 100007, 100003, 100006};
    for (int32_t i = 0; i < kPlayerClassCount; ++i)
    {
        const PlayerClassEntry& entry = GetPlayerClassEntries()[i];
        EXPECT_EQ(entry.classID, kOrder[i]) << i;
        const ClassType* type = FindTypeByClassID(entry.classID);
        ASSERT_NE(type, nullptr) << entry.className;
        // The lookup through the registry and the lookup through the player's list must lead to
        // the same record, not to two equal copies.
        EXPECT_EQ(type, GetPlayerClassType(entry.classID));
        EXPECT_STREQ(type->className, entry.className);
        // A base id of 0 means Object, which is registered apart from the player's list.
        EXPECT_EQ(type->base, entry.baseClassID == 0 ? GetObjectClassType() : FindTypeByClassID(entry.baseClassID));
        EXPECT_EQ(FindTypeByName(entry.className), type);
    }
    for (int32_t i = 0; i < kPseudoTypeCount; ++i)
    {
        EXPECT_EQ(GetPseudoTypeEntries()[i].classID, kPseudo[i]);
        const ClassType* type = FindTypeByClassID(kPseudo[i]);
        ASSERT_NE(type, nullptr);
        // Pseudo types stand alone: they have no base and no factory, and a descendant count of 1
        // because the count includes the type itself.
        EXPECT_EQ(type->base, nullptr);
        EXPECT_EQ(type->factory, nullptr);
        EXPECT_EQ(type->size, 0);
        EXPECT_FALSE(type->isAbstract);
        EXPECT_STREQ(type->classNamespace, "");
        EXPECT_EQ(type->descendantCount, 1);
    }
    // The loops above only prove that the expected types are there. The total also rules out extra
    // ones.
    EXPECT_EQ(GetRegisteredClassCount(*GetTypeRegistry()), kAllTypes);
    EXPECT_STREQ(Named("int")->className, "int");

    // Details of the class table.
    const struct
    {
        const char* name;
        ClassID id;
        const char* nameSpace;
        const char* base;
        bool isAbstract;
        bool isSealed;
    } cases[] = {
        {"Object", 0, "", nullptr, true, false},
        {"GameObject", 1, "", "EditorExtension", false, false},
        {"Component", 2, "Vexra", "EditorExtension", false, false},
        {"Joint", 57, "Vexra", "Component", true, false},
        {"SpringJoint", 145, "Vexra", "Joint", false, true},
        {"TextMesh", 102, "TextRenderingPrivate", "Component", false, false},
        {"GUIText", 132, "TextRenderingPrivate", "GUIElement", false, false},
        {"Font", 128, "TextRendering", "NamedObject", false, false},
        {"RectTransform", 224, "UI", "Transform", false, true},
        {"CanvasRenderer", 222, "UI", "Component", false, true},
        {"TagManager", 78, "", "GlobalGameManager", false, true},
        {"AudioClip", 83, "", "SampleClip", false, false},
        {"LowerResBlitTexture", 1480428607, "", "Texture", false, false},
    };
    for (const auto& c : cases)
    {
        const ClassType* type = Named(c.name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->classID, c.id) << c.name;
        EXPECT_STREQ(type->classNamespace, c.nameSpace) << c.name;
        // Bases are compared as record pointers, and the null base in the table belongs to Object,
        // the root.
        EXPECT_EQ(type->base, c.base ? Named(c.base) : nullptr) << c.name;
        EXPECT_EQ(type->isAbstract, c.isAbstract) << c.name;
        EXPECT_EQ(type->isSealed, c.isSealed) << c.name;
    }
}

TEST_F(PlayerTypeRegistry, EveryRequiredManagerIsAClassThePlayerProduces)
{
    // A required slot whose class the player cannot make would stop every start-up.
    const ClassType* global = Named("GlobalGameManager");
    const ClassType* level = Named("LevelGameManager");
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
    {
        const char* name = GetManagerSlotClassName(slot);
        const ClassType* type = FindTypeByName(name, kTypeNameExact);
        // A slot that is not required may name a class the player lacks. If the class does exist,
        // it must derive from the manager base for its half of the slots: global below
        // kGlobalManagerCount, level from there on.
        if (type != nullptr)
        {
            EXPECT_TRUE(type->IsDerivedFrom(slot < kGlobalManagerCount ? global : level)) << name;
        }
        if (GetManagerSlotNeed(slot) != ManagerSlotNeed::kRequired)
            continue;
        // Fatal on purpose, as the next two checks read through the pointer. Together they demand
        // that the class can really be instantiated: it has a factory and is not abstract.
        ASSERT_NE(type, nullptr) << name;
        EXPECT_NE(type->factory, nullptr) << name;
        EXPECT_FALSE(type->isAbstract) << name;
    }
}

TEST_F(PlayerTypeRegistry, The2DPhysicsSettingsAreMadeByTheirClassWhoseInitialisationRunsThe2DWorld)
{
    const PlayerClassEntry* entries = GetPlayerClassEntries();
    int32_t probe = 0;
    while (probe < kPlayerClassCount && entries[probe].classID != 19)
        ++probe;
    // The search ends at kPlayerClassCount when the id is absent, so this stops the test before it
    // indexes past the entries.
    ASSERT_LT(probe, kPlayerClassCount);
    const PlayerClassEntry& entry = entries[probe];
    EXPECT_NE(Named("Physics2DSettings")->factory, nullptr);
    // These are fatal so that the calls below cannot go through a null pointer or run some other
    // class's callbacks.
    ASSERT_EQ(entry.initializeClass, &Physics2DSettings::InitializeClass);
    ASSERT_EQ(entry.cleanupClass, &Physics2DSettings::CleanupClass);
    entry.initializeClass();
    EXPECT_NE(Physics2DWorld::GetWorld(), nullptr);
    // Pairs with the initialisation above, so that no 2D world is left for other tests.
    entry.cleanupClass();
    EXPECT_EQ(Physics2DWorld::GetWorld(), nullptr);
}

TEST_F(PlayerTypeRegistry, The2DBodyAndCollidersAreMadeByTheirClasses)
{
    struct Case
    {
        const char* name;
        bool concrete;
        size_t size;
    };
    for (const Case& c : {Case{"Rigidbody2D", true, sizeof(Rigidbody2D)}, Case{"Collider2D", false, sizeof(Collider2D)},
                          Case{"BoxCollider2D", true, sizeof(BoxCollider2D)}})
    {
        const ClassType* type = Named(c.name);
        ASSERT_NE(type, nullptr) << c.name;
        // Collider2D is the abstract case: it has no factory, yet its record still carries the
        // size of the C++ class.
        EXPECT_EQ(type->factory != nullptr, c.concrete) << c.name;
        EXPECT_EQ(static_cast<size_t>(type->size), c.size) << c.name;
    }
}

TEST_F(PlayerTypeRegistry, NumberingIsDepthFirstWithSiblingsInByteOrder)
{
    const struct
    {
        const char* name;
        int32_t index;
    } expected[] = {{"Object", 0},      {"EditorExtension", 1}, {"Component", 2},     {"Behaviour", 3},
                    {"Animation", 4},   {"Animator", 5},        {"AudioBehaviour", 6}, {"AudioListener", 7},
                    {"AudioSource", 8}, {"Camera", 9}};
    // A class gets its index before its children, and siblings sort by name bytes. "Animation"
    // precedes "Animator" because 'i' is less than 'o' at the seventh character. AudioBehaviour
    // takes 6, its children AudioListener and AudioSource take 7 and 8, and only then does its
    // sibling Camera get 9.
    for (const auto& e : expected)
        EXPECT_EQ(Named(e.name)->runtimeTypeIndex, e.index) << e.name;
    // The count includes Object itself, which is why it equals the player classes plus one.
    EXPECT_EQ(Named("Object")->descendantCount, kObjectTreeSize);
    EXPECT_EQ(gRuntimeTypeTable.count, uint32_t(kAllTypes));

    // The children of Component, in index order.
    std::vector<std::string> children;
    const ClassType* component = Named("Component");
    // Only direct children pass the filter, and since the table is scanned by index they come out
    // in sibling order. A name that is a prefix of another sorts first, as Rigidbody does before
    // Rigidbody2D.
    for (uint32_t i = 0; i < gRuntimeTypeTable.count; ++i)
        if (gRuntimeTypeTable.types[i]->base == component)
            children.push_back(gRuntimeTypeTable.types[i]->className);
    const std::vector<std::string> expectedChildren = {
        "Behaviour", "CanvasRenderer", "Collider",  "Joint",       "MeshFilter", "ParticleEmitter",
        "ParticleSystem", "Renderer", "Rigidbody", "Rigidbody2D", "TextMesh",   "Transform"};
    EXPECT_EQ(children, expectedChildren);

    // The table is the inverse of the numbering, the pseudo types follow the Object tree, and the
    // one-comparison test agrees with walking the base chain for every pair of classes.
    for (uint32_t i = 0; i < gRuntimeTypeTable.count; ++i)
    {
        const ClassType* type = gRuntimeTypeTable.types[i];
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->runtimeTypeIndex, int32_t(i));
        EXPECT_EQ(GetClassTypeFromRuntimeTypeIndex(i), type);
        // The id range and the table position must agree on what a pseudo type is. The upper bound
        // is needed because LowerResBlitTexture has the id 1480428607, far above the range, and
        // still belongs to the Object tree.
        EXPECT_EQ(type->classID >= kFirstPseudoTypeClassID && type->classID < kFirstPseudoTypeClassID + 12, i >= uint32_t(kObjectTreeSize))
            << type->className;
        // Covers ordered pairs, so a class against itself and both directions of a relation are
        // tested, as are pairs that mix the Object tree with pseudo types.
        for (uint32_t j = 0; j < gRuntimeTypeTable.count; ++j)
        {
            const ClassType* base = gRuntimeTypeTable.types[j];
            EXPECT_EQ(IsDerivedFrom(type, base), DerivesByWalkingBases(type, base))
                << type->className << " / " << base->className;
        }
    }
    // One past the last valid index has to give null instead of reading beyond the table.
    EXPECT_EQ(GetClassTypeFromRuntimeTypeIndex(kAllTypes), nullptr);

    // Numbering again gives the same result.
    const core::string before = DumpTypeTree();
    // Numbering must start from scratch each time. If descendant counts were added to the old
    // ones, the second dump would differ, because it prints index, id and count for the types.
    InitializeTypes(*GetTypeRegistry());
    EXPECT_EQ(DumpTypeTree(), before);
}

TEST_F(PlayerTypeRegistry, DumpShowsObjectFirstWithItsDescendants)
{
    const core::string dump = DumpTypeTree();
    const std::string text(dump.c_str());
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test that does not scan the rest of the dump.
    EXPECT_EQ(text.rfind(("0 Object (0) descendants " + std::to_string(kObjectTreeSize) + "\n"
                         "1   EditorExtension (18) descendants "),
                         0),
              0u)
        << text;
    // A line holds the index, one space, two more spaces per level, then the name. Component is at
    // level 2 and so has five spaces after its index.
    EXPECT_NE(text.find("\n2     Component (2) descendants "), std::string::npos);
    EXPECT_NE(text.find("      Behaviour (8) descendants "), std::string::npos);
    // Pseudo types are roots of their own after the Object tree.
    const int32_t intIndex = Named("int")->runtimeTypeIndex;
    EXPECT_GE(intIndex, kObjectTreeSize);
    // A pseudo type is at level 0, so a single space separates its index from its name.
    EXPECT_NE(text.find("\n" + std::to_string(intIndex) + " int (100000) descendants 1\n"), std::string::npos) << text;
}

TEST_F(PlayerTypeRegistry, DerivationIsOneComparison)
{
    const struct
    {
        const char* type;
        const char* base;
        bool derived;
    } cases[] = {
        {"RectTransform", "Transform", true}, {"Transform", "Transform", true},
        {"Transform", "RectTransform", false}, {"Camera", "Component", true},
        {"Camera", "Object", true},            {"GameObject", "Component", false},
        {"Cubemap", "Texture", true},          {"Texture", "Cubemap", false},
        {"int", "Object", false},              {"Object", "int", false},
        {"AudioClip", "SampleClip", true},     {"TimeManager", "GameManager", true},
    };
    // Beside true derivations the table holds the reversed pairs, a class against itself,
    // siblings' branches and pairs across the two kinds of types, where an index range that is off
    // by one or too wide would show.
    for (const auto& c : cases)
        EXPECT_EQ(IsDerivedFrom(Named(c.type), Named(c.base)), c.derived) << c.type << " / " << c.base;

    // A placeholder is derived from nothing and nothing is derived from it.
    const ClassType* placeholder = FindOrCreateTypeByClassID(12345);
    EXPECT_FALSE(IsDerivedFrom(Named("Object"), placeholder));
    // Differs from a registered type, which does count as derived from itself.
    EXPECT_FALSE(IsDerivedFrom(placeholder, placeholder));
    EXPECT_FALSE(IsDerivedFrom(placeholder, Named("Object")));
}

TEST_F(PlayerTypeRegistry, FindAllDerivedClassesListsTheSubtreeInIndexOrder)
{
    const ClassType* behaviour = Named("Behaviour");
    dynamic_array<const ClassType*> all;
    FindAllDerivedClasses(behaviour, all, false);
    // The subtree includes its own root, so its size equals the descendant count and the first
    // element is Behaviour itself.
    ASSERT_EQ(int32_t(all.size()), behaviour->descendantCount);
    EXPECT_EQ(all[0], behaviour);

    dynamic_array<const ClassType*> concrete;
    concrete.push_back(Named("GameObject"));  // appended after what is there
    FindAllDerivedClasses(behaviour, concrete, true);
    // Four abstract classes drop out, the ones named in the loop further down, and the GameObject
    // pushed beforehand adds one. A subtree of 20 would give 17 elements.
    ASSERT_EQ(concrete.size(), all.size() - 4 + 1);
    EXPECT_EQ(concrete[0], Named("GameObject"));
    for (size_t i = 1; i < concrete.size(); ++i)
    {
        EXPECT_FALSE(concrete[i]->isAbstract) << concrete[i]->className;
        EXPECT_TRUE(IsDerivedFrom(concrete[i], behaviour));
        // Element 0 is the GameObject from before the call. It is numbered after the whole
        // Component subtree, so comparing it with the first appended class would break the
        // ascending order.
        if (i > 1)
        {
            EXPECT_LT(concrete[i - 1]->runtimeTypeIndex, concrete[i]->runtimeTypeIndex);
        }
    }
    for (const char* omitted : {"Behaviour", "Collider2D", "GUIElement", "AudioBehaviour"})
        for (size_t i = 1; i < concrete.size(); ++i)
            EXPECT_STRNE(concrete[i]->className, omitted);

    dynamic_array<const ClassType*> none;
    // A placeholder has no subtree and null has no class, so both calls append nothing.
    FindAllDerivedClasses(FindOrCreateTypeByClassID(777), none, false);
    FindAllDerivedClasses(nullptr, none, false);
    EXPECT_TRUE(none.empty());
}

TEST_F(PlayerTypeRegistry, FindTypeByNameExactAndIgnoringCase)
{
    // The expected record is fetched by id, so the name lookup is checked against an independent
    // path.
    const ClassType* gameObject = FindTypeByClassID(1);
    const struct
    {
        const char* name;
        int32_t mode;
        const ClassType* expected;
    } cases[] = {
        {"GameObject", kTypeNameExact, gameObject},      {"gameobject", kTypeNameExact, nullptr},
        {"gameobject", kTypeNameIgnoreCase, gameObject}, {"GAMEOBJECT", kTypeNameIgnoreCase, gameObject},
        {"gameobject", 7, nullptr},                      {"GameObjec", kTypeNameIgnoreCase, nullptr},
        {"NoSuchClass", kTypeNameExact, nullptr},        {"NoSuchClass", kTypeNameIgnoreCase, nullptr},
        {"", kTypeNameExact, nullptr},                   {nullptr, kTypeNameIgnoreCase, nullptr},
    };
    // Mode 7 is neither of the two modes and finds nothing, even for text that would match when
    // case is ignored. A shortened name, an empty one and a null pointer also give null.
    for (const auto& c : cases)
        EXPECT_EQ(FindTypeByName(c.name, c.mode), c.expected) << (c.name ? c.name : "(null)") << " mode " << c.mode;
    // Names are looked up by text, not by pointer.
    const std::string copy("Transform");
    EXPECT_EQ(FindTypeByName(copy.c_str()), FindTypeByClassID(4));
}

TEST_F(PlayerTypeRegistry, UnknownIdsGetOneSharedPlaceholder)
{
    EXPECT_EQ(FindTypeByClassID(12345), nullptr);
    const ClassType* first = FindOrCreateTypeByClassID(12345);
    const ClassType* second = FindOrCreateTypeByClassID(12345);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first->className, "[UNREGISTERED]");
    EXPECT_EQ(first->classID, 12345);
    EXPECT_EQ(first->factory, nullptr);
    // This is the lowest 32-bit value. Real indices start at 0, so a placeholder cannot be
    // mistaken for a numbered class.
    EXPECT_EQ(first->runtimeTypeIndex, int32_t(0x80000000u));
    // Creating a placeholder does not register the class: the plain lookup still answers null, so
    // callers can go on using it to test whether an id is known.
    EXPECT_EQ(FindTypeByClassID(12345), nullptr);
    EXPECT_NE(FindOrCreateTypeByClassID(12346), first);
    // The reserved keys are no class.
    EXPECT_EQ(FindOrCreateTypeByClassID(-1), nullptr);
    // For these keys even the creating lookup returns null, so its result cannot be used unchecked
    // when the id comes from data.
    EXPECT_EQ(FindOrCreateTypeByClassID(INT32_MIN), nullptr);
    EXPECT_EQ(FindTypeByClassID(-1), nullptr);
}

TEST_F(PlayerTypeRegistry, PlaceholdersFromSeveralThreadsAreShared)
{
    constexpr int kThreads = 4;
    constexpr int kIds = 200;
    // All rows are sized before the threads start, and each thread writes only its own row, so the
    // test needs no lock and any race lies in the registry alone.
    std::vector<std::vector<const ClassType*>> seen(kThreads, std::vector<const ClassType*>(kIds));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kIds; ++i)
            {
                // 7 and 200 share no factor, so each thread visits all 200 ids once. The offset
                // shifts the starting points: thread 0 begins at 50000, thread 1 at 50013, thread
                // 2 at 50026. Each id is thus asked for by the threads at different moments, and
                // whichever comes first has to create it.
                const int id = 50000 + ((i * 7 + t * 13) % kIds);
                seen[t][id - 50000] = FindOrCreateTypeByClassID(id);
            }
        });
    // Joining comes before any read of the results and makes the threads' writes visible here.
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kIds; ++i)
    {
        ASSERT_NE(seen[0][i], nullptr);
        EXPECT_EQ(seen[0][i]->classID, 50000 + i);
        // Equal pointers across the rows prove that one record was made per id, whichever thread
        // got there first.
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t][i], seen[0][i]);
    }
}

TEST_F(PlayerTypeRegistry, ConflictingClassIDIsReportedAndTheLaterWins)
{
    // Static because the registry refers to the record itself, as the lookup below shows, and it
    // stays registered until TearDown, after the test's locals are gone.
    static constinit ClassType fakeRecord;
    ClassRegistration registration;
    registration.base = Named("Component");
    registration.className = "FakeTransform";
    registration.classID = 4;
    registration.size = 8;
    registration.destination = &fakeRecord;
    {
        LogCapture capture;
        RegisterClass(*GetTypeRegistry(), registration);
        const auto messages = capture.Messages();
        // Fatal, since the checks below index the first message.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message,
                  "ClassID 4 (FakeTransform) conflicts with that of another class (Transform). Please resolve the "
                  "conflict.");
        EXPECT_EQ(messages[0].mode, 0x8011u);
        EXPECT_EQ(messages[0].instanceID, 0);
    }
    // The id now leads to the later record, while the name lookups below still tell the two
    // classes apart.
    EXPECT_EQ(FindTypeByClassID(4), &fakeRecord);
    // Both records keep their content; the name map still finds both.
    EXPECT_STREQ(GetPlayerClassType(4)->className, "Transform");
    EXPECT_EQ(GetPlayerClassType(4)->classID, 4);
    EXPECT_EQ(FindTypeByName("Transform"), GetPlayerClassType(4));
    EXPECT_EQ(FindTypeByName("FakeTransform"), &fakeRecord);

    // Numbering still covers every class reachable from the registry, the table has no holes,
    // and RectTransform stays below the replaced Transform record.
    InitializeTypes(*GetTypeRegistry());
    // One more than usual: the replaced Transform is still numbered, and the fake class comes on
    // top of it.
    EXPECT_EQ(gRuntimeTypeTable.count, uint32_t(kAllTypes) + 1);
    for (uint32_t i = 0; i < gRuntimeTypeTable.count; ++i)
        EXPECT_NE(gRuntimeTypeTable.types[i], nullptr) << i;
    // RectTransform was linked to the old record when it was registered, so derivation follows
    // that record and not the one that now owns id 4.
    EXPECT_TRUE(IsDerivedFrom(Named("RectTransform"), GetPlayerClassType(4)));
    EXPECT_TRUE(IsDerivedFrom(&fakeRecord, Named("Component")));
}

TEST_F(PlayerTypeRegistry, ReservedIdsAreRefused)
{
    static constinit ClassType record;
    ClassRegistration registration;
    registration.className = "Reserved";
    registration.classID = -1;
    registration.destination = &record;
    LogCapture capture;
    RegisterClass(*GetTypeRegistry(), registration);
    // Refusal is reported exactly once, and the checks below show that neither the name map nor
    // the class count has changed.
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(FindTypeByName("Reserved"), nullptr);
    EXPECT_EQ(GetRegisteredClassCount(*GetTypeRegistry()), kAllTypes);
}

// Only its address matters: the tests compare it with a registration's destination and do not
// register it.
constinit ClassType gOwnTransformRecord;
void OwnInit() {}
void ListInit() {}
// Stands in the makeRegistration slot of a list entry. Id, abstract flag and namespace come in as
// arguments, while base, size and record are the class's own. The initialise callback is left
// unset so that the list's can fill it.
ClassRegistration MakeOwnTransform(ClassID classID, bool isAbstract, const char* classNamespace)
{
    ClassRegistration r;
    r.base = GetPlayerClassType(2);  // Component, as the list says
    r.className = "Transform";
    r.classNamespace = classNamespace;
    r.classID = classID;
    r.size = 128;
    r.isAbstract = isAbstract;
    r.destination = &gOwnTransformRecord;
    return r;
}
ClassRegistration MakeOwnTransformWithWrongBase(ClassID classID, bool isAbstract, const char* classNamespace)
{
    ClassRegistration r = MakeOwnTransform(classID, isAbstract, classNamespace);
    // Object instead of the Component that the entry states by base id 2, which provokes the
    // report. Setting an own callback as well shows that the list does not overwrite it.
    r.base = GetObjectClassType();
    r.initializeClass = OwnInit;
    return r;
}

// Needs no registry and therefore no fixture: registrations are built from the list's entries and
// records alone and are only inspected.
TEST(PlayerClassList, EntriesFromTheListOrFromTheClass)
{
    // From the list: the list's record, base record and flags.
    const PlayerClassEntry* entries = GetPlayerClassEntries();
    int32_t probe = 0;
    while (probe < kPlayerClassCount && entries[probe].classID != 88)
        ++probe;
    ASSERT_LT(probe, kPlayerClassCount);
    const PlayerClassEntry& listed = entries[probe];
    ASSERT_STREQ(listed.className, "ParticleEmitter");
    const ClassRegistration fromList = MakePlayerClassRegistration(listed);
    EXPECT_EQ(fromList.destination, GetPlayerClassType(88));
    // The entry gives the base as an id, and the registration carries the record for it: 2 becomes
    // Component.
    EXPECT_EQ(fromList.base, GetPlayerClassType(2));
    EXPECT_STREQ(fromList.classNamespace, "");
    EXPECT_FALSE(fromList.isSealed);
    EXPECT_TRUE(fromList.isAbstract);
    // Goes with the abstract flag above: there is nothing to create instances with.
    EXPECT_EQ(fromList.factory, nullptr);

    // From the class: its own record, size and base; the list adds the sealed flag and callbacks.
    PlayerClassEntry own{224, "Transform", "", 2, kClassFlagSealed};
    own.initializeClass = ListInit;
    own.makeRegistration = MakeOwnTransform;
    {
        LogCapture capture;
        const ClassRegistration r = MakePlayerClassRegistration(own);
        // Silence is part of the result: the entry's base id 2 and the base set by the class both
        // mean Component, so there is nothing to report.
        EXPECT_EQ(capture.Count(), 0u);
        EXPECT_EQ(r.destination, &gOwnTransformRecord);
        EXPECT_EQ(r.size, 128);
        EXPECT_TRUE(r.isSealed);
        // The class left this callback empty, so the one from the list entry is used.
        EXPECT_EQ(r.initializeClass, &ListInit);
    }
    // A class whose base disagrees with the list is reported; its own callbacks are kept.
    own.makeRegistration = MakeOwnTransformWithWrongBase;
    {
        LogCapture capture;
        const ClassRegistration r = MakePlayerClassRegistration(own);
        EXPECT_TRUE(capture.Contains("The base class of Transform is Component in the class list but Object in its "
                                     "registration."));
        EXPECT_EQ(r.initializeClass, &OwnInit);
    }
    // An entry outside the list has no record of the list and is refused at registration.
    PlayerClassEntry stray{4242, "Stray", "", 0, kClassFlagNone};
    EXPECT_EQ(MakePlayerClassRegistration(stray).destination, nullptr);
    EXPECT_EQ(GetPlayerClassType(4242), nullptr);
}

TEST(SerializationConstants, ClassIDTableMatchesThePlayerClassList)
{
    const PlayerClassEntry* entries = GetPlayerClassEntries();
    // The check runs one way only. Each frozen id must exist in the player's list under the same
    // name, but the list may hold classes the frozen table lacks.
    for (const FrozenClassID& frozen : kFrozenClassIDTable)
    {
        bool found = false;
        for (int i = 0; i < kPlayerClassCount; ++i)
            if (entries[i].classID == frozen.classID)
            {
                EXPECT_STREQ(entries[i].className, frozen.name);
                found = true;
            }
        // Reports an id that no entry carries. Renumbering a class in the list without changing
        // the frozen table ends here or in the name comparison above.
        EXPECT_TRUE(found) << frozen.name;
    }
}
}  // namespace
