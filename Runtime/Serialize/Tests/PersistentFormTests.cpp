// The stored forms of the small value records every class stores: the float colour (compact node,
// hidden channels, a missing channel keeping its value), the engine's rectangle (version 2) and
// the byte colour's conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
// A colour as older data stored it: no "a".
struct StoredRGB
{
    float r = 0, g = 0, b = 0;
    static constexpr bool kMightContainPPtr = false;
    // The first test below expects this same type name for ColorRGBAf, so in the tree the old and
    // the current colour differ by their fields and not by their type.
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
    }
};
template <class Colour>
struct Holder
{
    Colour colour{};
    Rectf rect{};
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Both forms of the holder use the same field names, which lets data written from the old
        // one be matched by name when it is read into the current one.
        transfer.Transfer(colour, "m_Color");
        transfer.Transfer(rect, "m_Rect");
    }
};

template <class T>
dynamic_array<uint8_t> Write(T& value)
{
    // The writer works through cacher, and cacher fills bytes, so they are declared in this order
    // and destroyed in reverse.
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(value, "Base");
    // Fixes the final size of bytes, so it has to come before the return.
    writer.CompleteWriting();
    return bytes;
}
}  // namespace

TEST(PersistentFormTests, ColourAndRectangleTypeTrees)
{
    Holder<ColorRGBAf> holder;
    TypeTree tree;
    GenerateTypeTreeOfValue(holder, "Base", tree);
    const TypeTreeIterator colour = tree.Root().FindChild("m_Color");
    ASSERT_FALSE(colour.IsNull());
    EXPECT_STREQ(colour.Type(), "ColorRGBA");
    // Masking with the flag itself leaves other bits of the node out of the check.
    EXPECT_EQ(colour.GetNode().m_MetaFlag & kTransferAsCompactValue, kTransferAsCompactValue);
    const char* channels[] = {"r", "g", "b", "a"};
    TypeTreeIterator child = colour.FirstChild();
    for (const char* name : channels)
    {
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), name);
        EXPECT_STREQ(child.Type(), "float");
        EXPECT_EQ(child.GetNode().m_ByteSize, 4);
        EXPECT_EQ(child.GetNode().m_MetaFlag & kHideInEditorMask, kHideInEditorMask);  // and the inherited compact flag
        child = child.NextSibling();
    }
    const TypeTreeIterator rect = tree.Root().FindChild("m_Rect");
    ASSERT_FALSE(rect.IsNull());
    EXPECT_STREQ(rect.Type(), "Rectf");
    EXPECT_EQ(rect.GetNode().m_Version, 2);
    const char* sides[] = {"x", "y", "width", "height"};
    child = rect.FirstChild();
    for (const char* name : sides)
    {
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), name);
        // The whole word is compared here, unlike for the colour's channels: the sides carry no
        // flags, neither their own nor inherited ones.
        EXPECT_EQ(child.GetNode().m_MetaFlag, 0u);
        child = child.NextSibling();
    }
}

TEST(PersistentFormTests, StoredColourWithoutAlphaKeepsTheAlphaInMemory)
{
    Holder<StoredRGB> old;
    old.colour = {0.25f, 0.5f, 0.75f};
    old.rect = Rectf{1, 2, 3, 4};
    TypeTree tree;
    GenerateTypeTreeOfValue(old, "Base", tree);
    const dynamic_array<uint8_t> bytes = Write(old);
    // Three floats of colour and four of rectangle, with no names or padding between them.
    ASSERT_EQ(bytes.size(), 12u + 16u);

    Holder<ColorRGBAf> current;
    // The 9s must be overwritten by stored values, while 0.625 must survive. It differs from the
    // stored channels and is exact in binary, so comparing with == is sound.
    current.colour = ColorRGBAf(9, 9, 9, 0.625f);
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    // The reader gets the tree of the old holder, since that is what describes the bytes. Init
    // hands back the cache, which must be pointed at the data before the transfer starts.
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::Test);
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(current, "Base");
    reader.EndReading();
    EXPECT_EQ(current.colour, ColorRGBAf(0.25f, 0.5f, 0.75f, 0.625f));
    EXPECT_EQ(current.rect, (Rectf{1, 2, 3, 4}));
}

TEST(PersistentFormTests, ByteColourConversionClampsAndRounds)
{
    struct Case
    {
        ColorRGBAf in;
        ColorRGBA32 out;
    };
    // Expected bytes are the clamped channel times 255, rounded to nearest: 1.2 clamps to 1 and
    // gives 255, -0.1 gives 0, 0.5 gives 127.5 and so 128, 0.998 gives 254.49 and so 254, and
    // 0.002 gives 0.51 and so 1. Plain truncation would turn the 0.5 case into 127.
    const Case cases[] = {
        {ColorRGBAf(1.2f, -0.1f, 0.5f, 1.0f), ColorRGBA32(255, 0, 128, 255)},
        {ColorRGBAf(0.0f, 1.0f, 0.998f, 0.002f), ColorRGBA32(0, 255, 254, 1)},
        {ColorRGBAf(0.001f, 0.5019608f, 0.25f, 0.75f), ColorRGBA32(0, 128, 64, 191)},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 converted(0, 0, 0, 0);
        converted.Set(c.in);
        EXPECT_EQ(converted, c.out) << c.in.r << " " << c.in.g << " " << c.in.b << " " << c.in.a;
    }
}
