/*
 * Exercises the persistent manager end to end on small files written into a directory made for the
 * running test. The usual path is WriteFile for the bytes, GetInstanceIDInFile to turn a path and
 * path id into an instance id, then ReadObject, LoadObjects or LoadFile to read, and
 * Object::IDToPointer to see what has become a live object. Objects that are read but not yet
 * integrated wait in the manager's pending table, which several tests count. The manager and
 * SerializeTestObject::s_AwakeCounter are shared state, so the counter is set to zero just before
 * the step whose wake-ups matter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Persistence/ObjectDataCopy.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Persistence/Tests/SerializeTestSupport.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Gives a test its own manager and directory, so path indices, instance ids and loaded files do
// not carry over from one test to the next.
class PersistentManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Does its work once per process, unlike the two calls after it; the classes must be
        // registered before a file of test objects can be read.
        EnsureSerializeTestEnvironment();
        CreatePersistentManager();
        m_Directory = MakeTestDirectory();
    }
    void TearDown() override
    {
        // Deleting a loaded object changes what the manager reports for its file, so the objects
        // go while the manager still exists. The directory goes last, once the manager that opened
        // files in it is destroyed.
        DeleteSerializeTestObjects();
        DestroyPersistentManager();
        RemoveTestDirectory(m_Directory);
    }
    PathNamePersistentManager& Manager() { return *GetPathNamePersistentManager(); }
    core::string Path(const std::string& name) const { return core::string((m_Directory + "/" + name).c_str()); }

    // A file of count raw test objects with path ids 1..count; object i points at object i of the
    // file named target (external reference 1) when one is given.
    core::string WriteFile(const std::string& name, int count, const core::string* target = nullptr, uint32_t version = 17)
    {
        SerializedFileWriterOptions options;
        options.version = version;
        SerializedFileWriter writer(options);
        // File id 0 in a stored pointer means the file itself, so the first external reference is
        // number 1, the id the pointers below use.
        if (target != nullptr)
            writer.AddExternalReference(target->c_str());
        // Path ids start at 1 because file 0 with path 0 is what a pointer without a target
        // stores.
        for (int i = 1; i <= count; ++i)
        {
            RawObjectBuilder raw("SerializeTestObject");
            const int32_t values[1] = {i};
            // The fields carry the names and order of SerializeTestObject::Transfer. m_Int repeats
            // the path id and m_Name the file name, so a test can tell which object of which file
            // it was given.
            raw.Int("m_Int", i).Float("m_Float", 0).String("m_Name", name.c_str()).IntArray("m_Values", values, 1);
            raw.PPtr("m_Target", "PPtr<Object>", target != nullptr ? 1 : 0, target != nullptr ? i : 0);
            writer.AddRawObject(i, kSerializeTestClassID, raw);
        }
        const core::string path = Path(name);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(writer.WriteToFile(path));
        return path;
    }

    std::string m_Directory;
};
}  // namespace

TEST_F(PersistentManagerTest, PathNamesKeepTheirFirstSpellingAndTablesGrowTogether)
{
    // The path-name table is used with the manager locked, here and wherever else these tests call
    // InsertPathName.
    Manager().Lock();
    // The second argument allows a new entry. With false the call only looks the name up and gives
    // -1 when it is unknown, as "other" shows below.
    const int index = Manager().InsertPathName(core::string("Assets/Level.Assets"), true);
    // Lookup ignores case, so the other spelling finds the same index while the stored name keeps
    // its capitals.
    EXPECT_EQ(Manager().InsertPathName(core::string("assets/level.assets"), false), index);
    EXPECT_STREQ(Manager().PathNameForIndex(index).c_str(), "Assets/Level.Assets");
    EXPECT_EQ(Manager().InsertPathName(core::string("other"), false), -1);
    // Indices are handed out in sequence, and the failed lookup before this used none up.
    EXPECT_EQ(Manager().InsertPathName(core::string("other"), true), index + 1);
    EXPECT_EQ(Manager().GetStreamCount(), 2u);
    Manager().Unlock();
}

TEST_F(PersistentManagerTest, RemapperHandsOutEvenIdsAndRanges)
{
    // A remapper of its own, apart from the manager's, so that the ids start from a known state.
    InstanceIDRemapper remapper;
    // The pair is file index and path id. New identifiers get 2, then 4, and asking again for a
    // known one returns the id it already has.
    EXPECT_EQ(remapper.IdentifierToInstanceID({3, 1}), 2);
    EXPECT_EQ(remapper.IdentifierToInstanceID({3, 2}), 4);
    EXPECT_EQ(remapper.IdentifierToInstanceID({3, 1}), 2);
    // A negative file index gets 0, the null instance id, and no entry.
    EXPECT_EQ(remapper.IdentifierToInstanceID({-1, 1}), 0);
    // A removed id is not handed out again: the same identifier now gets 6, the next unused one,
    // and not its old 2.
    remapper.RemoveInstanceID(2);
    EXPECT_EQ(remapper.IdentifierToInstanceID({3, 1}), 6);
    // While the range is active, file 7 gets its ids by arithmetic from the range's start: path id
    // 5 becomes 10 + 2 * 5 = 20, and (20 - 10) / 2 leads back to 5.
    remapper.SetActiveRange(10, 30, 7);
    EXPECT_EQ(remapper.IdentifierToInstanceID({7, 5}), 20);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(20, identifier));
    EXPECT_EQ(identifier.fileID, 7);
    EXPECT_EQ(identifier.pathID, 5);
    // An odd id inside the range still resolves: (11 - 10) / 2 rounds down to path id 0.
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(11, identifier));
    EXPECT_EQ(identifier.pathID, 0);
    // Ids computed from the range leave no entry behind, so 20 means nothing once the range is
    // cleared.
    remapper.ClearActiveRange();
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(20, identifier));
    dynamic_array<int32_t> removed;
    // File 3 still owns 4 and 6; 2 was taken out above, so two ids are reported as removed.
    remapper.RemoveFile(3, removed);
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(4, identifier));
}

TEST_F(PersistentManagerTest, ExternalReferencesMapBothWays)
{
    const core::string a = WriteFile("a.assets", 1);
    const core::string b = WriteFile("b.assets", 1, &a);
    Manager().Lock();
    // Opening b also registers the external file it names. That is why both lookups below can pass
    // false and still find an index.
    SerializedFile* file = Manager().GetSerializedFile(b);
    ASSERT_NE(file, nullptr);
    const int bIndex = Manager().InsertPathName(b, false);
    const int aIndex = Manager().InsertPathName(a, false);
    // Local index 0 is the file itself and 1 its first external reference; b has just one, so 2
    // gives -1.
    EXPECT_EQ(Manager().LocalToGlobalFileIndex(bIndex, 1), aIndex);
    EXPECT_EQ(Manager().GlobalToLocalFileIndex(bIndex, aIndex), 1);
    EXPECT_EQ(Manager().LocalToGlobalFileIndex(bIndex, 0), bIndex);
    EXPECT_EQ(Manager().LocalToGlobalFileIndex(bIndex, 2), -1);
    Manager().Unlock();
    EXPECT_TRUE(Manager().IsStreamLoaded(b));
    // Being named as a reference registers a's path but does not open the file.
    EXPECT_FALSE(Manager().IsStreamLoaded(a));
    EXPECT_FALSE(Manager().ForgetFileInstanceIDs(core::string("never registered")));
}

TEST_F(PersistentManagerTest, ABareExternalNameStandsForTheFileBesideTheReferencingOne)
{
    // This file is the sibling that the bare name in b should lead to.
    const core::string a = WriteFile("a.assets", 1);
    const core::string bareName("a.assets");
    const core::string b = WriteFile("b.assets", 1, &bareName);
    const core::string missingName("nowhere.assets");
    const core::string c = WriteFile("c.assets", 1, &missingName);
    const core::string builtinName("library/vexra default resources");
    const core::string d = WriteFile("d.assets", 1, &builtinName);
    Manager().Lock();
    // The remap is in place before the files are opened, since opening a file is what turns its
    // external names into path indices.
    Manager().SetPathRemap(core::string("remapped.assets"), a);
    const core::string remappedName("remapped.assets");
    Manager().Unlock();
    const core::string e = WriteFile("e.assets", 1, &remappedName);
    Manager().Lock();
    struct Case
    {
        // Points at one of the path strings above, which outlive the table.
        const core::string* referencing;
        core::string expected;
    };
    const Case cases[] = {
        {&b, a},                                   // the sibling, under the name the player knows
        {&c, missingName},                         // no such sibling: the name as stored
        {&d, builtinName},                         // built-in resources keep their own name
        {&e, remappedName},                        // a remapped name is left to its remap
    };
    for (const Case& k : cases)
    {
        // Must come before the index calls: the file's external references are known to the
        // manager only after it is opened.
        ASSERT_NE(Manager().GetSerializedFile(*k.referencing), nullptr);
        const int index = Manager().InsertPathName(*k.referencing, false);
        // Local index 1 is the single external reference WriteFile gave the file.
        const int global = Manager().LocalToGlobalFileIndex(index, 1);
        EXPECT_EQ(std::string(Manager().PathNameForIndex(global).c_str()), std::string(k.expected.c_str()))
            << k.referencing->c_str();
    }
    Manager().Unlock();
    // The reference reaches the object the sibling holds.
    const int32_t id = Manager().GetInstanceIDInFile(b, 1);
    Object* object = PPtr<Object>::FromInstanceID(id).Get();
    ASSERT_NE(object, nullptr);
    // Were the bare name and the full path kept as two entries, the same object would have two
    // instance ids; equal ids show there is one entry.
    EXPECT_EQ(static_cast<SerializeTestObject*>(object)->m_Target.GetInstanceID(), Manager().GetInstanceIDInFile(a, 1));
}

TEST_F(PersistentManagerTest, ReadObjectLoadsReferencedObjectsAndWakesThemInOrder)
{
    const core::string a = WriteFile("a.assets", 3);
    const core::string b = WriteFile("b.assets", 3, &a);
    const int32_t id = Manager().GetInstanceIDInFile(b, 2);
    // Restarted here so that the m_AwakeOrder values compared below come from this read alone.
    SerializeTestObject::s_AwakeCounter = 0;
    // Reads b's object 2 and, through its strong pointer, a's object 2, and integrates both before
    // returning.
    SerializeTestObject* object = dynamic_cast<SerializeTestObject*>(Manager().ReadObject(id));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Object::IDToPointer(id), object);
    // Nothing may stay in the pending table after a synchronous read.
    EXPECT_EQ(Manager().GetPendingCount(), 0u);
    // GetIfLoaded does not load, so a non-null result shows that the read itself brought the
    // target in.
    SerializeTestObject* target = dynamic_cast<SerializeTestObject*>(object->m_Target.GetIfLoaded());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_Int, 2);
    EXPECT_STREQ(target->m_Name.c_str(), "a.assets");
    // One queue: woken by instance id; the target got its id later (when it was named).
    EXPECT_LT(object->m_AwakeOrder, target->m_AwakeOrder);
    EXPECT_TRUE(Manager().IsObjectAvailableInFile(id));
    EXPECT_EQ(Manager().GetStoredType(id), SerializeTestObject::GetClassTypeStatic());
    // 999999 was never handed out. The results stay in step with the ids asked for: the unknown
    // one fills its slot with a null type and file id -1 and is not left out.
    const int32_t ids[2] = {id, 999999};
    dynamic_array<const ClassType*> types;
    dynamic_array<SerializedObjectIdentifier> identifiers;
    Manager().GetStoredTypes(ids, 2, types, identifiers);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0], SerializeTestObject::GetClassTypeStatic());
    EXPECT_EQ(types[1], nullptr);
    EXPECT_EQ(identifiers[0].pathID, 2);
    EXPECT_EQ(identifiers[1].fileID, -1);
    dynamic_array<int64_t> pathIDs;
    dynamic_array<const ClassType*> fileTypes;
    // Lists what the file stores, not what is loaded: just object 2 of a is in memory at this
    // point, yet three entries come back.
    Manager().GetObjectIDsAndTypesInFile(a, pathIDs, fileTypes);
    ASSERT_EQ(pathIDs.size(), 3u);
    EXPECT_EQ(fileTypes[2], SerializeTestObject::GetClassTypeStatic());
}

// Held references: the objects read leave their targets unread until a dereference or the load of
// the held ones reads each once; nothing is held once the hold ends.
TEST_F(PersistentManagerTest, HeldReferencesLoadOnceOnFirstUseOrWithTheHeldBatch)
{
    const core::string a = WriteFile("a.assets", 4);
    const core::string b = WriteFile("b.assets", 4, &a);
    // Five slots for four objects, so that an index equals a path id; slot 0 is unused.
    int32_t idsA[5] = {}, idsB[5] = {};
    for (int i = 1; i <= 4; ++i)
    {
        // Asking for an id does not read the object, so the targets in a are still unloaded when
        // the hold begins.
        idsA[i] = Manager().GetInstanceIDInFile(a, i);
        idsB[i] = Manager().GetInstanceIDInFile(b, i);
    }
    Manager().HoldReferences(true);
    // Leaves out b's object 4, which is read later to show that a hold does not reach past its
    // end.
    for (int i = 1; i <= 3; ++i)
        ASSERT_NE(Manager().ReadObject(idsB[i]), nullptr);
    Manager().HoldReferences(false);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Object::IDToPointer(idsA[i]), nullptr) << i;
    // The held references are kept apart from the pending table, which is empty although three
    // targets are unread.
    EXPECT_EQ(Manager().GetPendingCount(), 0u);

    // A dereference reads the target on its own; the held batch then reads the others, and reading
    // b's fourth object after the hold brings its target along as usual.
    auto* first = dynamic_cast<SerializeTestObject*>(Object::IDToPointer(idsB[1]));
    ASSERT_NE(first, nullptr);
    // The conversion to Object* is the dereference that loads a's object 1, ahead of the held
    // batch.
    Object* target = first->m_Target;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetInstanceID(), idsA[1]);
    ASSERT_NE(Manager().ReadObject(idsB[4]), nullptr);
    EXPECT_NE(Object::IDToPointer(idsA[4]), nullptr);
    // By now a's objects 1 and 4 and b's objects are awake; starting from zero leaves just the
    // batch to be counted.
    SerializeTestObject::s_AwakeCounter = 0;
    Manager().LoadHeldReferences();
    // The batch still had a's object 1 on its list but must not read it again: the pointer is the
    // one obtained before.
    EXPECT_EQ(Object::IDToPointer(idsA[1]), target);
    for (int i = 2; i <= 3; ++i)
    {
        auto* loaded = dynamic_cast<SerializeTestObject*>(Object::IDToPointer(idsA[i]));
        ASSERT_NE(loaded, nullptr) << i;
        EXPECT_EQ(loaded->m_Int, i);
    }
    // Only the two unread ones were woken by the batch.
    EXPECT_EQ(SerializeTestObject::s_AwakeCounter, 2);
    EXPECT_EQ(Manager().GetPendingCount(), 0u);
}

// A read on the main thread while another load's objects wait in the pending table (a scene the
// loading thread has read) integrates only its own batch: the other load's objects stay pending,
// unwoken, for their load to integrate in its own order.
TEST_F(PersistentManagerTest, AReadLeavesAnotherLoadsPendingObjectsToThatLoad)
{
    const core::string a = WriteFile("a.assets", 2);
    const core::string b = WriteFile("b.assets", 2, &a);
    const core::string c = WriteFile("c.assets", 1);
    const int32_t scene[] = {Manager().GetInstanceIDInFile(b, 1)};
    const int32_t sceneTarget = Manager().GetInstanceIDInFile(a, 1);
    // The last argument leaves the objects in the pending table when the read is done, as on a
    // loading thread, and does not integrate them.
    Manager().LoadObjects(scene, 1, nullptr, true);
    ASSERT_NE(Manager().GetCompletedPendingObject(scene[0]), nullptr);
    ASSERT_NE(Manager().GetCompletedPendingObject(sceneTarget), nullptr);

    SerializeTestObject::s_AwakeCounter = 0;
    const int32_t asked = Manager().GetInstanceIDInFile(b, 2);
    // Object 2 of b and its target in a share two files with the pending load but none of its
    // objects.
    Object* read = Manager().ReadObject(asked);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Object::IDToPointer(asked), read);
    EXPECT_NE(Object::IDToPointer(Manager().GetInstanceIDInFile(a, 2)), nullptr) << "its target came with it";
    // Two wake-ups, the object asked for and its target. A count of four would mean the waiting
    // pair had been integrated too.
    EXPECT_EQ(SerializeTestObject::s_AwakeCounter, 2);
    // A second read, of an object without references and from a third file, must leave the waiting
    // pair alone as well.
    ASSERT_NE(Manager().ReadObject(Manager().GetInstanceIDInFile(c, 1)), nullptr);
    for (int32_t id : {scene[0], sceneTarget})
    {
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << id;
        EXPECT_NE(Manager().GetCompletedPendingObject(id), nullptr) << id;
    }
    EXPECT_EQ(Manager().GetPendingCount(), 2u);
    // Stands for the other load reaching its own integration step; only now do its objects become
    // live.
    Manager().IntegrateAllPending();
    EXPECT_NE(Object::IDToPointer(scene[0]), nullptr);
    EXPECT_EQ(Manager().GetPendingCount(), 0u);
}

// References read under a load-on-request scope only name their objects: nothing of them is
// produced, pending or kept, and each loads on its own at its first dereference.
TEST_F(PersistentManagerTest, ReferencesReadOnRequestLoadOnlyWhenDereferenced)
{
    const core::string a = WriteFile("a.assets", 2);
    const core::string b = WriteFile("b.assets", 2, &a);
    const int32_t target1 = Manager().GetInstanceIDInFile(a, 1), target2 = Manager().GetInstanceIDInFile(a, 2);
    SerializeTestObject* first = nullptr;
    {
        // Active until the closing brace; both reads happen inside it, while the dereference
        // further down happens after it has ended.
        ReferencesLoadOnRequestScope onRequest;
        EXPECT_TRUE(ReferencesLoadOnRequestScope::IsActive());
        first = dynamic_cast<SerializeTestObject*>(Manager().ReadObject(Manager().GetInstanceIDInFile(b, 1)));
        ASSERT_NE(Manager().ReadObject(Manager().GetInstanceIDInFile(b, 2)), nullptr);
    }
    EXPECT_FALSE(ReferencesLoadOnRequestScope::IsActive());
    ASSERT_NE(first, nullptr);
    // The pointer already holds its target's instance id, although no object exists under that id
    // yet.
    EXPECT_EQ(first->m_Target.GetInstanceID(), target1);
    EXPECT_EQ(Object::IDToPointer(target1), nullptr);
    EXPECT_EQ(Object::IDToPointer(target2), nullptr);
    EXPECT_EQ(Manager().GetPendingCount(), 0u);
    // Unlike HoldReferences, the scope keeps no list of skipped targets, so this call has nothing
    // to load.
    Manager().LoadHeldReferences();  // nothing was held
    EXPECT_EQ(Object::IDToPointer(target1), nullptr);

    // Converting m_Target to Object* loads that one target. The second stays unread, since its own
    // pointer has not been used.
    auto* loaded = dynamic_cast<SerializeTestObject*>(static_cast<Object*>(first->m_Target));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Int, 1);
    EXPECT_EQ(Object::IDToPointer(target2), nullptr);
}

TEST_F(PersistentManagerTest, RecursiveReadsAndUnknownObjectsAreRefused)
{
    // No file has been registered, so 12345 is an id without an identifier, and the read gives
    // null.
    EXPECT_EQ(Manager().ReadObject(12345), nullptr);
    SerializeTestObject* runtime = Object::Produce<SerializeTestObject>();
    // Starts after the failed read above, so the count of one message covers the reload alone.
    LogCapture log;
    EXPECT_FALSE(Manager().ReloadFromDisk(*runtime));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Trying to reload asset from disk that is not stored on disk");
    EXPECT_EQ(log.Messages()[0].instanceID, runtime->GetInstanceID());
}

TEST_F(PersistentManagerTest, DetachedObjectsCountAsAbsentFromTheirFile)
{
    const core::string a = WriteFile("a.assets", 3);
    // Returns 0 on success; all three objects of a are then live.
    EXPECT_EQ(Manager().LoadFileCompletely(a), 0);
    const int32_t id = Manager().GetInstanceIDInFile(a, 2);
    Object* object = Object::IDToPointer(id);
    ASSERT_NE(object, nullptr);
    // Deleting a loaded object detaches it from its file: path id 2 drops out of the listing,
    // which leaves 1 and 3, and a lookup by its identifier finds no file.
    Object::Delete(object);
    dynamic_array<int64_t> ids;
    Manager().GetObjectIDsInFile(a, ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], 3);
    Manager().Lock();
    EXPECT_EQ(Manager().GetFileContainingObject(SerializedObjectIdentifier{Manager().InsertPathName(a, false), 2}), nullptr);
    Manager().Unlock();
    LogCapture log;
    // File a, whose objects 1 and 3 are still in memory, does not count as unused, so none is
    // unloaded and one remains.
    Manager().UnloadUnusedStreams();
    EXPECT_EQ(log.Console(), "Unloading 0 Unused Serialized files (Serialized files now loaded: 1)\n");
}

TEST_F(PersistentManagerTest, PreallocatedLoadsTakeIdsFromTheRange)
{
    const core::string a = WriteFile("a.assets", 5);
    // Fixes where the preallocated range begins. With 100 as the highest id in use, path id n gets
    // 102 + 2 * n, so 1, 2 and 5 become 104, 106 and 112.
    Manager().GetRemapper().SetHighestInstanceID(100);
    const int64_t pathIDs[3] = {1, 2, 5};
    int32_t ids[3] = {};
    LoadProgress progress;
    float output = 0;
    progress.output = &output;
    // Three objects read out of a total of four, scaled by 0.5, leave the output at 3 / 4 * 0.5 =
    // 0.375.
    progress.total = 4;
    progress.scale = 0.5f;
    ASSERT_EQ(Manager().LoadFile(a, pathIDs, ids, 3, true, progress), 0);
    EXPECT_EQ(ids[0], 104);
    EXPECT_EQ(ids[1], 106);
    EXPECT_EQ(ids[2], 112);
    EXPECT_FLOAT_EQ(output, 0.375f);
    // LoadFile only leaves the objects pending; they cannot be found by id before this call.
    Manager().IntegrateAllPending();
    SerializeTestObject* fifth = dynamic_cast<SerializeTestObject*>(Object::IDToPointer(112));
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->m_Int, 5);
    EXPECT_FALSE(fifth->IsPersistent());
    // Object 3 was not part of the load. It gets the next id after 112 and not 108, which the
    // range would have given it, so the range ended with the load.
    EXPECT_EQ(Manager().GetInstanceIDInFile(a, 3), 114);
    LoadProgress again;
    int32_t none[3] = {};
    const int64_t loaded[1] = {3};
    ASSERT_EQ(Manager().LoadFile(a, loaded, none, 1, false, again), 0);
    Manager().IntegrateAllPending();
    // The same request again, now that object 3 is live: the call still succeeds, but the slot for
    // its id holds 0.
    ASSERT_EQ(Manager().LoadFile(a, loaded, none, 1, false, again), 0);
    EXPECT_EQ(none[0], 0);
}

TEST_F(PersistentManagerTest, LoadErrorMessagesAndExternalStreams)
{
    const core::string a = WriteFile("a.assets", 1);
    const core::string newer = Path("newer.assets");
    {
        SerializedFileWriter writer(SerializedFileWriterOptions{});
        dynamic_array<uint8_t> data;
        ASSERT_TRUE(writer.WriteToMemory(data));
        // Bytes 8 to 11 of the header hold the version with the high byte first, so changing the
        // last of them makes the file claim version 18, one above the newest accepted.
        data[11] = 18;
        ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), newer));
    }
    EXPECT_EQ(Manager().GetLoadErrorMessage(newer),
              core::string("Failed to load '") + newer + "' because its serialized file version is higher than what this version of Vexra supports.");
    EXPECT_EQ(Manager().GetLoadErrorMessage(a), core::string());

    // Makes a's data available under a second, virtual name. The name can be taken once: the next
    // attempt returns false and logs, and unloading frees it.
    EXPECT_TRUE(Manager().LoadExternalStream(core::string("archive:/bundle/a"), a, 0, 0, 0xFFFFFFFFu));
    EXPECT_TRUE(Manager().IsExternalStream(core::string("archive:/bundle/a")));
    LogCapture log;
    EXPECT_FALSE(Manager().LoadExternalStream(core::string("archive:/bundle/a"), a, 0, 0, 0xFFFFFFFFu));
    EXPECT_TRUE(log.Contains("Tryng to load a stream which is already loaded."));
    Manager().UnloadStream(core::string("archive:/bundle/a"), true);
    EXPECT_FALSE(Manager().IsExternalStream(core::string("archive:/bundle/a")));
}

TEST_F(PersistentManagerTest, PathRemapsKeepTheFirstTarget)
{
    const core::string a = WriteFile("a.assets", 1);
    Manager().SetPathRemap(core::string("Library/Vexra Default Resources"), a);
    // Same path in another case, so it meets the entry made above and is ignored; the first target
    // stays.
    Manager().SetPathRemap(core::string("library/vexra default resources"), core::string("/elsewhere"));
    EXPECT_EQ(Manager().ResolveStreamPath(core::string("LIBRARY/vexra default resources")), a);
    // The id belongs to the remapped name, while the bytes are read from a.
    const int32_t id = Manager().GetInstanceIDInFile(core::string("library/vexra default resources"), 1);
    Object* object = Manager().ReadObject(id);
    ASSERT_NE(object, nullptr);
    // The flags come from loading under this built-in name, as WriteFile stores none.
    EXPECT_EQ(object->GetHideFlags(), 63u);
    // A remap without a target takes the entry away, so the path no longer leads to a.
    Manager().SetPathRemap(core::string("library/vexra default resources"), core::string());
    EXPECT_NE(Manager().ResolveStreamPath(core::string("library/vexra default resources")), a);
}

TEST_F(PersistentManagerTest, CopyAndCollectThroughTransfers)
{
    SerializeTestObject* source = Object::Produce<SerializeTestObject>();
    SerializeTestObject* other = Object::Produce<SerializeTestObject>();
    source->m_Int = 9;
    source->m_Name = core::string("copied");
    source->m_Values.push_back(3);
    // The two objects point at each other, so the collection below has a cycle to cope with.
    source->m_Target = other;
    other->m_Target = source;
    SerializeTestObject* destination = Object::Produce<SerializeTestObject>();
    LogCapture log;
    CopyObjectData(*source, *destination);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(destination->m_Int, 9);
    EXPECT_STREQ(destination->m_Name.c_str(), "copied");
    ASSERT_EQ(destination->m_Values.size(), 1u);
    // CopyObjectData needs both objects to be of one class; a different destination is reported in
    // the log.
    LayoutTestObject* layout = Object::Produce<LayoutTestObject>();
    CopyObjectData(*source, *layout);
    EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));

    std::set<int32_t> ids;
    // Follows the pointers from source to other and back, must end in spite of the cycle, and
    // includes the starting object in the set.
    CollectReferencedObjects(*source, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{source->GetInstanceID(), other->GetInstanceID()}));
}

TEST_F(PersistentManagerTest, LoadingThreadAndMainThreadIntegrationWithCrossFilePointers)
{
    constexpr int kPerFile = 5000;
    const core::string a = WriteFile("a.assets", kPerFile);
    const core::string b = WriteFile("b.assets", kPerFile, &a);
    std::vector<int32_t> idsB(kPerFile);
    std::vector<int32_t> idsA(kPerFile);
    // The ids are fetched before the thread starts, so both threads work from the same fixed
    // lists.
    for (int i = 0; i < kPerFile; ++i)
    {
        idsB[i] = Manager().GetInstanceIDInFile(b, i + 1);
        idsA[i] = Manager().GetInstanceIDInFile(a, i + 1);
    }
    std::atomic<bool> done{false};
    // Captures the locals by reference, so the thread has to be joined before they go out of
    // scope.
    std::thread loader([&] {
        LoadProgress progress;
        // The loader only fills the pending table. Only b's ids are passed; a's objects follow as
        // pointer targets.
        Manager().LoadObjects(idsB.data(), kPerFile, &progress, true);
        done.store(true);
    });
    // The main thread integrates what is read, frame by frame, never waiting for the batch.
    std::vector<int32_t> all(idsB);
    all.insert(all.end(), idsA.begin(), idsA.end());
    size_t integrated = 0;
    std::vector<bool> taken(all.size(), false);
    // Waits for 10000 objects, 5000 from each file.
    while (integrated < all.size())
    {
        // Read before the sweep: if it is true, the loader had finished before the sweep began, so
        // whatever the sweep cannot take will not become ready by waiting longer.
        const bool finished = done.load();
        for (size_t i = 0; i < all.size(); ++i)
        {
            if (taken[i])
                continue;
            // Null means not ready yet, or already taken; either way the loop moves on without
            // blocking.
            if (Manager().TryTakeCompletedObject(all[i]) != nullptr)
            {
                taken[i] = true;
                ++integrated;
            }
        }
        if (finished && integrated < all.size())
        {
            // With the loader done, the remainder is integrated in one go and then found by id.
            // The break ends the loop even if something is missing, so the count below fails and
            // the test does not hang.
            Manager().Lock();
            Manager().IntegrateAllPending();
            Manager().Unlock();
            for (size_t i = 0; i < all.size(); ++i)
                if (!taken[i] && Object::IDToPointer(all[i]) != nullptr)
                {
                    taken[i] = true;
                    ++integrated;
                }
            break;
        }
        std::this_thread::yield();
    }
    loader.join();
    EXPECT_EQ(integrated, all.size());
    // A step of 499 samples eleven objects, from index 0 to 4990, so both ends of the batch are
    // covered.
    for (int i = 0; i < kPerFile; i += 499)
    {
        SerializeTestObject* object = dynamic_cast<SerializeTestObject*>(Object::IDToPointer(idsB[i]));
        ASSERT_NE(object, nullptr);
        // Must not load anything here, or a target the threads missed would be hidden by a late
        // read.
        SerializeTestObject* target = dynamic_cast<SerializeTestObject*>(object->m_Target.GetIfLoaded());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetInstanceID(), idsA[i]);
        EXPECT_EQ(target->m_Int, i + 1);
    }
}
