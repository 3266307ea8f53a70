/*
 * Checks how batch deletion splits a list of ids into batches of at most 256 and what it does with
 * ids that have no object. The fixture installs an observer that appends each batch's object count
 * and capacity to a vector, which the tests compare with the expected split. Objects are tracked
 * by instance id, so a lookup that yields null proves the deletion. The tests either pass a whole
 * id array or drive the begin, add and commit steps themselves.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/BatchDelete.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"

namespace
{
using Batches = std::vector<std::pair<size_t, size_t>>;

// `user` is the pointer handed over with the observer, so it must point to a live Batches.
void RecordBatch(size_t count, size_t capacity, void* user)
{
    static_cast<Batches*>(user)->emplace_back(count, capacity);
}

class BatchDeleteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        InitializeTypes(*GetTypeRegistry());
        CallInitializeClassCallbacks(*GetTypeRegistry());
        Object::InitializeObjectModel();
        SetBatchDeleteObserver(&RecordBatch, &batches);
    }
    void TearDown() override
    {
        // Stop the thread first, since some tests leave it running; the observer and the types go
        // away after it.
        StopBatchDeleteThread();
        SetBatchDeleteObserver(nullptr, nullptr);
        CallCleanupClassCallbacks(*GetTypeRegistry());
        TypeRegistryCleanup();
    }
    // Returns ids, not pointers, because the tests still look the objects up after they are
    // deleted.
    std::vector<int32_t> MakeObjects(size_t count)
    {
        std::vector<int32_t> ids;
        for (size_t i = 0; i < count; ++i)
            ids.push_back(Object::Produce<GameObject>()->GetInstanceID());
        return ids;
    }
    Batches batches;
};

TEST_F(BatchDeleteTest, SixHundredIdsGoInBatchesOf256And256And88OnBothPaths)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded);
        if (threaded)
            CreateBatchDeleteThread();
        // Both passes share the vector, so the threaded pass must not leave its records to the
        // second one.
        batches.clear();
        std::vector<int32_t> ids = MakeObjects(600);
        BatchDelete(ids.data(), ids.size());
        // 600 = 256 + 256 + 88, and the last batch gets a capacity of just the remaining 88. No
        // wait is needed before this check, even with the thread.
        EXPECT_EQ(batches, (Batches{{256, 256}, {256, 256}, {88, 88}}));
        for (int32_t id : ids)
            EXPECT_EQ(Object::IDToPointer(id), nullptr);
        StopBatchDeleteThread();
        EXPECT_FALSE(IsBatchDeleteThreadRunning());
    }
}

TEST_F(BatchDeleteTest, IdsThatAreNotLoadedLeaveNullSlots)
{
    CreateBatchDeleteThread();
    std::vector<int32_t> ids = MakeObjects(3);
    Object::Delete(Object::IDToPointer(ids[1]));
    ids.push_back(0);
    ids.push_back(-1000001);
    BatchDelete(ids.data(), ids.size());
    WaitForBatchDeleteIdle();
    // Only two of the five ids still have an object, yet the count is 5: an id without one keeps
    // its slot.
    EXPECT_EQ(batches, (Batches{{5, 5}}));
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);
    EXPECT_EQ(Object::IDToPointer(ids[2]), nullptr);
}

TEST_F(BatchDeleteTest, AppendingPastTheCapacityCommitsAndBeginsABatchOf256)
{
    CreateBatchDeleteThread();
    std::vector<int32_t> ids = MakeObjects(300);
    BatchDeleteBatch batch;
    BeginBatchDelete(batch, 300);
    EXPECT_EQ(batch.capacity, 256u);
    for (int32_t id : ids)
        AddToBatchDelete(Object::IDToPointer(id), batch);
    EXPECT_EQ(batches, (Batches{{256, 256}}));
    EXPECT_EQ(batch.count, 44u);
    // The follow-up batch has the full 256 slots although only 300 - 256 = 44 objects were left to
    // add.
    EXPECT_EQ(batch.capacity, 256u);
    EXPECT_NE(Object::IDToPointer(ids[299]), nullptr);   // not committed yet
    CommitBatchDelete(batch);
    EXPECT_EQ(batches, (Batches{{256, 256}, {44, 256}}));
    EXPECT_EQ(batch.objects, nullptr);
    for (int32_t id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // Records are read in order: stopping right away still frees every object (the leak check of
    // the sanitizer build sees the rest).
    StopBatchDeleteThread();
}

TEST_F(BatchDeleteTest, ABatchBegunWhileAnotherIsBeingCommittedIsPublishedWithIt)
{
    CreateBatchDeleteThread();
    std::vector<int32_t> ids = MakeObjects(4);
    BatchDeleteBatch outer;
    BeginBatchDelete(outer, 2);
    // The outer batch stays open, half full, while the inner one is filled and committed.
    AddToBatchDelete(Object::IDToPointer(ids[0]), outer);
    BatchDeleteBatch inner;
    BeginBatchDelete(inner, 2);
    AddToBatchDelete(Object::IDToPointer(ids[1]), inner);
    AddToBatchDelete(Object::IDToPointer(ids[2]), inner);
    CommitBatchDelete(inner);
    EXPECT_EQ(Object::IDToPointer(ids[1]), nullptr);
    AddToBatchDelete(Object::IDToPointer(ids[3]), outer);
    CommitBatchDelete(outer);
    WaitForBatchDeleteIdle();
    EXPECT_EQ(batches, (Batches{{2, 2}, {2, 2}}));
    for (int32_t id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
}
}  // namespace
