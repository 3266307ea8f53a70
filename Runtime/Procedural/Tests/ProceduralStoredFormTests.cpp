/*
 * Tests the serialized form of procedural materials and textures. The fixture fills objects with
 * telling values, writes them to bytes and reads them back with a plain reader, which takes fields
 * in order, and a checked one, which follows a type tree. Other tests pin the field order and
 * types, read older layouts, and patch or hand-build streams to reach values the writer would not
 * produce. Writing and remapping can change the object they work on, so most checks depend on
 * whether the source is looked at before or after a write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
// Supplies filled objects and the helpers that write and read them. The objects refer to others by
// instance ID alone, and the tests here do not need those to exist.
class ProceduralStore : public ProceduralObjectModel
{
public:
    // A material with every member away from its default.
    ProceduralMaterial& FullMaterial()
    {
        ProceduralMaterial& material = Make<ProceduralMaterial>();
        material.SetName("Bricks");
        material.SetSize(10, 11);
        material.SetGenerateMipmaps(false);
        // The IDs from 300 up stand apart from those the object holds otherwise, and the remapper
        // test picks them out by that limit.
        material.GetTextures() = {PPtr<ProceduralTexture>::FromInstanceID(300), PPtr<ProceduralTexture>::FromInstanceID(302)};
        // Bit 0x20000 is left out on purpose, as it does not survive writing and loading and would
        // make the round trip compare unequal.
        material.SetFlags(0x1084);
        material.SetLoadingBehavior(kProceduralLoadingCache);
        material.SetSubstancePackage(PPtr<SubstanceArchive>::FromInstanceID(400));
        material.SetPrototypeName("bricks");
        material.SetAnimationUpdateRate(17);
        material.SetHash(Hash128(0x0102030405060708ull, 0x1112131415161718ull));
        SubstanceInput color;
        color.name = "color";
        color.label = "Colour";
        color.group = "Look";
        color.visibleIf = "true";
        color.type = 3;
        color.value.scalar[0] = 0.5f;
        color.value.scalar[3] = 1.0f;
        color.value.texture = PPtr<Texture2D>::FromInstanceID(500);
        color.internalType = 3;
        color.internalIndex = 2;
        color.internalIdentifier = 1;
        color.componentLabels = {"R", "G", "B", "A"};
        color.minimum = 0;
        color.maximum = 1;
        color.step = 0.25f;
        // Contains bit 8, which loading sets, and lacks bit 4, which loading clears. The value
        // therefore passes a load unchanged, as a comparison of bytes requires.
        color.flags = 0x18;
        color.alteredTexturesUID = {10, 11};
        SubstanceInput pattern;
        pattern.name = "pattern";
        pattern.type = kSubstanceInputTypeEnum;
        pattern.internalType = 4;
        pattern.enumValues = {{0, "running"}, {1, "stack"}};
        material.GetInputs() = {color, pattern};
        return material;
    }
    ProceduralTexture& FullTexture()
    {
        ProceduralTexture& texture = Make<ProceduralTexture>();
        texture.SetName("Bricks_baseColor");
        texture.SetSubstanceMaterial(PPtr<ProceduralMaterial>::FromInstanceID(600));
        SubstanceOutputDescription& output = texture.GetOutput();
        // The halves of the two 64-bit identifiers differ, 10 and 12 in one, 11 and 13 in the
        // other, so exchanged halves or exchanged fields would show.
        output = {1, 2, 3, false, true, 5, (uint64_t(10) << 32) | 12, (uint64_t(11) << 32) | 13};
        texture.GetSettings().m_FilterMode = 2;
        texture.GetSettings().m_WrapMode = 1;
        texture.SetLightmapFormat(4);
        texture.SetStoredColorSpaceNoApply(1);
        // Five bytes is not a multiple of four, so the stream has to pad them to eight. The data
        // need not fit the parameters, since nothing is uploaded here.
        texture.GetBakedData() = {1, 2, 3, 4, 5};
        texture.SetBakedParameters({2, 2, 1, 4});
        texture.SetTextureParameters({4, 4, 3, 4});
        return texture;
    }
    // Written in the byte order of options.
    static TransferBytes Write(Object& object, TransferOptions options) { return WriteObjectBytes(object, options); }
    // Reads bytes by the layout the tree describes, so tree, bytes and options must come from the
    // same kind of write. The failure state is asked for after EndReading, once the whole object
    // has been read.
    static void ReadChecked(Object& object, const TypeTree& tree, const TransferBytes& bytes, TransferOptions options)
    {
        MemoryCacheReader cacher(bytes);
        CheckedBinaryReader reader;
        CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), options, MemLabel::Test);
        cache.InitRead(cacher, 0, bytes.size());
        ReadObjectChecked(object, reader);
        reader.EndReading();
        EXPECT_FALSE(reader.HasFailed());
    }
    // Written, read by the plain and the checked reader in that byte order, written again.
    template <class T>
    void ExpectRoundTrips(T& (ProceduralStore::*make)())
    {
        for (const TransferOptions options : {TransferOptions(kNoTransferOptions), TransferOptions(kSwapEndianess)})
        {
            // Made anew for each byte order, because writing may alter the object.
            T& source = (this->*make)();
            const TransferBytes bytes = Write(source, options);
            TypeTree tree;
            GenerateTypeTree(source, tree, options);
            T& plain = Make<T>();
            ASSERT_TRUE(ReadObjectBytes(plain, bytes, options));
            // Comparing a second write covers the members at once: one that the reader dropped
            // would keep its default and change the bytes, which is why the sources stay away from
            // defaults.
            EXPECT_TRUE(Write(plain, options) == bytes) << "plain reader, options " << options;
            T& checked = Make<T>();
            ReadChecked(checked, tree, bytes, options);
            EXPECT_TRUE(Write(checked, options) == bytes) << "checked reader, options " << options;
            // The remapper changes nothing when it returns what it is given.
            RemapPPtrTransfer remapper(kNoTransferOptions, true);
            struct Same : GenerateIDFunctor
            {
                int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override { return id; }
            } same;
            remapper.SetGenerateIDFunctor(&same);
            // The remapper walks the same members as a read or write does, so writing again
            // afterwards shows whether the walk disturbed one of them.
            checked.VirtualTransfer(remapper);
            EXPECT_TRUE(Write(checked, options) == bytes) << "remapper, options " << options;
        }
    }
};

TEST_F(ProceduralStore, BothClassesRoundTripInEveryKindAndBothByteOrders)
{
    ExpectRoundTrips<ProceduralMaterial>(&ProceduralStore::FullMaterial);
    ExpectRoundTrips<ProceduralTexture>(&ProceduralStore::FullTexture);
}

// Lists the direct children of the root as "name:type", from the field called first onwards and
// including it. This leaves out the fields of the base classes that come earlier. If no field has
// that name the list is empty.
std::vector<std::string> FieldsAfter(const TypeTree& tree, const char* first)
{
    std::vector<std::string> names;
    bool on = false;
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
    {
        on = on || std::string(child.Name()) == first;
        if (on)
            names.push_back(std::string(child.Name()) + ":" + child.Type());
    }
    return names;
}

// Pins the stored layout itself. A field that is moved, renamed or given another type could still
// pass the round trips, because writer and reader would change together, but data already stored
// would no longer match.
TEST_F(ProceduralStore, FieldsInStreamOrderWithTheirTypes)
{
    TypeTree material;
    GenerateTypeTree(FullMaterial(), material, kNoTransferOptions);
    EXPECT_EQ(FieldsAfter(material, "m_Width"),
              (std::vector<std::string>{"m_Width:int", "m_Height:int", "m_GenerateMipmaps:bool", "m_Textures:vector",
                                        "m_Flags:unsigned int", "m_LoadingBehavior:int",
                                        "m_SubstancePackage:PPtr<SubstanceArchive>", "m_Inputs:vector",
                                        "m_PrototypeName:string", "m_AnimationUpdateRate:int", "m_Hash:Hash128"}));
    EXPECT_EQ(material.Root().GetNode().m_Version, 6);
    TypeTree texture;
    GenerateTypeTree(FullTexture(), texture, kNoTransferOptions);
    EXPECT_EQ(FieldsAfter(texture, "m_SubstanceMaterial"),
              (std::vector<std::string>{
                  "m_SubstanceMaterial:PPtr<ProceduralMaterial>", "m_SubstanceTextureUID:UInt64", "Type:int",
                  "AlphaSource:int", "m_AlphaSourceUID:UInt64", "AlphaSourceIsGrayscale:bool",
                  "m_AlphaSourceIsInverted:bool", "m_Mipmaps:int", "Format:int", "m_TextureSettings:GLTextureSettings",
                  "m_BakedData:vector", "m_BakedParameters:TextureParameters", "m_TextureParameters:TextureParameters",
                  "m_LightmapFormat:int", "m_ColorSpace:int"}));
}

// Older material layouts: just the members that decide the corrections.
struct MaterialV2
{
    int32_t version = 2;
    // Decides whether m_MaximumSize is in the stream at all, to test the read both with the member
    // and without it.
    bool withSize = true;
    int32_t maximumSize = 10;
    uint32_t flags = 0x1005;
    static const char* GetTypeString() { return "ProceduralMaterial"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        // These layouts have no prototype name, and the read is expected to fill it from this one.
        core::string name("Old");
        transfer.Transfer(name, "m_Name");
        if (withSize)
            transfer.Transfer(maximumSize, "m_MaximumSize");
        // Written from version 3 on. The two differ from each other and from 10, so the result
        // shows which member the size came from.
        int32_t width = 5, height = 6;
        if (version >= 3)
        {
            transfer.Transfer(width, "m_Width");
            transfer.Transfer(height, "m_Height");
        }
        transfer.Transfer(flags, "m_Flags");
    }
};

TEST_F(ProceduralStore, CheckedReadsOfOlderLayouts)
{
    struct Case
    {
        int32_t version;
        bool withSize;
        uint32_t storedFlags;
        int32_t size[2];
        uint32_t flags;
        int32_t behavior;
    };
    // In version 2 the single size gives both sides, so 10 becomes 10 by 10, and without it the
    // result is 9 by 9. Version 3 takes 5 by 6 from the stream even if the old size is there too.
    // Flag bit 1 turns into loading behavior 1 and is removed: 0x1005 becomes 0x1004 with behavior
    // 1, while 0x1004 gives behavior 0. Bit 0x20000 is dropped, so 0x21005 also ends as 0x1004.
    const Case cases[] = {
        {2, true, 0x1005, {10, 10}, 0x1004, 1},   {2, false, 0x1004, {9, 9}, 0x1004, 0},
        {3, true, 0x21005, {5, 6}, 0x1004, 1},    {3, false, 0x20000, {5, 6}, 0, 0},
    };
    for (const Case& c : cases)
    {
        MaterialV2 old;
        old.version = c.version;
        old.withSize = c.withSize;
        old.flags = c.storedFlags;
        ProceduralMaterial& material = Make<ProceduralMaterial>();
        // Both members start at values that none of the cases expects, so a correct result must
        // have been set by the read.
        material.SetGenerateMipmaps(false);
        material.SetLoadingBehavior(4);
        ASSERT_TRUE(ReadOlderLayout(old, material));
        EXPECT_EQ(material.GetWidth(), c.size[0]) << c.version << c.withSize;
        EXPECT_EQ(material.GetHeight(), c.size[1]);
        EXPECT_EQ(material.GetFlags(), c.flags);
        EXPECT_EQ(material.GetLoadingBehavior(), c.behavior);
        EXPECT_TRUE(material.GetGenerateMipmaps()) << "absent reads true";
        EXPECT_EQ(material.GetPrototypeName(), "Old");
    }
}

TEST_F(ProceduralStore, CacheBypassIsWrittenButNeverKeptAndInputsLoadMarked)
{
    ProceduralMaterial& material = FullMaterial();
    // This is 0x1084 with the cache bypass bit 0x20000 added.
    material.SetFlags(0x21084);
    material.SetPrototypeName("");
    // Loading sets bit 8 and clears bit 4, leaving the others: 0x13 becomes 0x1B, and 0x4 becomes
    // 0x8.
    material.GetInputs()[0].flags = 0x13;
    material.GetInputs()[1].flags = 0x4;
    material.GetInputs()[0].alteredTexturesUID = {3, 5};
    const TransferBytes bytes = Write(material, kNoTransferOptions);
    EXPECT_EQ(material.GetFlags(), 0x1084u) << "cleared in the written material";
    EXPECT_EQ(material.GetPrototypeName(), "Bricks");
    // The written flags carry the bit: find it after the textures (two 12-byte pointers).
    bool found = false;
    // The value 0x21084 is stored with its low byte first, as 84 10 02 00. Writing the bound as i
    // + 4 <= size avoids a subtraction that would wrap around on a short stream.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        found = found || (bytes[i] == 0x84 && bytes[i + 1] == 0x10 && bytes[i + 2] == 0x02 && bytes[i + 3] == 0);
    EXPECT_TRUE(found);
    ProceduralMaterial& read = Make<ProceduralMaterial>();
    ASSERT_TRUE(ReadObjectBytes(read, bytes));
    // The bytes do carry the bypass bit, so it is the load that drops it here.
    EXPECT_EQ(read.GetFlags(), 0x1084u);
    EXPECT_EQ(read.GetInputs()[0].flags, 0x1Bu);
    EXPECT_EQ(read.GetInputs()[1].flags, 0x8u);

    // A stored set of 5, 3, 5 reads as {3, 5} and writes back as 2, 3, 5: patch the written 3, 5
    // (the only place the pair appears) into a count of three.
    const uint8_t pair[12] = {2, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0};
    size_t at = 0;
    // Stops at the first match. An offset of 0 stands for "not found", which is asserted against
    // below and cannot be a real match, since the name comes first in the stream.
    for (size_t i = 0; i + 12 <= bytes.size() && at == 0; ++i)
        if (std::equal(pair, pair + 12, bytes.begin() + i))
            at = i;
    ASSERT_NE(at, 0u);
    std::vector<uint8_t> patched(bytes.begin(), bytes.begin() + at);
    // The numbers go in low byte first, like the rest of this stream. The twelve bytes for count 2
    // and the values 3, 5 give way to sixteen for count 3 and the values 5, 3, 5.
    for (uint32_t v : {3u, 5u, 3u, 5u})
        for (int b = 0; b < 4; ++b)
            patched.push_back(static_cast<uint8_t>(v >> (8 * b)));
    patched[at] = 3;
    patched[at + 4] = 5;
    patched[at + 8] = 3;
    patched.erase(patched.begin() + at + 16, patched.end());
    // The remainder resumes after the twelve replaced bytes, so the patched stream is four bytes
    // longer than the original.
    patched.insert(patched.end(), bytes.begin() + at + 12, bytes.end());
    TransferBytes stored(MemLabel::Test);
    stored.assign(patched.data(), patched.data() + patched.size());
    ProceduralMaterial& collapsed = Make<ProceduralMaterial>();
    ASSERT_TRUE(ReadObjectBytes(collapsed, stored));
    EXPECT_EQ(collapsed.GetInputs()[0].alteredTexturesUID, (std::set<uint32_t>{3, 5}));
    // Compared with the object that was read, not with the first bytes: those still hold the input
    // flags as they were before loading changed them.
    EXPECT_TRUE(Write(collapsed, kNoTransferOptions) == Write(read, kNoTransferOptions));

    const SubstanceInput fresh;
    EXPECT_EQ(fresh.type, 1);
    EXPECT_EQ(fresh.flags, 8u);
    EXPECT_EQ(fresh.internalType, 0);
    EXPECT_EQ(fresh.step, 0.0f);
    // The default range spans the finite floats, so it restricts nothing until a graph supplies
    // its own.
    EXPECT_EQ(fresh.minimum, -FLT_MAX);
    EXPECT_EQ(fresh.maximum, FLT_MAX);
}

TEST_F(ProceduralStore, TextureFormatCorrectionPaddingAndSwappedUids)
{
    const TextureParameters defaults;
    EXPECT_EQ(defaults, (TextureParameters{0, 0, 0, 64}));
    // Format: 7 loads as 0, 3 stays, and 5 is written as held but left 0.
    for (const auto& [stored, loaded] : {std::pair{7, 0}, std::pair{3, 3}, std::pair{-1, 0}})
    {
        // A write can reset the format of the texture it writes, as the 5 below shows, so each
        // value starts from a new one.
        ProceduralTexture& source = FullTexture();
        source.GetOutput().format = stored;
        const TransferBytes bytes = Write(source, kNoTransferOptions);
        ProceduralTexture& read = Make<ProceduralTexture>();
        ASSERT_TRUE(ReadObjectBytes(read, bytes));
        EXPECT_EQ(read.GetOutput().format, loaded) << stored;
    }
    ProceduralTexture& held = FullTexture();
    held.GetOutput().format = 5;
    const TransferBytes withFive = Write(held, kNoTransferOptions);
    EXPECT_EQ(held.GetOutput().format, 0);
    ProceduralTexture& five = Make<ProceduralTexture>();
    ASSERT_TRUE(ReadObjectBytes(five, withFive));
    EXPECT_EQ(five.GetOutput().format, 0);

    // Baked data of 3 bytes pads by 1, of 4 bytes by none.
    for (const auto& [count, padding] : {std::pair{3, 1}, std::pair{4, 0}})
    {
        ProceduralTexture& texture = FullTexture();
        // The size of the stream without the baked bytes and their padding. With 3 bytes plus 1,
        // or with 4 plus 0, the total comes to base + 4.
        const size_t base = Write(texture, kNoTransferOptions).size() - 8;  // five bytes padded to eight
        texture.GetBakedData().assign(static_cast<size_t>(count), 9);
        EXPECT_EQ(Write(texture, kNoTransferOptions).size(), base + static_cast<size_t>(count + padding)) << count;
    }

    // A big-endian stream whose uid bytes are 00 00 00 01 00 00 00 02: high half 1, low half 2.
    StoredStream big(true);
    // The fields follow the order that the type tree test pins: name, material, identifier, type,
    // alpha source with its identifier, two bools and the alignment. The length 8 is given because
    // the literal contains zero bytes, which would end it as a C string.
    big.String("T").PPtr(0).Bytes("\0\0\0\x01\0\0\0\x02", 8).Int(0).Int(0).Value(uint64_t(0)).Bool(true).Bool(false).Align();
    // After the mipmaps, the format and the four texture settings comes a count of 0 for the baked
    // data. Then come the two parameter blocks, both 0, 0, 0, 64, and the last two integers.
    big.Int(0).Int(0).Int(0).Int(0).Float(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(64).Int(0).Int(0).Int(0).Int(64).Int(0).Int(0);
    ProceduralTexture& swapped = Make<ProceduralTexture>();
    ASSERT_TRUE(ReadObjectBytes(swapped, big.Get(), kSwapEndianess));
    // The identifier has to be swapped as one 64-bit number. Swapping its two 32-bit halves
    // separately would leave them exchanged, with 2 on top and 1 below.
    EXPECT_EQ(swapped.GetOutput().substanceTextureUID >> 32, 1u);
    EXPECT_EQ(swapped.GetOutput().substanceTextureUID & 0xFFFFFFFFu, 2u);
    EXPECT_EQ(swapped.GetTextureParameters().textureFormat, 64);
}

TEST_F(ProceduralStore, TheRemapperVisitsTexturesPackageAndInputImages)
{
    ProceduralMaterial& material = FullMaterial();
    struct Recorder : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        // Answers with the next ID, so a replaced pointer can be told from one that was merely
        // visited: 302 becomes 303. A null pointer, ID 0, stays null.
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id == 0 ? 0 : id + 1;
        }
    } recorder;
    RemapPPtrTransfer remapper(kNoTransferOptions, true);
    remapper.SetGenerateIDFunctor(&recorder);
    material.VirtualTransfer(remapper);
    std::vector<int32_t> ours;
    // Drops IDs that the fixture did not put in, such as null pointers. The order of the rest is
    // that of the stream: textures, package, then the images of the inputs.
    for (int32_t id : recorder.seen)
        if (id >= 300)
            ours.push_back(id);
    EXPECT_EQ(ours, (std::vector<int32_t>{300, 302, 400, 500}));
    EXPECT_EQ(material.GetTextures()[1].GetInstanceID(), 303);
    EXPECT_EQ(material.GetSubstancePackage().GetInstanceID(), 401);
    EXPECT_EQ(material.GetInputs()[0].value.texture.GetInstanceID(), 501);

    ProceduralTexture& texture = FullTexture();
    // A format out of range is corrected during a remap as well, although no data is read or
    // written.
    texture.GetOutput().format = 9;
    // The recorder serves both walks, so the IDs of the material must go before the texture is
    // visited.
    recorder.seen.clear();
    texture.VirtualTransfer(remapper);
    EXPECT_EQ(recorder.seen, (std::vector<int32_t>{600}));
    EXPECT_EQ(texture.GetSubstanceMaterial().GetInstanceID(), 601);
    EXPECT_EQ(texture.GetOutput().format, 0);
}
}  // namespace
