// The memory manager: label routing, alignment and size rules, the owner search, foreign
// pointers, reallocation, the out-of-memory report, custom labels and the global operators.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/Sanitizers.h"

namespace
{
// Compared with the captured log by full equality, so a change to the wording in the manager has
// to be made here too.
const char kForeign[] = "Could not free memory: the block does not belong to any allocator of the memory manager.";
const char kOverflow[] = "Overflow in memory allocator.";

#if defined(VEXRA_SYSTEM_HEAP)
// A constant rather than a macro, so both sides of each test on it are compiled in either build.
constexpr bool kSystemHeap = true;
#else
constexpr bool kSystemHeap = false;
#endif

MemoryManager& Manager() { return GetMemoryManager(); }

// Keeps a block the test only asks for: the optimiser may drop a call of a replaceable allocation
// operator whose result is never used, and with it the exception the test expects.
void* volatile g_KeptBlock;
// Stores the address without owning the block, and the next call overwrites it. The pointer may be
// dangling afterwards and must not be followed.
void Keep(void* block) { g_KeptBlock = block; }

std::string OwnerName(const void* block)
{
    BaseAllocator* owner = Manager().FindOwner(block);
    return owner != nullptr ? owner->GetName() : "<none>";
}

// The allocator names expected below hold only when the manager is active and the debug allocator
// is not in use. The fixture and the teardown test skip on false.
bool StandardSetUp()
{
    return Manager().IsActive() && !Manager().IsDebugAllocatorActive();
}

// The registered allocators' names, in registration order.
std::vector<std::string> RegisteredNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < Manager().GetRegisteredAllocatorCount(); ++i)
        names.push_back(Manager().GetRegisteredAllocator(i)->GetName());
    return names;
}

// Text and mode must both match, so the same sentence logged as a warning is not counted as an
// error. Each match adds 1.
int CountMessages(const LogCapture& capture, const std::string& text, uint32_t mode)
{
    int count = 0;
    for (const CapturedMessage& m : capture.Messages())
        count += m.message == text && m.mode == mode;
    return count;
}

// An allocator that never has memory, for the out-of-memory paths.
class EmptyAllocator : public BaseAllocator
{
public:
    // Tests register the address of a local object of this class. They must unregister its label
    // before the object goes out of scope, or the manager would keep a dangling pointer.
    EmptyAllocator() : BaseAllocator("ALLOC_EMPTY") {}
    void* Allocate(size_t, size_t) override { return nullptr; }
    void* Reallocate(void*, size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
    // Owning nothing, it cannot be taken for the owner of a block in the owner search.
    bool Owns(const void*) const override { return false; }
    size_t BlockSize(const void*) const override { return 0; }
};

class MemoryManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running.
        if (!StandardSetUp())
            GTEST_SKIP() << "the standard allocators are not set up in this process";
    }
};
}

TEST(MemoryLabels, NamesFollowTheLabelTable)
{
    // Labels in the custom range and values outside the table, such as -1, share one name, so a
    // log line alone does not tell custom labels apart.
    const struct { MemoryLabel label; const char* name; } cases[] = {
        {MemLabel::TempLabels, "TempLabels"}, {MemLabel::TempOverflow, "TempOverflow"},
        {MemLabel::NewDelete, "NewDelete"}, {MemLabel::Texture, "Texture"}, {MemLabel::BaseObject, "BaseObject"},
        {MemLabel::String, "String"}, {MemLabel::Yaml, "Yaml"}, {MemLabel::CADImporter, "CADImporter"},
        {MemLabel::AssetReference, "AssetReference"}, {MemLabel::CustomFirst, "Custom"},
        {MemLabel::CustomLast, "Custom"}, {-1, "Custom"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetMemoryLabelName(c.label), c.name) << c.label;
}

TEST_F(MemoryManagerTest, StandardAllocatorsAreRegisteredInOrder)
{
    const std::vector<std::string> expected = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT",
                                               "ALLOC_GFX", "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
    EXPECT_EQ(RegisteredNames(), expected);
    // The fallback allocator is kept outside the registered list, so code that walks the list does
    // not meet it.
    EXPECT_STREQ(Manager().GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
}

TEST_F(MemoryManagerTest, LabelsRouteToTheirAllocators)
{
    // In the system-heap build job temporaries have no allocator of their own in use and go to the
    // default one.
    const char* tempJob = kSystemHeap ? "ALLOC_DEFAULT" : "ALLOC_TEMP_JOB";
    const struct { MemoryLabel label; const char* allocator; } cases[] = {
        {MemLabel::TempJobAlloc, tempJob},
        {MemLabel::TempOverflow, "ALLOC_DEFAULT"},
        {MemLabel::Default, "ALLOC_DEFAULT"},
        {MemLabel::NewDelete, "IOS new_delete"},
        {MemLabel::Manager, "ALLOC_DEFAULT"},
        {MemLabel::DynamicGeometry, "ALLOC_GFX"},
        {MemLabel::VertexData, "ALLOC_GFX"},
        {MemLabel::ImmediateGeometry, "ALLOC_GFX"},
        {MemLabel::Geometry, "ALLOC_GFX"},
        {MemLabel::BatchedGeometry, "ALLOC_GFX"},
        {MemLabel::Particles, "ALLOC_DEFAULT"},
        {MemLabel::Texture, "ALLOC_GFX"},
        {MemLabel::BaseObject, "ALLOC_GAMEOBJECT"},
        {MemLabel::Profiler, "ALLOC_PROFILER"},
        {MemLabel::MemoryProfiler, "ALLOC_PROFILER"},
        {MemLabel::MemoryProfilerString, "ALLOC_PROFILER"},
        {MemLabel::String, "ALLOC_DEFAULT"},
        {MemLabel::AssetReference, "ALLOC_DEFAULT"},
    };
    for (const auto& c : cases)
    {
        // Checks the routing table first; the allocation that follows shows that a real block
        // comes from the allocator the table names.
        EXPECT_STREQ(Manager().AllocatorForLabel(c.label)->GetName(), c.allocator) << GetMemoryLabelName(c.label);
        void* block = MemoryAllocate(40, 16, c.label, 0, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr);
        if (c.label != MemLabel::TempJobAlloc || kSystemHeap)
        {
            EXPECT_EQ(OwnerName(block), c.allocator) << GetMemoryLabelName(c.label);
        }
        MemoryFree(block, c.label);
    }
    // TempAlloc may be served from a stack allocator belonging to one thread, so its shared
    // counterpart is the job label. Other labels come back unchanged, even a custom label that
    // nobody registered here.
    EXPECT_EQ(Manager().SharedLabelFor(MemLabel::TempAlloc), MemLabel::TempJobAlloc);
    EXPECT_EQ(Manager().SharedLabelFor(MemLabel::Texture), MemLabel::Texture);
    EXPECT_EQ(Manager().SharedLabelFor(MemLabel::CustomFirst + 5), MemLabel::CustomFirst + 5);
}

TEST_F(MemoryManagerTest, AlignmentRoundsUpToAPowerOfTwoOfAtLeast16)
{
    // Values below 16 are raised to 16 and others go up to the next power of two: 24 becomes 32,
    // 48 becomes 64, 5000 becomes 8192. An exact power such as 4096 stays.
    const struct { uint64_t asked, working; } cases[] = {
        {0, 16}, {1, 16}, {8, 16}, {16, 16}, {17, 32}, {24, 32}, {32, 32}, {48, 64}, {65, 128}, {100, 128},
        {4096, 4096}, {5000, 8192},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(MemoryManager::WorkingAlignment(c.asked), c.working) << c.asked;
        for (MemoryLabel label : {MemLabel::Default, MemLabel::NewDelete, MemLabel::Texture, MemLabel::TempAlloc})
        {
            void* block = MemoryAllocate(24, c.asked, label, 0, __FILE__, __LINE__);
            ASSERT_NE(block, nullptr);
            // The block must meet the rounded alignment, not just the requested one: asking for 24
            // has to give an address divisible by 32.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.working, 0u) << c.asked << " label " << label;
            MemoryFree(block, label);
        }
    }
    // The next power of two would be 2^64, which does not fit in 64 bits. The answer 0 marks this,
    // and an allocation with such an alignment is refused as an overflow.
    EXPECT_EQ(MemoryManager::WorkingAlignment((uint64_t(1) << 63) + 1), 0u);
}

TEST_F(MemoryManagerTest, SizeZeroGivesAUsableBlockAndNewOfZeroTakesFourBytes)
{
    char* block = static_cast<char*>(MemoryAllocate(0, 16, MemLabel::Default, 0, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    // A request for 0 bytes still yields a block with at least one writable byte.
    block[0] = 'x';
    EXPECT_GE(Manager().FindOwner(block)->BlockSize(block), 1u);
    MemoryFree(block, MemLabel::Default);

    // The global operator raises a size of 0 to 4 before it reaches the allocator. Under the
    // address sanitizer the size is reported exactly; otherwise the allocator may have rounded the
    // block up.
    void* object = operator new(0);
    ASSERT_NE(object, nullptr);
    BaseAllocator* owner = Manager().FindOwner(object);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "IOS new_delete");
#if defined(VEXRA_ADDRESS_SANITIZER)
    EXPECT_EQ(owner->BlockSize(object), 4u);
#else
    EXPECT_GE(owner->BlockSize(object), 4u);
#endif
    operator delete(object);
}

TEST_F(MemoryManagerTest, SizesNearTheTopOfTheAddressRangeOverflow)
{
    const uint64_t top = ~uint64_t(0);
    // The third and fourth sizes lie more than 65536 below the top, but adding alignment - 1 (15
    // and 255) brings them back to top - 65536 or past it. In the last case the size is tiny and
    // the alignment is what cannot be rounded up.
    const struct { uint64_t size, alignment; } cases[] = {
        {top, 16}, {top - 65536, 16}, {top - 65536 - 15, 16}, {top - 65536 - 200, 256}, {64, (uint64_t(1) << 63) + 1},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so that the counts of 1 refer to this request alone.
        LogCapture capture;
        EXPECT_EQ(MemoryAllocate(c.size, c.alignment, MemLabel::Default, 0, __FILE__, __LINE__), nullptr);
        EXPECT_EQ(CountMessages(capture, kOverflow, kLogModeErrorWithFile), 1) << c.size;
        // An overflow is refused before the system is asked for memory, so it must not be reported
        // as running out of it.
        EXPECT_FALSE(capture.Contains("Could not allocate memory: System out of memory!\n"));
        capture.Clear();
        // With this option the overflow is still logged, but as a warning and without the file
        // name that the caller passed in.
        EXPECT_EQ(MemoryAllocate(c.size, c.alignment, MemLabel::Texture, kAllocateOptionReturnNullOnFailure, __FILE__,
                                 __LINE__),
                  nullptr);
        EXPECT_EQ(CountMessages(capture, kOverflow, kLogModeWarning), 1) << c.size;
        EXPECT_EQ(capture.Messages().at(0).file, "");
    }

    // A failed resize leaves the block as it was.
    LogCapture capture;
    char* block = static_cast<char*>(VEXRA_MALLOC(MemLabel::Default, 32));
    memset(block, 0x5c, 32);
    // As with the C library's realloc, a null answer means the old block is still live and still
    // belongs to the caller. Assigning the result straight to the only pointer would lose the
    // block.
    EXPECT_EQ(MemoryReallocate(block, top - 10, 16, MemLabel::Default, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(CountMessages(capture, kOverflow, kLogModeErrorWithFile), 1);
    EXPECT_EQ(OwnerName(block), "ALLOC_DEFAULT");
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(block[i], 0x5c);
    MemoryFree(block, MemLabel::Default);
}

TEST_F(MemoryManagerTest, ThrowingNewThrowsAndNoThrowNewAnswersNull)
{
    LogCapture capture;
    volatile size_t hugeValue = ~size_t(0) - 8;   // opaque to the compiler's size checks
    const size_t huge = hugeValue;
    // Four throwing and four non-throwing forms follow. Each logs the overflow once, which makes
    // 8: the non-throwing forms are silent towards the caller but not in the log.
    EXPECT_THROW(Keep(operator new(huge)), std::bad_alloc);
    EXPECT_THROW(Keep(operator new[](huge)), std::bad_alloc);
    EXPECT_THROW(Keep(operator new(huge, std::align_val_t(64))), std::bad_alloc);
    EXPECT_THROW(Keep(operator new[](huge, std::align_val_t(64))), std::bad_alloc);
    EXPECT_EQ(operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(operator new[](huge, std::nothrow), nullptr);
    EXPECT_EQ(operator new(huge, std::align_val_t(64), std::nothrow), nullptr);
    EXPECT_EQ(operator new[](huge, std::align_val_t(64), std::nothrow), nullptr);
    EXPECT_EQ(CountMessages(capture, kOverflow, kLogModeErrorWithFile), 8);

    // The installed new-handler gets its chance before the exception.
    static int calls;
    // The counter is static because a new-handler is a plain function pointer, so the lambda
    // cannot capture. It is reset here in case the test runs more than once in a process.
    calls = 0;
    // operator new calls the handler and tries again for as long as one is installed. The handler
    // removes itself, so the second failure ends in the exception instead of an endless loop.
    std::set_new_handler([] {
        ++calls;
        std::set_new_handler(nullptr);
    });
    EXPECT_THROW(Keep(operator new(huge)), std::bad_alloc);
    EXPECT_EQ(calls, 1);
}

#if !defined(VEXRA_ADDRESS_SANITIZER) && !defined(VEXRA_THREAD_SANITIZER)
TEST_F(MemoryManagerTest, NewThatTheSystemCannotServeReportsThenThrows)
{
    LogCapture capture;
    // 2^50 bytes is 1125899906842624. That is far below the overflow limit, so the request reaches
    // the system and fails there.
    EXPECT_THROW(Keep(operator new(size_t(1) << 50)), std::bad_alloc);
    ASSERT_GE(capture.Count(), 1u);
    const std::string report = capture.Messages().back().message;
    EXPECT_EQ(capture.Messages().back().mode, uint32_t(kLogModeOutOfMemory));
    EXPECT_EQ(report.rfind("Could not allocate memory: System out of memory!\nTrying to allocate: 1125899906842624B "
                           "with 16 alignment. MemoryLabel: NewDelete\nAllocation happend at: Line:0 in Overloaded New\n",
                           0),
              0u)
        << report;
}
#endif

TEST_F(MemoryManagerTest, EveryOperatorFormGoesThroughTheNewDeleteAllocator)
{
    // An alignment above the default for new makes the compiler pick the aligned operator forms
    // for Wide, without a direct call as in the two cases further down.
    struct alignas(64) Wide { char bytes[64]; };
    int* one = new int(7);
    int* many = new int[10];
    Wide* wide = new Wide;
    Wide* wides = new Wide[3];
    int* quiet = new (std::nothrow) int(3);
    int* quietMany = new (std::nothrow) int[4];
    void* aligned = operator new(48, std::align_val_t(128));
    void* alignedQuiet = operator new[](48, std::align_val_t(256), std::nothrow);
    const void* blocks[] = {one, many, wide, wides, quiet, quietMany, aligned, alignedQuiet};
    // Checked while all eight blocks are live, since a freed block no longer has an owner to name.
    for (const void* block : blocks)
        EXPECT_EQ(OwnerName(block), "IOS new_delete");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 128, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(alignedQuiet) % 256, 0u);

    delete one;
    delete[] many;
    delete wide;
    delete[] wides;
    // The form of delete need not mirror the form of new exactly: a block from the non-throwing
    // new goes back through the sized delete, and the owner is found by address.
    operator delete(quiet, sizeof(int));
    operator delete[](quietMany, std::nothrow);
    operator delete(aligned, 48, std::align_val_t(128));
    operator delete[](alignedQuiet, std::align_val_t(256), std::nothrow);
    // Compares addresses without reading the blocks. An allocation placed between the deletes and
    // this loop could receive one of these addresses again and make the check fail.
    for (const void* block : blocks)
        EXPECT_EQ(Manager().FindOwner(block), nullptr);
}

TEST_F(MemoryManagerTest, AForeignOrInteriorPointerIsReportedAndNeverFreed)
{
    LogCapture capture;
    // A block of the C library: reported, and still the C library's afterwards.
    char* foreign = static_cast<char*>(malloc(64));
    // Four labels with different routes, and then the delete entry point, give five reports. The
    // label must not matter, because a block without an owner is refused in each case.
    for (MemoryLabel label : {MemLabel::Default, MemLabel::NewDelete, MemLabel::Texture, MemLabel::TempOverflow})
        MemoryFree(foreign, label);
    MemoryOperatorDelete(foreign);
    EXPECT_EQ(CountMessages(capture, kForeign, kLogModeErrorWithFile), 5);
    // Writing to the block and freeing it with the C library shows that the manager left it alone.
    memset(foreign, 1, 64);
    free(foreign);

    // Pointers into a live block, and values that are no heap pointer at all.
    capture.Clear();
    char* block = static_cast<char*>(VEXRA_MALLOC(MemLabel::Texture, 256));
    memset(block, 0x3c, 256);
    int local = 0;
    // block + 16 is aligned like a real block, so alignment alone cannot reject it. The integer
    // values at the end are not addresses this program could have mapped, so the search must
    // decide without reading near the pointer, which would crash.
    void* odd[] = {block + 16, block + 1, block + 255, &local, reinterpret_cast<void*>(uintptr_t(1)),
                   reinterpret_cast<void*>(uintptr_t(0xdead000000000000ull)),
                   reinterpret_cast<void*>(uintptr_t(0xffff800000000010ull)), reinterpret_cast<void*>(~uintptr_t(15))};
    for (void* p : odd)
    {
        EXPECT_EQ(Manager().FindOwner(p), nullptr);
        MemoryFree(p, MemLabel::Texture);
    }
    EXPECT_EQ(CountMessages(capture, kForeign, kLogModeErrorWithFile), int(sizeof(odd) / sizeof(odd[0])));
    // After eight refused frees the block must still be owned and hold its pattern.
    EXPECT_EQ(OwnerName(block), "ALLOC_GFX");
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(block[i], 0x3c);

    // A second free of the same block is caught the same way.
    capture.Clear();
    MemoryFree(block, MemLabel::Texture);
    // The first free ended the ownership, so the second finds no owner and becomes one report
    // instead of damage to the heap.
    MemoryFree(block, MemLabel::Texture);
    EXPECT_EQ(CountMessages(capture, kForeign, kLogModeErrorWithFile), 1);

    // Resizing a block nobody owns fails without touching it.
    capture.Clear();
    char* other = static_cast<char*>(malloc(16));
    // The manager cannot know the size of a foreign block and so cannot copy it. It answers null,
    // and the block stays with the C library.
    EXPECT_EQ(MemoryReallocate(other, 64, 16, MemLabel::Default, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(CountMessages(capture, kForeign, kLogModeErrorWithFile), 1);
    free(other);
}

// The global operators' blocks, small and large: a pointer into one and a second delete are
// reported, and the block stays whole until its own delete.
TEST_F(MemoryManagerTest, ADeleteOfAnInteriorPointerOrASecondDeleteIsReported)
{
    // Spans small blocks to large ones, since an allocator may manage different sizes in different
    // ways and each way has to recognise a pointer that is not the start of a block.
    const size_t sizes[] = {8, 100, 4096, 32768, 100000};
    for (size_t size : sizes)
    {
        LogCapture capture;
        char* block = new char[size];
        memset(block, 0x4d, size);
        // Offset 16 keeps the usual alignment. The 8-byte block is too short for that, so its last
        // byte at offset 7 is used; the next call tries offset 1.
        MemoryOperatorDelete(block + (size > 16 ? 16 : size - 1));
        MemoryOperatorDeleteArray(block + 1);
        EXPECT_EQ(CountMessages(capture, kForeign, kLogModeErrorWithFile), 2) << size;
        EXPECT_EQ(OwnerName(block), "IOS new_delete");
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(block[i], 0x4d) << size;
        capture.Clear();
        // Using a pointer after delete lets the compiler assume things about it. Keeping the
        // address as a volatile integer makes sure the second delete really happens with the same
        // value.
        volatile uintptr_t address = reinterpret_cast<uintptr_t>(block);
        delete[] block;
        EXPECT_EQ(capture.Count(), 0u) << size;
        MemoryOperatorDeleteArray(reinterpret_cast<void*>(address));
        EXPECT_EQ(CountMessages(capture, kForeign, kLogModeErrorWithFile), 1) << size;
    }
}

// Blocks a thread took and freed go back when it ends, and serve the next thread.
TEST_F(MemoryManagerTest, NewAndDeleteOnShortThreadsKeepServing)
{
    std::vector<std::string> owners;
    for (int round = 0; round < 20; ++round)
    {
        // The worker writes to owners without a lock. That works because each thread is joined
        // before the next one starts and before the main thread reads the list.
        std::thread worker([&] {
            std::vector<std::vector<int>*> lists;
            // The lengths run from 1 to 900 in a scattered order: i = 100 gives 1 + 1300 % 900 =
            // 401 elements. Both the vector object and its storage come from the global operators.
            for (int i = 0; i < 200; ++i)
                lists.push_back(new std::vector<int>(size_t(1 + i * 13 % 900), i));
            // Asked before the frees below, while the storage still has an owner.
            owners.push_back(OwnerName(lists.back()->data()));
            for (int i = 0; i < 200; ++i)
            {
                // Each list is filled with its own index, so a block handed out twice would show
                // up as a wrong value.
                EXPECT_EQ((*lists[size_t(i)])[0], i);
                delete lists[size_t(i)];
            }
        });
        worker.join();
    }
    for (const std::string& owner : owners)
        EXPECT_EQ(owner, "IOS new_delete");
}

TEST_F(MemoryManagerTest, ABlockFreedUnderAnotherLabelReachesItsOwner)
{
    // The first label allocates and the second frees. A wrong label must lead neither to a leak
    // nor to a free in the wrong heap.
    const MemoryLabel pairs[][2] = {
        {MemLabel::Texture, MemLabel::String},     {MemLabel::String, MemLabel::Texture},
        {MemLabel::BaseObject, MemLabel::Profiler}, {MemLabel::NewDelete, MemLabel::Default},
        {MemLabel::Default, MemLabel::NewDelete},   {MemLabel::Profiler, MemLabel::TempOverflow},
    };
    LogCapture capture;
    for (const auto& pair : pairs)
    {
        void* block = MemoryAllocate(100, 16, pair[0], 0, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr);
        // The owner is remembered before the free, because afterwards the search could no longer
        // find it. The same allocator is then asked whether it still holds the block.
        BaseAllocator* owner = Manager().FindOwner(block);
        ASSERT_NE(owner, nullptr);
        MemoryFree(block, pair[1]);
        EXPECT_FALSE(owner->Owns(block)) << GetMemoryLabelName(pair[0]) << " freed as " << GetMemoryLabelName(pair[1]);
    }
    // A mismatched label is not an error: nothing is logged.
    EXPECT_EQ(capture.Count(), 0u);

    // A job temporary freed under another label reaches the linear allocator: a second free
    // there is its "invalid pointer".
    if (!kSystemHeap)
    {
        void* job = MemoryAllocate(100, 16, MemLabel::TempJobAlloc, 0, __FILE__, __LINE__);
        EXPECT_EQ(OwnerName(job), "ALLOC_TEMP_JOB");
        MemoryFree(job, MemLabel::Default);
        EXPECT_EQ(capture.Count(), 0u);
        // Here the label routes straight to the linear allocator, which detects the second free
        // and logs its own message instead of the manager's report about foreign pointers.
        MemoryFree(job, MemLabel::TempJobAlloc);
        EXPECT_TRUE(capture.Contains("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));
    }
}

TEST_F(MemoryManagerTest, ReallocateEdgeCases)
{
    // Null allocates.
    char* block = static_cast<char*>(MemoryReallocate(nullptr, 64, 16, MemLabel::Texture, 0, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(OwnerName(block), "ALLOC_GFX");
    // A different value in each byte, so the checks after each move also catch data copied to a
    // shifted position.
    for (int i = 0; i < 64; ++i)
        block[i] = char(i);

    // Growing in the owning allocator keeps the data.
    block = static_cast<char*>(MemoryReallocate(block, 5000, 16, MemLabel::Texture, 0, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], char(i));

    // Under another label the block moves into that label's allocator.
    block = static_cast<char*>(MemoryReallocate(block, 32, 64, MemLabel::BaseObject, 0, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(OwnerName(block), "ALLOC_GAMEOBJECT");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    // The block shrank from 5000 to 32 bytes, so only the first 32 can have been carried over.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(block[i], char(i));

    // A move that cannot get its new block answers null and leaves the old one.
    EmptyAllocator empty;
    // Gives the next step a target allocator that always fails, which forces the move to stop
    // before anything is copied or freed.
    const MemoryLabel emptyLabel = Manager().RegisterCustomAllocator(&empty);
    ASSERT_GE(emptyLabel, MemLabel::CustomFirst);
    {
        LogCapture capture;
        EXPECT_EQ(MemoryReallocate(block, 128, 16, emptyLabel, kAllocateOptionReturnNullOnFailure, __FILE__, __LINE__),
                  nullptr);
        EXPECT_EQ(capture.Count(), 0u);
    }
    Manager().UnregisterCustomAllocator(emptyLabel);
    EXPECT_EQ(OwnerName(block), "ALLOC_GAMEOBJECT");
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(block[i], char(i));

    // Size 0 frees and answers null.
    BaseAllocator* owner = Manager().FindOwner(block);
    // The count is compared instead of the address, because it shows directly that the owner
    // released one block.
    const int32_t before = owner->AllocationCount();
    EXPECT_EQ(MemoryReallocate(block, 0, 16, MemLabel::BaseObject, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(owner->AllocationCount(), before - 1);
}

TEST_F(MemoryManagerTest, TempAllocWithoutAStackAllocatorIsServedAsTempOverflow)
{
    std::string allocName, reallocName;
    bool freed = false;
    // The worker only records results, and the checks run on the main thread after join. The new
    // thread has no stack allocator attached, so its temporary blocks come from the allocator that
    // also serves TempOverflow.
    std::thread worker([&] {
        void* block = MemoryAllocate(128, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
        allocName = OwnerName(block);
        // The resize has to take the same detour as the allocation, or the block would move to an
        // allocator this thread does not have.
        block = MemoryReallocate(block, 4096, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
        reallocName = OwnerName(block);
        BaseAllocator* owner = Manager().FindOwner(block);
        MemoryFree(block, MemLabel::TempAlloc);
        freed = owner != nullptr && !owner->Owns(block);
    });
    worker.join();
    EXPECT_EQ(allocName, "ALLOC_DEFAULT");
    EXPECT_EQ(reallocName, "ALLOC_DEFAULT");
    EXPECT_TRUE(freed);
}

TEST_F(MemoryManagerTest, TempAllocOnTheMainThreadUsesItsStackAllocator)
{
    if (kSystemHeap)
        GTEST_SKIP() << "the system-heap build serves temporary labels from the system heap";
    void* block = MemoryAllocate(128, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    // The main thread has a stack allocator attached, so here the label is served directly and not
    // through the overflow route.
    EXPECT_EQ(OwnerName(block), "ALLOC_TEMP_THREAD");
    MemoryFree(block, MemLabel::TempAlloc);
}

TEST_F(MemoryManagerTest, CustomLabelsServeFromTheirAllocatorAndUnknownLabelsFromDefault)
{
    EmptyAllocator first, second;
    const MemoryLabel a = Manager().RegisterCustomAllocator(&first);
    const MemoryLabel b = Manager().RegisterCustomAllocator(&second);
    ASSERT_GE(a, MemLabel::CustomFirst);
    // Labels are handed out in sequence while no entry has been freed.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Manager().AllocatorForLabel(a), &first);
    EXPECT_EQ(Manager().AllocatorForLabel(b), &second);
    Manager().UnregisterCustomAllocator(a);
    // The freed entry is the next one handed out.
    EXPECT_EQ(Manager().RegisterCustomAllocator(&first), a);
    Manager().UnregisterCustomAllocator(a);
    Manager().UnregisterCustomAllocator(b);

    // An unregistered label, the last custom label, a negative one and one far out of range all
    // fall back to the default allocator, so a bad label still gets memory and can free it.
    for (MemoryLabel label : {MemoryLabel(a), MemoryLabel(MemLabel::CustomLast), MemoryLabel(-7), MemoryLabel(100000)})
    {
        EXPECT_STREQ(Manager().AllocatorForLabel(label)->GetName(), "ALLOC_DEFAULT") << label;
        void* block = MemoryAllocate(32, 16, label, 0, __FILE__, __LINE__);
        EXPECT_EQ(OwnerName(block), "ALLOC_DEFAULT");
        MemoryFree(block, label);
    }
}

TEST_F(MemoryManagerTest, OutOfMemoryReportNamesTheRequestAndEveryAllocator)
{
    EmptyAllocator empty;
    const MemoryLabel label = Manager().RegisterCustomAllocator(&empty);
    ASSERT_GE(label, MemLabel::CustomFirst);
    LogCapture capture;
    // The number is passed as an ordinary argument and the report must repeat it. With the
    // invented file name, it shows that the text comes from the arguments.
    const int line = __LINE__ + 1;
    // The request asks for alignment 24, while the report names the rounded value 32.
    EXPECT_EQ(MemoryAllocate(1000, 24, label, 0, "Some/File.cpp", line), nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    // A copy, because the capture is cleared further down while the message is still needed for
    // comparison.
    const CapturedMessage report = capture.Messages()[0];
    EXPECT_EQ(report.mode, uint32_t(kLogModeOutOfMemory));
    std::string expected = "Could not allocate memory: System out of memory!\nTrying to allocate: 1000B with 32 "
                           "alignment. MemoryLabel: Custom\nAllocation happend at: Line:" +
                           std::to_string(line) + " in Some/File.cpp\nMemory overview\n\n";
    ASSERT_EQ(report.message.substr(0, expected.size()), expected);
    // One line per registered allocator, in registration order, with its figures.
    std::string rest = report.message.substr(expected.size());
    for (const std::string& name : RegisteredNames())
    {
        const std::string prefix = "[ " + name + " ] used: ";
        // Each pass requires the next line to belong to the next allocator and then cuts that line
        // off, so a missing, extra or misplaced line makes the test fail.
        ASSERT_EQ(rest.compare(0, prefix.size(), prefix), 0) << rest;
        const size_t end = rest.find('\n');
        const std::string lineText = rest.substr(0, end + 1);
        size_t used, peak, reserved;
        // Three successful conversions prove that all three figures are present. Their values
        // change from run to run and are not compared with fixed numbers.
        ASSERT_EQ(sscanf(lineText.c_str() + prefix.size(), "%zuB | peak: %zuB | reserved: %zuB", &used, &peak,
                         &reserved),
                  3)
            << lineText;
        ASSERT_EQ(lineText.substr(lineText.size() - 3), "B \n");
        // A peak of 0 is accepted as "not tracked": used is then compared with itself. Otherwise
        // the use may not exceed the peak.
        EXPECT_LE(used, peak == 0 ? used : peak) << name;
        rest = rest.substr(end + 1);
    }
    // Nothing may follow the last allocator's line.
    EXPECT_EQ(rest, "");
    EXPECT_NE(capture.Console().find(report.message), std::string::npos);

    // With ReturnNullOnFailure the failure is silent.
    capture.Clear();
    EXPECT_EQ(MemoryAllocate(1000, 16, label, kAllocateOptionReturnNullOnFailure, "", 0), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
    Manager().UnregisterCustomAllocator(label);

    // The label name comes from the table.
    capture.Clear();
    // Called directly, without a failed allocation, so the label name, line and file can be
    // checked for a built-in label.
    ReportOutOfMemory(4096, 16, MemLabel::Texture, 7, "Texture.cpp");
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message.rfind("Could not allocate memory: System out of memory!\nTrying to allocate: "
                                                  "4096B with 16 alignment. MemoryLabel: Texture\nAllocation happend "
                                                  "at: Line:7 in Texture.cpp\nMemory overview\n\n",
                                                  0),
              0u);
}

// A peak window counts from its opening: what was held or freed before is not in its rise, what
// is taken inside is, under a label's allocator and through the global operators alike (blocks
// past the size classes; every block in the system-heap builds), and it stays after the free.
TEST_F(MemoryManagerTest, APeakWindowRisesByWhatWasTakenSinceItOpened)
{
    // 1 MiB, large enough to stand out from small allocations made meanwhile; the limits below
    // leave a quarter of a block for those.
    constexpr size_t kBlock = 1 << 20;
    void* before = VEXRA_MALLOC(MemLabel::Shader, kBlock);
    VEXRA_FREE(MemLabel::Shader, before);   // the allocator's peak is a block above its use now
    void* held = VEXRA_MALLOC(MemLabel::Default, kBlock);
    MemoryPeakWindow window;
    // If the window compared with the old peak or counted blocks already held, the rise would be
    // off by about a whole block.
    EXPECT_LT(window.RiseBytes(), kBlock / 4);
    void* labelled = VEXRA_MALLOC(MemLabel::Shader, kBlock);
    VEXRA_FREE(MemLabel::Shader, labelled);
    // The labelled block is already free when these two blocks are taken, so no more than two are
    // live at once. The rise is still three, because each allocator's own rise is added: 1 + 2.
    std::vector<uint8_t>* global = new std::vector<uint8_t>(2 * kBlock);
    Keep(global->data());
    delete global;
    EXPECT_GE(window.RiseBytes(), 3 * kBlock);
    EXPECT_LT(window.RiseBytes(), 3 * kBlock + kBlock / 4);
    VEXRA_FREE(MemLabel::Default, held);
    // A new window starts from the present use and ignores the three blocks that the earlier one
    // recorded.
    MemoryPeakWindow later;
    EXPECT_LT(later.RiseBytes(), kBlock / 4);
}

TEST(MemoryManagerLifecycle, BeforeSetUpEveryLabelIsServedByTheFallback)
{
    // A separate manager that is never set up, so the process-wide one stays as it is. The calls
    // below use its members, since the global functions go to the other manager.
    MemoryManager fresh;
    EXPECT_FALSE(fresh.IsActive());
    EXPECT_STREQ(fresh.GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
    for (MemoryLabel label : {MemLabel::TempAlloc, MemLabel::TempJobAlloc, MemLabel::NewDelete, MemLabel::Texture,
                              MemLabel::BaseObject, MemLabel::String})
    {
        EXPECT_EQ(fresh.AllocatorForLabel(label), fresh.GetFallbackAllocator()) << label;
        void* block = fresh.Allocate(48, 16, label, 0, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(fresh.FindOwner(block), fresh.GetFallbackAllocator());
        fresh.Deallocate(block, label);
        EXPECT_FALSE(fresh.GetFallbackAllocator()->Owns(block));
    }
    // Before set-up a block nobody owns is left alone without a report.
    LogCapture capture;
    char* foreign = static_cast<char*>(malloc(32));
    // Once set up, the manager reports such a pointer. Before that it ignores the pointer, and the
    // C library can still free the block.
    fresh.Deallocate(foreign, MemLabel::Default);
    EXPECT_EQ(capture.Count(), 0u);
    free(foreign);
}

TEST(MemoryManagerLifecycle, AfterTeardownTheFallbackServesAndOldBlocksStillReachTheirOwners)
{
    if (!StandardSetUp())
        GTEST_SKIP() << "the standard allocators are not set up in this process";
    const std::string style = testing::FLAGS_gtest_death_test_style;
    // The "threadsafe" style starts the test program afresh for the child process instead of
    // continuing from a fork, which matters when other threads may exist. The previous style is
    // restored at the end.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Teardown cannot be undone within a process, so it runs in a child. Failed expectations there
    // would not reach the parent, so the results are gathered in ok and passed on as the exit code
    // and the text on stderr. _exit skips the static destructors, so the verdict depends on these
    // steps alone.
    EXPECT_EXIT(
        {
            char* before = static_cast<char*>(MemoryAllocate(64, 16, MemLabel::Texture, 0, __FILE__, __LINE__));
            char* moving = static_cast<char*>(MemoryAllocate(64, 16, MemLabel::Default, 0, __FILE__, __LINE__));
            memset(moving, 0x71, 64);
            int* object = new int(5);
            Manager().DetachThread();
            bool ok = !Manager().IsActive() && Manager().GetRegisteredAllocatorCount() == 0 &&
                      Manager().IsSetUp() && Manager().GetThreadLocalAllocator() == nullptr;
            for (MemoryLabel label : {MemLabel::TempAlloc, MemLabel::NewDelete, MemLabel::Texture})
            {
                // After teardown each label, temporary ones included, must lead to the fallback,
                // and a new block must really be owned by it.
                ok = ok && Manager().AllocatorForLabel(label) == Manager().GetFallbackAllocator();
                void* block = MemoryAllocate(32, 16, label, 0, __FILE__, __LINE__);
                ok = ok && Manager().FindOwner(block) == Manager().GetFallbackAllocator();
                MemoryFree(block, label);
            }
            // Blocks of the heap allocators still go back to them (the static destructors that run
            // after teardown rely on it); a resize moves them into the fallback heap.
            BaseAllocator* gfx = Manager().FindOwner(before);
            ok = ok && gfx != nullptr && strcmp(gfx->GetName(), "ALLOC_GFX") == 0;
            MemoryFree(before, MemLabel::Texture);
            ok = ok && !gfx->Owns(before);
            BaseAllocator* newDelete = Manager().FindOwner(object);
            ok = ok && newDelete != nullptr && strcmp(newDelete->GetName(), "IOS new_delete") == 0;
            volatile uintptr_t objectAddress = reinterpret_cast<uintptr_t>(object);
            delete object;
            ok = ok && !newDelete->Owns(reinterpret_cast<void*>(objectAddress));
            moving = static_cast<char*>(MemoryReallocate(moving, 128, 16, MemLabel::Default, 0, __FILE__, __LINE__));
            ok = ok && Manager().FindOwner(moving) == Manager().GetFallbackAllocator() && moving[63] == 0x71;
            MemoryFree(moving, MemLabel::Default);
            // Attaching again does not set the manager up a second time.
            Manager().AttachMainThread();
            ok = ok && !Manager().IsActive();
            fprintf(stderr, ok ? "teardown ok\n" : "teardown wrong\n");
            fflush(stderr);
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "teardown ok");
    testing::FLAGS_gtest_death_test_style = style;
}
