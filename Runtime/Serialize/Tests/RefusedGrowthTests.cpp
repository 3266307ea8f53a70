// Both binary readers with a destination that cannot grow: a stored count or length that passes
// the bound of the remaining bytes but whose array or string the allocator refuses must stop the
// read with an error, never fill storage that is not there or read the elements on as the next
// fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
// Serves blocks up to 64 KiB from the default allocator and refuses larger ones, as a device out
// of memory would refuse a huge stored count.
class RefusingLargeAllocator : public BaseAllocator
{
public:
    static constexpr size_t kLimit = 65536;
    RefusingLargeAllocator() : BaseAllocator("ALLOC_REFUSING_LARGE") {}
    void* Allocate(size_t size, size_t alignment) override
    {
        return size > kLimit ? nullptr : Delegate()->Allocate(size, alignment);
    }
    void* Reallocate(void* block, size_t size, size_t alignment) override
    {
        return size > kLimit ? nullptr : Delegate()->Reallocate(block, size, alignment);
    }
    void Deallocate(void* block) override { Delegate()->Deallocate(block); }
    bool Owns(const void* block) const override { return Delegate()->Owns(block); }
    size_t BlockSize(const void* block) const override { return Delegate()->BlockSize(block); }

private:
    static BaseAllocator* Delegate() { return GetMemoryManager().AllocatorForLabel(MemLabel::Default); }
};

// A field, then a number: the number must read as 0 once the field stopped the read.
template <class Field>
struct FieldThenNumber
{
    explicit FieldThenNumber(MemoryLabel label) : field(label) {}
    Field field;
    int32_t after = 0;
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "FieldThenNumber"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(field, "m_Field");
        transfer.Transfer(after, "m_After");
    }
};

struct ReadOutcome
{
    bool failed = false;
    size_t size = 0;
    int32_t after = -1;
    bool outOfMemoryReported = false;
    bool corruptionReported = false;
};

// Writes a source whose field holds count elements, then reads it with the streamed reader (or
// the checked one over the source's type tree) into a destination of the refusing label.
template <class Field>
ReadOutcome ReadIntoRefusingField(bool checked, TransferOptions options, void (*fill)(Field&, size_t), size_t count,
                                  MemoryLabel refusing)
{
    FieldThenNumber<Field> source(MemLabel::Test);
    fill(source.field, count);
    source.after = 0x61616161;
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    {
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(kNoTransferOptions);
        writer.SetCacheWriter(cacher);
        writer.Transfer(source, "Base");
        EXPECT_TRUE(writer.CompleteWriting());
    }
    if ((options & kSwapEndianess) != 0)
    {
        // The field's count as the swapped reader takes it; the elements' bytes do not matter.
        int32_t stored = 0;
        std::memcpy(&stored, bytes.data(), 4);
        stored = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(stored)));
        std::memcpy(bytes.data(), &stored, 4);
    }

    ReadOutcome outcome;
    LogCapture capture;
    FieldThenNumber<Field> destination(refusing);
    MemoryCacheReader cacher(bytes);
    if (checked)
    {
        TypeTree tree;
        GenerateTypeTreeOfValue(source, "Base", tree);
        CheckedBinaryReader reader;
        CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), options, refusing);
        cache.InitRead(cacher, 0, bytes.size());
        reader.Transfer(destination, "Base");
        reader.EndReading();
        outcome.failed = reader.HasFailed();
    }
    else
    {
        StreamedBinaryRead reader;
        reader.Init(options, refusing);
        reader.InitRead(cacher, 0, bytes.size());
        reader.Transfer(destination, "Base");
        reader.EndReading();
        outcome.failed = reader.HasFailed();
    }
    outcome.size = destination.field.size();
    outcome.after = destination.after;
    for (const CapturedMessage& message : capture.Messages())
    {
        outcome.outOfMemoryReported |= message.mode == uint32_t(kLogModeOutOfMemory);
        outcome.corruptionReported |= message.message.find("is corrupted!") != std::string::npos;
    }
    return outcome;
}

void FillBytes(dynamic_array<uint8_t>& field, size_t count)
{
    field.resize_initialized(count, 0x61);
}
void FillInts(dynamic_array<int32_t>& field, size_t count)
{
    field.resize_initialized(count, 0x61616161);
}
void FillStrings(dynamic_array<core::string>& field, size_t count)
{
    field.resize_initialized(count, core::string());
}
void FillText(core::string& field, size_t count)
{
    field.resize(count, 'a');
}
}  // namespace

TEST(RefusedGrowthTests, ACountWhoseStorageIsRefusedStopsBothReadersWithAnError)
{
    RefusingLargeAllocator allocator;
    const MemoryLabel refusing = GetMemoryManager().RegisterCustomAllocator(&allocator);
    ASSERT_GE(refusing, MemLabel::CustomFirst);
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "checked reader" : "streamed reader");
        struct Case
        {
            const char* what;
            ReadOutcome (*read)(bool checked, MemoryLabel refusing);
        };
        using Ints = dynamic_array<int32_t>;
        using Strings = dynamic_array<core::string>;
        using Bytes = dynamic_array<uint8_t>;
        const Case cases[] = {
            {"ints read one by one (swapped)",
             [](bool c, MemoryLabel l) { return ReadIntoRefusingField<Ints>(c, kSwapEndianess, &FillInts, 300000, l); }},
            {"strings read one by one",
             [](bool c, MemoryLabel l) { return ReadIntoRefusingField<Strings>(c, 0, &FillStrings, 100000, l); }},
            {"bytes read as one block",
             [](bool c, MemoryLabel l) { return ReadIntoRefusingField<Bytes>(c, 0, &FillBytes, 1 << 20, l); }},
            {"ints read as one block",
             [](bool c, MemoryLabel l) { return ReadIntoRefusingField<Ints>(c, 0, &FillInts, 300000, l); }},
            {"a string",
             [](bool c, MemoryLabel l) { return ReadIntoRefusingField<core::string>(c, 0, &FillText, 1 << 20, l); }},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            const ReadOutcome outcome = c.read(checked, refusing);
            EXPECT_TRUE(outcome.failed);
            EXPECT_TRUE(outcome.outOfMemoryReported);
            EXPECT_TRUE(outcome.corruptionReported);
            EXPECT_EQ(outcome.size, 0u);
            EXPECT_EQ(outcome.after, 0);
        }
    }
    // A count the allocator serves still reads.
    const ReadOutcome small =
        ReadIntoRefusingField<dynamic_array<uint8_t>>(false, kNoTransferOptions, &FillBytes, 1000, refusing);
    EXPECT_FALSE(small.failed);
    EXPECT_EQ(small.size, 1000u);
    EXPECT_EQ(small.after, 0x61616161);
    GetMemoryManager().UnregisterCustomAllocator(refusing);
}
