/*
 * Tests the object model with four small classes and a fake persistent manager: instance ids and
 * their map, the packed flags word, creation modes, deletion, event lists, managed wrappers and
 * the immediate-destroy flags. The fixture makes sure the classes are registered before a test,
 * zeroes the static counters and tears the registry down only if it started it. The fakes and
 * callbacks record how they were called, and the assertions read those records. The id counter,
 * the id map and the handle operations outlive a single test, so tests delete the objects they
 * make and put back what they change.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Tests/ObjectTestFixtures.h"
#include "Runtime/Objects/TypeRegistry.h"

// ---------------------------------------------------------------------------------------------
// The test classes and the fake persistent manager (shared with the persistent-pointer tests)

VEXRA_IMPLEMENT_OBJECT_CLASS(TestBaseObject)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(TestBaseObject)
VEXRA_IMPLEMENT_OBJECT_CLASS(TestDerivedObject)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(TestDerivedObject)
VEXRA_IMPLEMENT_OBJECT_CLASS(TestOtherObject)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(TestOtherObject)
VEXRA_IMPLEMENT_OBJECT_CLASS(TestAbstractObject)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(TestAbstractObject)

std::atomic<int32_t> TestBaseObject::s_CleanupInstanceID{0};
// Also counts derived test objects, since their destruction runs the base destructor.
std::atomic<int32_t> TestBaseObject::s_DestructorCount{0};

TestBaseObject::~TestBaseObject()
{
    s_DestructorCount.fetch_add(1);
}

// Stores the id as seen at this moment; a match with the object's former id proves that the hook
// ran while the id was still set.
void TestBaseObject::MainThreadCleanup()
{
    s_CleanupInstanceID.store(GetInstanceID());
}

// Safe to call repeatedly: each step first looks at what is already registered. The result says
// whether the registry was started here and has to be handed to ReleaseObjectTestClasses.
bool EnsureObjectTestClasses()
{
    const bool created = GetTypeRegistry() == nullptr;
    if (created)
        TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    if (FindTypeByClassID(0) == nullptr)
    {
        // Object is the root of the test classes, so it is registered before them, into the record
        // that GetObjectClassType returns.
        ClassRegistration object;
        object.className = "Object";
        object.classID = 0;
        object.size = 0;
        object.isAbstract = true;
        object.destination = GetObjectClassType();
        RegisterClass(registry, object);
    }
    // Work is needed if the id is not bound to the test class, if the run-time type table is
    // empty, or if Object has no descendants yet. The last two can hold although the classes are
    // registered, so the inner check keeps them from being registered twice.
    if (FindTypeByClassID(90001) != TestBaseObject::GetClassTypeStatic() ||
        gRuntimeTypeTable.count == 0 || GetObjectClassType()->descendantCount == 0)
    {
        if (FindTypeByClassID(90001) == nullptr)
        {
            // The base class goes in before the class derived from it. The fourth class is
            // registered as abstract, which the test of refused creations relies on.
            RegisterClass(registry, TestBaseObject::MakeRegistration(90001));
            RegisterClass(registry, TestDerivedObject::MakeRegistration(90002));
            RegisterClass(registry, TestOtherObject::MakeRegistration(90003));
            RegisterClass(registry, TestAbstractObject::MakeRegistration(90004, true));
        }
        // Runs after the registrations because the type table and descendant counts must cover the
        // new classes.
        InitializeTypes(registry);
    }
    Object::InitializeObjectModel();
    return created;
}

// A registry that existed before the tests is left alone, since other code still uses it.
void ReleaseObjectTestClasses(bool createdRegistry)
{
    if (createdRegistry)
        TypeRegistryCleanup();
}

// Acts as a file holding every id from fileFirstID to fileLastID, both included. The count goes up
// even for an id outside that range, so it tells how often a read was tried. A produced object is
// marked persistent, as one that came from a file.
Object* FakePersistentManager::ReadObject(int32_t instanceID)
{
    readCount.fetch_add(1);
    if (instanceID < fileFirstID || instanceID > fileLastID)
        return nullptr;
    Object* object = Object::Produce(TestBaseObject::GetClassTypeStatic(), instanceID, MemLabel::BaseObject,
                                     kCreateObjectDefault);
    if (object != nullptr)
        object->SetIsPersistent(true);
    return object;
}

// Returns an object that is already loaded and reads only on a miss, so threadedReadCount counts
// all calls while readCount grows only for the misses.
Object* FakePersistentManager::ReadObjectThreaded(int32_t instanceID)
{
    threadedReadCount.fetch_add(1);
    {
        // The lock covers just the lookup. It is released before ReadObject, which produces the
        // object in the default mode and not in the no-lock mode.
        ObjectCreationAutoLock lock;
        if (Object* object = Object::IDToPointer(instanceID))
            return object;
    }
    return ReadObject(instanceID);
}

// Only the one object set by a test can be found here, and only under its own id.
Object* FakePersistentManager::GetObjectBeingLoaded(int32_t instanceID)
{
    return beingLoaded != nullptr && beingLoaded->GetInstanceID() == instanceID ? beingLoaded : nullptr;
}

// Keeps the last id and mode for the assertions. The call is counted even when no object is loaded
// under the id, and a loaded object loses its persistent bit.
void FakePersistentManager::MakeObjectUnpersistent(int32_t instanceID, UnpersistMode mode)
{
    lastUnpersistID = instanceID;
    lastUnpersistMode = mode;
    ++unpersistCount;
    if (Object* object = Object::IDToPointer(instanceID))
        object->SetIsPersistent(false);
}

bool FakePersistentManager::IsInstanceIDInAnyFile(int32_t instanceID)
{
    return instanceID >= fileFirstID && instanceID <= fileLastID;
}

void FakePersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t instanceID,
                                                                   SerializedObjectIdentifier& identifier)
{
    // The "file" keeps ids as path ids 1:1 in external file 1; run-time objects are not in a file.
    identifier.fileID = instanceID > 0 ? 1 : 0;
    // Id 1500 becomes path id 15000 in file 1. Widening before the multiplication keeps large ids
    // from overflowing, and the factor makes a mix-up of path id and instance id show.
    identifier.pathID = instanceID > 0 ? int64_t(instanceID) * 10 : 0;
}

void FakePersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier,
                                                                   int32_t& instanceID)
{
    // The reverse mapping: 15000 in file 1 gives 1500 again, and any other file gives the null id.
    instanceID = identifier.fileID == 1 ? static_cast<int32_t>(identifier.pathID / 10) : 0;
}

// ---------------------------------------------------------------------------------------------

namespace
{
class BaseObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_CreatedRegistry = EnsureObjectTestClasses();
        // The counters are static and would otherwise carry over from the previous test, so the
        // expected counts would depend on test order.
        TestBaseObject::s_CleanupInstanceID = 0;
        TestBaseObject::s_DestructorCount = 0;
    }
    void TearDown() override { ReleaseObjectTestClasses(m_CreatedRegistry); }
    bool m_CreatedRegistry = false;

    // Creates an object with a generated id in the default mode; the calling test has to delete
    // it.
    template <class T>
    static T* Make()
    {
        return Object::Produce<T>(MemLabel::BaseObject, kCreateObjectDefault);
    }
};

// Restores the id counter after a test that moved it, far below every id handed out before.
class InstanceIDCounterGuard
{
public:
    // Draws one id before the test moves the counter. From -20 the counter would later resume at
    // -1048596. The step is even, so later ids stay even, and the 64-bit type keeps the
    // subtraction from overflowing.
    InstanceIDCounterGuard() : m_Resume(int64_t(Object::GenerateInstanceID()) - 0x100000) {}
    ~InstanceIDCounterGuard() { Object::SetInstanceIDCounterForTesting(m_Resume); }

private:
    int64_t m_Resume;
};

// Pins the object layout that is read from outside C++: where the id sits and what the flags word
// holds right after construction.
TEST_F(BaseObjectTest, LayoutInstanceIDAtByte8AndInitialFlagsWord)
{
    // A constructed object (not through Produce): id 0, label in bits 0-10, class bits all ones.
    void* memory = AllocateObjectMemory(sizeof(TestBaseObject), alignof(TestBaseObject), MemLabel::Renderer);
    TestBaseObject* object = new (memory) TestBaseObject(MemLabel::Renderer, kCreateObjectDefault);
    EXPECT_EQ(0, object->GetInstanceID());
    // The mask covers bits 21 to 31, the class index. Bits 13 to 20, which hold the hide flags and
    // the persistent bit, start as zero.
    EXPECT_EQ(0xFFE00000u | uint32_t(MemLabel::Renderer), object->GetFlagsWord());
    EXPECT_EQ(ObjectFlags::kUnregisteredClassIndex, object->GetRuntimeTypeIndex());
    EXPECT_EQ(nullptr, object->GetTypeFromFlags());
    EXPECT_EQ(MemLabel::Renderer, object->GetMemoryLabel());
    EXPECT_EQ(kScriptingHandleNone, object->GetScriptingHandle().kind);
    EXPECT_EQ(-1, object->GetScriptingHandle().handle);

    // The id read straight from the object's bytes, as scripts do.
    Object::AssignNewInstanceID(object);
    int32_t raw = 0;
    // Copying the bytes avoids reading the object through a pointer of an unrelated type.
    std::memcpy(&raw, reinterpret_cast<const char*>(object) + Object::GetOffsetOfInstanceID(), sizeof(raw));
    EXPECT_EQ(object->GetInstanceID(), raw);
    EXPECT_EQ(8u, Object::GetOffsetOfInstanceID());
    EXPECT_STREQ("TestBaseObject", object->GetClassName());
    Object::Delete(object);
}

// The flags word is shared by label, hide flags, persistent bit and class index, so each check
// compares the whole word with its state before the change.
TEST_F(BaseObjectTest, FlagsSettersTouchOnlyTheirBits)
{
    TestBaseObject* object = Make<TestBaseObject>();
    const uint32_t before = object->GetFlagsWord();
    object->SetHideFlags(0xFFFFFFFFu);   // only 7 bits are kept
    EXPECT_EQ(0x7Fu, object->GetHideFlags());
    // Seven one bits moved up by 13 give 0x7F << 13 = 0x000FE000.
    EXPECT_EQ(before | 0x000FE000u, object->GetFlagsWord());
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    // The persistent flag is bit 20, directly above the hide flags.
    EXPECT_EQ(before | 0x000FE000u | 0x00100000u, object->GetFlagsWord());
    object->SetHideFlags(kHideAndDontSave);
    object->SetIsPersistent(false);
    EXPECT_EQ(uint32_t(kHideAndDontSave), object->GetHideFlags());
    // The smaller value must replace the seven ones set earlier; merging it in would leave old
    // bits behind.
    EXPECT_EQ(before | (uint32_t(kHideAndDontSave) << 13), object->GetFlagsWord());
    EXPECT_EQ(MemLabel::BaseObject, object->GetMemoryLabel());
    object->SetIsPersistent(false);
    Object::Delete(object);
}

TEST_F(BaseObjectTest, IdsComeFromOneCounterStartingAtMinus12)
{
    InstanceIDCounterGuard guard;
    // The counter holds the last value used and each id is two lower, so -10 leads to -12, -14,
    // -16 and -18 whichever class or caller asks.
    Object::SetInstanceIDCounterForTesting(-10);
    EXPECT_EQ(-12, Object::GenerateInstanceID());
    TestBaseObject* object = Make<TestBaseObject>();
    EXPECT_EQ(-14, object->GetInstanceID());
    EXPECT_EQ(-16, Object::GenerateInstanceID());   // run-time scenes draw from the same counter
    TestOtherObject* other = Make<TestOtherObject>();
    EXPECT_EQ(-18, other->GetInstanceID());
    Object::Delete(object);
    Object::Delete(other);
}

TEST_F(BaseObjectTest, CounterNeverHandsOutReservedOrPositiveIds)
{
    InstanceIDCounterGuard guard;
    struct Case
    {
        int64_t counter;
        int32_t expected;
    };
    // Generation takes 2 off the 64-bit counter and uses the low 32 bits. A result that is
    // positive, null, reserved or above -12 restarts the sequence at -12; for example, counter 2
    // would give 0.
    const Case cases[] = {
        {int64_t(INT32_MIN) + 2, INT32_MIN},        // the last negative id is fine
        {int64_t(INT32_MIN), -12},                  // would wrap to 0x7FFFFFFE (positive)
        {0, -12},                                   // would be -2, the map's deleted key
        {-(int64_t(1) << 32), -12},                 // low 32 bits -2
        {-(int64_t(1) << 32) + 2, -12},             // low 32 bits 0 (null id)
        {2, -12},                                   // 0
        {-8, -12},                                  // -10, below the first id
    };
    for (const Case& c : cases)
    {
        // Set anew for each row, so that no case depends on where the one before left the counter.
        Object::SetInstanceIDCounterForTesting(c.counter);
        EXPECT_EQ(c.expected, Object::GenerateInstanceID()) << "counter " << c.counter;
    }
    // After a restart the sequence continues normally.
    Object::SetInstanceIDCounterForTesting(0);
    // The second call shows that the restart was stored in the counter and not merely returned
    // once.
    EXPECT_EQ(-12, Object::GenerateInstanceID());
    EXPECT_EQ(-14, Object::GenerateInstanceID());
}

TEST_F(BaseObjectTest, ProduceRefusesReservedIdsAndAbstractOrUnknownClasses)
{
    LogCapture capture;
    EXPECT_EQ(nullptr, Object::Produce(nullptr, 0, MemLabel::BaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, Object::Produce(TestAbstractObject::GetClassTypeStatic(), 0, MemLabel::BaseObject,
                                       kCreateObjectDefault));
    // A null or abstract class is refused silently; only the reserved ids below produce messages.
    EXPECT_EQ(0u, capture.Count());
    // No destructor ran, so no object was built and then thrown away.
    EXPECT_EQ(0, TestBaseObject::s_DestructorCount.load());

    for (int32_t reserved : {-1, -2})
    {
        EXPECT_EQ(nullptr, Object::Produce(TestBaseObject::GetClassTypeStatic(), reserved, MemLabel::BaseObject,
                                           kCreateObjectDefault));
        EXPECT_EQ(nullptr, Object::IDToPointer(reserved));
    }
    // One message for each reserved id. This is an ASSERT because the next lines index into the
    // messages.
    ASSERT_EQ(2u, capture.Count());
    EXPECT_EQ("Cannot create an object of class TestBaseObject with the reserved instance id -1.",
              capture.Messages()[0].message);
    EXPECT_EQ(kLogModeError, capture.Messages()[0].mode);

    // An object produced for the loading thread with a file id is not entered until registered.
    TestBaseObject* loaded = static_cast<TestBaseObject*>(Object::Produce(
        TestBaseObject::GetClassTypeStatic(), 1234567, MemLabel::BaseObject, kCreateObjectFromNonMainThread));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(nullptr, Object::IDToPointer(1234567));
    capture.Clear();
    // The object never entered the id map, so it is freed without the step that would remove it.
    Object::FreeWithoutUnregister(loaded);

    // Constructed by hand because the id then stays 0, which is the case RegisterInstanceID has to
    // refuse.
    void* memory = AllocateObjectMemory(sizeof(TestBaseObject), alignof(TestBaseObject), MemLabel::BaseObject);
    TestBaseObject* bad = new (memory) TestBaseObject(MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_FALSE(Object::RegisterInstanceID(bad));   // id 0
    EXPECT_TRUE(capture.Contains("Cannot register an object with instance id 0."));
    Object::FreeWithoutUnregister(bad);

    // A label that does not fit the flags word's 11 bits is refused before anything is allocated.
    capture.Clear();
    // Eleven bits hold at most 2047, so 4096 would spill into the hide flags.
    EXPECT_EQ(nullptr, Object::Produce(TestBaseObject::GetClassTypeStatic(), 0, 4096, kCreateObjectDefault));
    EXPECT_TRUE(capture.Contains("Cannot create an object with memory label 4096."));
}

TEST_F(BaseObjectTest, ProduceWithGivenIdByModeAndLaterRegistration)
{
    // Mode 0 and 2 enter the object; the loading-thread mode does not until RegisterInstanceID.
    Object* a = Object::Produce(TestDerivedObject::GetClassTypeStatic(), 2001, MemLabel::BaseObject, kCreateObjectDefault);
    // The no-lock mode leaves locking to its caller, so the lock is held around the call.
    LockObjectCreation();
    Object* b = Object::Produce(TestDerivedObject::GetClassTypeStatic(), 2003, MemLabel::BaseObject,
                                kCreateObjectDefaultNoLock);
    UnlockObjectCreation();
    Object* c = Object::Produce(TestDerivedObject::GetClassTypeStatic(), 2005, MemLabel::BaseObject,
                                kCreateObjectFromNonMainThread);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a, Object::IDToPointer(2001));
    EXPECT_EQ(b, Object::IDToPointer(2003));
    EXPECT_EQ(nullptr, Object::IDToPointer(2005));
    EXPECT_EQ(2005, c->GetInstanceID());
    EXPECT_STREQ("TestDerivedObject", c->GetClassName());   // class index set even without map entry
    EXPECT_TRUE(Object::RegisterInstanceID(c));
    EXPECT_EQ(c, Object::IDToPointer(2005));
    // The type is recovered from the class index in the flags word. Is accepts the class itself
    // and its bases but not an unrelated class.
    EXPECT_EQ(TestDerivedObject::GetClassTypeStatic(), a->GetTypeFromFlags());
    EXPECT_TRUE(a->Is<TestBaseObject>());
    EXPECT_TRUE(a->Is<Object>());
    EXPECT_FALSE(a->Is<TestOtherObject>());
    Object::Delete(a);
    Object::Delete(b);
    Object::Delete(c);
    EXPECT_EQ(nullptr, Object::IDToPointer(2001));
    // All three were freed the same way, including the one registered late.
    EXPECT_EQ(3, TestBaseObject::s_DestructorCount.load());
}

TEST_F(BaseObjectTest, DeletionUnregistersInOrderAndFreesWithTheObjectsLabel)
{
    // Deleting null has to be harmless.
    EXPECT_NO_FATAL_FAILURE(Object::Delete(nullptr));
    // Uses a label other than the usual BaseObject, so that freeing has to go by the label stored
    // in the object.
    TestBaseObject* object = Object::Produce<TestBaseObject>(MemLabel::Renderer);
    const int32_t id = object->GetInstanceID();
    // Generated ids are negative and go down in steps of two from -12, so they are even.
    EXPECT_LT(id, 0);
    EXPECT_EQ(0, id % 2);
    Object::Delete(object);
    EXPECT_EQ(id, TestBaseObject::s_CleanupInstanceID.load());   // MainThreadCleanup before id cleared
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(1, TestBaseObject::s_DestructorCount.load());

    // DestroySingleObject finds the object by id.
    TestBaseObject* second = Make<TestBaseObject>();
    const int32_t secondID = second->GetInstanceID();
    // Takes only the id, so the object must still be in the map for this to destroy it.
    Object::DestroySingleObject(secondID);
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    EXPECT_EQ(2, TestBaseObject::s_DestructorCount.load());
}

// Registering a second object under an id replaces the map entry. Deletion must therefore compare
// the entry with the object itself; removing by id alone would make the newer object unreachable.
TEST_F(BaseObjectTest, DeletingAnOlderObjectKeepsTheMapEntryOfANewerObjectWithTheSameId)
{
    Object* older = Object::Produce(TestBaseObject::GetClassTypeStatic(), 3001, MemLabel::BaseObject, kCreateObjectDefault);
    Object* newer = Object::Produce(TestBaseObject::GetClassTypeStatic(), 3001, MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_EQ(newer, Object::IDToPointer(3001));
    Object::Delete(older);
    EXPECT_EQ(newer, Object::IDToPointer(3001));
    Object::Delete(newer);
    EXPECT_EQ(nullptr, Object::IDToPointer(3001));
}

TEST_F(BaseObjectTest, PersistentManagerIsToldOnDeletion)
{
    // Declared before the scope, so it is destroyed after it and stays valid while it is
    // installed.
    FakePersistentManager manager;
    ScopedPersistentManager scope(manager);

    // A persistent object: mode 1 first; the loaded object's persistent bit is cleared by it.
    Object* persistent = Object::Produce(TestBaseObject::GetClassTypeStatic(), 1500, MemLabel::BaseObject,
                                         kCreateObjectDefault);
    // This bit is what makes Delete call the manager; the run-time object further down lacks it
    // and leaves the count at 1.
    persistent->SetIsPersistent(true);
    Object::Delete(persistent);
    EXPECT_EQ(1, manager.unpersistCount);
    EXPECT_EQ(1500, manager.lastUnpersistID);
    EXPECT_EQ(kDestroyFromFile, manager.lastUnpersistMode);

    // A run-time object: the manager is not involved.
    Object::Delete(Make<TestBaseObject>());
    EXPECT_EQ(1, manager.unpersistCount);

    // DestroySingleObject of an id that is not loaded only makes the manager forget it.
    Object::DestroySingleObject(1600);
    EXPECT_EQ(2, manager.unpersistCount);
    EXPECT_EQ(1600, manager.lastUnpersistID);
    EXPECT_EQ(kDontDestroyFromFile, manager.lastUnpersistMode);
    // The persistent and the run-time object; id 1600 had no object to destroy.
    EXPECT_EQ(2, TestBaseObject::s_DestructorCount.load());
    EXPECT_TRUE(Object::IsInstanceIDLoadedOrLoadable(1600));    // the manager's file knows it
    // Neither 1600 nor 5000 is loaded, so the answer depends only on the fake's file range, and
    // 5000 lies outside it.
    EXPECT_FALSE(Object::IsInstanceIDLoadedOrLoadable(5000));
}

TEST_F(BaseObjectTest, FindAllObjectsOfTypeIncludesDerivedAndSortsById)
{
    Object* loaded = Object::Produce(TestDerivedObject::GetClassTypeStatic(), 4002, MemLabel::BaseObject,
                                     kCreateObjectDefault);
    TestBaseObject* base = Make<TestBaseObject>();
    TestDerivedObject* derived = Make<TestDerivedObject>();
    TestOtherObject* other = Make<TestOtherObject>();

    dynamic_array<Object*> found;
    Object::FindAllObjectsOfType(TestBaseObject::GetClassTypeStatic(), found, true);
    // The object of the unrelated class is left out, while both derived ones are found through
    // their base.
    ASSERT_EQ(3u, found.size());
    // Run-time ids (negative; the newer one lower) come before the loaded object's.
    EXPECT_EQ(derived, found[0]);
    EXPECT_EQ(base, found[1]);
    EXPECT_EQ(loaded, found[2]);

    dynamic_array<int32_t> ids;
    Object::FindAllObjectIDsOfType(TestDerivedObject::GetClassTypeStatic(), ids, true);
    ASSERT_EQ(2u, ids.size());
    EXPECT_EQ(derived->GetInstanceID(), ids[0]);
    EXPECT_EQ(4002, ids[1]);

    dynamic_array<Object*> none;
    // A null type matches nothing, rather than everything.
    Object::FindAllObjectsOfType(nullptr, none, true);
    EXPECT_TRUE(none.empty());

    // Mixes loaded ids, an unloaded one (4004), the null id and the two reserved ids. Loaded ids
    // become 0 and the others keep their value, so what is left non-zero has no loaded object.
    int32_t query[] = {4002, 4004, other->GetInstanceID(), 0, -1, -2};
    Object::ZeroLoadedInstanceIDs(query, 6);
    EXPECT_EQ(0, query[0]);
    EXPECT_EQ(4004, query[1]);
    EXPECT_EQ(0, query[2]);
    EXPECT_EQ(-1, query[4]);
    EXPECT_EQ(-2, query[5]);

    // The casts give the list one element type, which a braced list in a range loop needs.
    for (Object* o : {loaded, static_cast<Object*>(base), static_cast<Object*>(derived), static_cast<Object*>(other)})
        Object::Delete(o);
}

// ---------------------------------------------------------------------------------------------
// Events

struct EventLog
{
    std::vector<std::pair<int, int32_t> > calls;   // (which callback, kind)
    // While set, FirstCallback removes SecondCallback from this object in the middle of the event
    // walk.
    Object* removeTarget = nullptr;
    // Has to equal the user data SecondCallback was added with, because removal matches on both.
    void* removeUserData = nullptr;
    // Takes effect only together with removeTarget.
    bool addDuringCall = false;
};

// Declared ahead because FirstCallback refers to the two callbacks defined after it.
void FirstCallback(void* userData, void*, int32_t kind);
void SecondCallback(void* userData, void*, int32_t kind);
void ThirdCallback(void* userData, void*, int32_t kind);

// Logs its call first and then changes the list being walked, so the log shows the call even if
// the change cuts the walk short.
void FirstCallback(void* userData, void*, int32_t kind)
{
    EventLog* log = static_cast<EventLog*>(userData);
    log->calls.push_back({1, kind});
    if (log->removeTarget != nullptr)
        Object::RemoveEvent(log->removeTarget, SecondCallback, log->removeUserData);
    if (log->addDuringCall && log->removeTarget != nullptr)
        Object::AddEvent(log->removeTarget, ThirdCallback, log);
}
void SecondCallback(void* userData, void*, int32_t kind)
{
    static_cast<EventLog*>(userData)->calls.push_back({2, kind});
}
void ThirdCallback(void* userData, void*, int32_t kind)
{
    static_cast<EventLog*>(userData)->calls.push_back({3, kind});
}

TEST_F(BaseObjectTest, EventsAreCalledFrontFirstAndMatchOnCallbackAndUserData)
{
    TestBaseObject* object = Make<TestBaseObject>();
    EventLog log;
    EventLog otherLog;
    // New entries go to the front, so adding Second before First makes First run first.
    Object::AddEvent(object, SecondCallback, &log);
    Object::AddEvent(object, FirstCallback, &log);
    EXPECT_TRUE(Object::HasEvent(object, SecondCallback, &log));
    EXPECT_FALSE(Object::HasEvent(object, SecondCallback, &otherLog));
    // The callback matches but the user data differs, so both entries must survive; the two calls
    // logged below confirm it.
    Object::RemoveEvent(object, SecondCallback, &otherLog);   // no match: nothing removed
    Object::InvokeEvent(object, 7);
    ASSERT_EQ(2u, log.calls.size());
    EXPECT_EQ(1, log.calls[0].first);
    EXPECT_EQ(2, log.calls[1].first);
    EXPECT_EQ(7, log.calls[1].second);

    // Deletion invokes the list with kind 2 and releases every entry.
    log.calls.clear();
    // The log was cleared first, so the two calls counted next come from the deletion alone.
    Object::Delete(object);
    ASSERT_EQ(2u, log.calls.size());
    EXPECT_EQ(kWillDestroyEvent, log.calls[0].second);
}

// A callback may change the list that is calling it. A removed entry must not be called any more,
// and an added one must not disturb the walk in progress.
TEST_F(BaseObjectTest, RemovingAnEntryDuringTheWalkSkipsItWithoutFreeingItUnderTheWalk)
{
    TestBaseObject* object = Make<TestBaseObject>();
    EventLog log;
    log.removeTarget = object;
    log.removeUserData = &log;
    log.addDuringCall = true;
    Object::AddEvent(object, SecondCallback, &log);   // called after FirstCallback
    Object::AddEvent(object, FirstCallback, &log);    // front: removes SecondCallback, adds Third
    Object::InvokeEvent(object, 5);
    // First runs and removes Second, which was next. Third goes in at the front, behind the point
    // the walk has reached, so it is not called this time.
    ASSERT_EQ(1u, log.calls.size());   // Second removed before its turn; Third added at the front
    EXPECT_EQ(1, log.calls[0].first);
    EXPECT_FALSE(Object::HasEvent(object, SecondCallback, &log));
    EXPECT_TRUE(Object::HasEvent(object, ThirdCallback, &log));

    log.calls.clear();
    // Switches off both changes in FirstCallback, so the second walk shows the list as the first
    // one left it: Third, then First.
    log.removeTarget = nullptr;
    Object::InvokeEvent(object, 6);
    ASSERT_EQ(2u, log.calls.size());
    EXPECT_EQ(3, log.calls[0].first);
    EXPECT_EQ(1, log.calls[1].first);
    // Deletion calls the remaining callbacks once more, so the log has to be alive here.
    Object::Delete(object);
}

// ---------------------------------------------------------------------------------------------
// Managed wrapper

struct FakeWrapper
{
    void* nativeObject;
    // Goes up on acquire and down on release, so 0 at the end means that the handle was given
    // back.
    int strongHandles;
};
// The handle is simply the wrapper's address as an integer, which lets FakeGetTarget turn it back
// without a table.
int64_t FakeAcquireStrong(ScriptingObjectPtr wrapper)
{
    ++static_cast<FakeWrapper*>(wrapper)->strongHandles;
    return reinterpret_cast<intptr_t>(wrapper);
}
ScriptingObjectPtr FakeGetTarget(int64_t handle)
{
    return reinterpret_cast<ScriptingObjectPtr>(static_cast<intptr_t>(handle));
}
void FakeRelease(int64_t handle)
{
    --static_cast<FakeWrapper*>(FakeGetTarget(handle))->strongHandles;
}
// Stands for cutting the link from the managed side: the wrapper lives on but no longer points to
// a native object.
void FakeClearNativeObject(ScriptingObjectPtr wrapper)
{
    static_cast<FakeWrapper*>(wrapper)->nativeObject = nullptr;
}
// Filled by position, so the order must follow the members of ScriptingHandleOperations.
const ScriptingHandleOperations kFakeHandleOperations = {FakeAcquireStrong, FakeGetTarget, FakeRelease,
                                                         FakeClearNativeObject};

TEST_F(BaseObjectTest, DeletingAnObjectLeavesItsWrapperAliveWithANullNativePointer)
{
    // Installed before any wrapper is attached, since attaching one already acquires a handle.
    SetScriptingHandleOperations(&kFakeHandleOperations);
    TestBaseObject* object = Make<TestBaseObject>();
    FakeWrapper wrapper{object, 0};
    object->SetCachedScriptingObject(&wrapper);
    EXPECT_EQ(kScriptingHandleStrongCached, object->GetScriptingHandle().kind);
    EXPECT_EQ(&wrapper, object->GetCachedScriptingObject());
    // Caching the wrapper acquired exactly one strong handle.
    EXPECT_EQ(1, wrapper.strongHandles);
    Object::Delete(object);
    EXPECT_EQ(nullptr, wrapper.nativeObject);
    // Deletion released that handle, so it no longer keeps the wrapper alive.
    EXPECT_EQ(0, wrapper.strongHandles);

    // A weak handle: the target is found through the handle.
    TestBaseObject* weak = Make<TestBaseObject>();
    // The handle is made by hand below and not through FakeAcquireStrong, so the count starts at 1
    // instead of 0.
    FakeWrapper weakWrapper{weak, 1};
    weak->SetWeakScriptingHandle(reinterpret_cast<intptr_t>(&weakWrapper));
    EXPECT_EQ(&weakWrapper, weak->GetCachedScriptingObject());
    Object::Delete(weak);
    EXPECT_EQ(nullptr, weakWrapper.nativeObject);

    // Null on an object without handle does nothing.
    TestBaseObject* plain = Make<TestBaseObject>();
    // With nothing cached there is no handle to release, so the handle must keep its initial -1.
    plain->SetCachedScriptingObject(nullptr);
    EXPECT_EQ(-1, plain->GetScriptingHandle().handle);
    Object::Delete(plain);
    // The table is shared, so it is taken out again before other tests delete objects.
    SetScriptingHandleOperations(nullptr);
}

TEST_F(BaseObjectTest, DisallowImmediateDestroyScopeRestoresThePreviousValue)
{
    EXPECT_EQ(0u, GetDisallowImmediateDestroyFlags());
    {
        // Without an argument the scope sets the flags to 1.
        DisallowImmediateDestroyScope outer;
        EXPECT_EQ(1u, GetDisallowImmediateDestroyFlags());
        {
            DisallowImmediateDestroyScope inner(3);
            EXPECT_EQ(3u, GetDisallowImmediateDestroyFlags());
        }
        // Leaving the inner scope gives 1 and not 0, which shows that a scope puts back the value
        // it found instead of clearing the flags.
        EXPECT_EQ(1u, GetDisallowImmediateDestroyFlags());
    }
    EXPECT_EQ(0u, GetDisallowImmediateDestroyFlags());
}
}  // namespace
