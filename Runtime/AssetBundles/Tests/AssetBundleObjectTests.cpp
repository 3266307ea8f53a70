// The bundle object: its stored layouts (3, and the older 1 and 2 through the checked reader),
// the asset lookup rebuilt after each transfer and the queries put to it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
// Puts bundles through memory buffers and examines what comes back. WriteBundle or WriteValue
// turns a bundle or an old-layout struct into bytes, a type tree is generated from the same
// object, and ReadStream or ReadChecked fills a bundle from them. The plain stream takes fields in
// the order the bundle itself transfers them, while the checked reader is also given the tree, so
// bytes of an older layout have to go through ReadChecked. The fixture starts the object model
// before producing its bundle and destroys the bundle before stopping the model.
core::string CoreString(const char* text) { return core::string(text); }

// The first stored layout: the container maps paths to bare pointers, nothing after the main asset.
struct Version1Entry
{
    core::string first;
    PPtr<Object> second;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// One Transfer serves both the type tree and the written bytes, so the two cannot disagree about
// the layout. The order of the calls is the stored order; changing it changes what the test claims
// old data looks like.
struct Version1Layout
{
    core::string name;
    dynamic_array<Version1Entry> container{MemLabel::Test};
    PPtr<Object> mainAsset;
    static const char* GetTypeString() { return "AssetBundle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The number ends up in the root node of the generated tree, which is how the checked read
        // can tell this layout from version 3.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.TransferWithTypeString(container, "m_Container", "map");
        transfer.Transfer(mainAsset, "m_MainAsset");
    }
};

// The second: version 3 without m_RuntimeCompatibility.
struct Version2Layout
{
    core::string name;
    dynamic_array<PPtr<Object> > preloadTable{MemLabel::Test};
    dynamic_array<AssetBundleContainerEntry> container{MemLabel::Test};
    AssetInfo mainAsset;
    core::string bundleName;
    dynamic_array<core::string> dependencies{MemLabel::Test};
    bool scenes = false;
    static const char* GetTypeString() { return "AssetBundle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Same role as in Version1Layout; from here on the entries carry a preload run, so the
        // table must be stored as well.
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(preloadTable, "m_PreloadTable");
        transfer.TransferWithTypeString(container, "m_Container", "map");
        transfer.Transfer(mainAsset, "m_MainAsset");
        transfer.Transfer(bundleName, "m_AssetBundleName");
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(scenes, "m_IsStreamedSceneAssetBundle");
        // The flag before this takes a single byte, so the stream is padded afterwards to bring it
        // back to an aligned position.
        transfer.Align();
    }
};

// Writes a bare struct under the root name "Base", the name its type tree is generated with. The
// ASSERT leaves this helper alone, not the calling test, and is allowed here because the function
// returns void.
template <class T>
void WriteValue(T& value, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(value, "Base");
    ASSERT_TRUE(writer.CompleteWriting());
}

void WriteBundle(AssetBundle& bundle, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    // The bundle is written through its virtual entry point, as an object, where WriteValue
    // transfers a plain value.
    bundle.VirtualTransfer(writer);
    ASSERT_TRUE(writer.CompleteWriting());
}

// Reads the bundle's own layout; the end position.
uint64_t ReadStream(const dynamic_array<uint8_t>& bytes, AssetBundle& bundle)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Test);
    reader.InitRead(cacher, 0, bytes.size());
    bundle.VirtualTransfer(reader);
    // The position tells the caller whether the read took exactly the bytes that were written; a
    // layout mismatch would usually stop short of the end or pass it.
    return reader.EndReading();
}

// Reads bytes laid out by tree into the bundle through the checked reader.
void ReadChecked(const TypeTree& tree, const dynamic_array<uint8_t>& bytes, AssetBundle& bundle)
{
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    // The tree must describe these bytes, not the bundle's present layout: differences between the
    // two are what the checked reader is there to bridge.
    reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::Test).InitRead(cacher, 0, bytes.size());
    ReadObjectChecked(bundle, reader);
    reader.EndReading();
}

// The run is given as a start index and a length in the preload table. Nothing is checked here, so
// a caller can build entries with any numbers.
AssetBundleContainerEntry Entry(const char* path, int32_t index, int32_t size, int32_t asset)
{
    AssetBundleContainerEntry entry;
    entry.first = path;
    entry.second.preloadIndex = index;
    entry.second.preloadSize = size;
    entry.second.asset = PPtr<Object>::FromInstanceID(asset);
    return entry;
}

// Keeps two answers apart: the returned list may be empty for a known asset, and found says
// whether the asset was known at all.
dynamic_array<int32_t> Preload(const AssetBundle& bundle, int32_t asset, bool* found = nullptr)
{
    dynamic_array<int32_t> out(MemLabel::Test);
    const bool result = bundle.GetPreloadData(asset, out);
    if (found != nullptr)
        *found = result;
    return out;
}

std::vector<int32_t> V(const dynamic_array<int32_t>& ids) { return std::vector<int32_t>(ids.begin(), ids.end()); }

class AssetBundleObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);
        StartPlayerObjectModel();
        m_Bundle = Object::Produce<AssetBundle>();
    }
    void TearDown() override
    {
        // Has to come before the model is stopped, since destroying the object still needs it.
        Object::DestroySingleObject(m_Bundle->GetInstanceID());
        StopPlayerObjectModel();
    }

    // A version 3 bundle: preload table 10..14; "b" twice (the second entry names asset 200,
    // which "a" names as well); main asset 100.
    void Fill(AssetBundle& bundle)
    {
        for (int32_t id = 10; id < 15; ++id)
            bundle.EditPreloadTable().push_back(PPtr<Object>::FromInstanceID(id));
        // With id 10 + i at table index i, the runs are: "b" for asset 100, index 0 and size 2,
        // giving 10 and 11; "b" for asset 200, index 2 and size 3, giving 12, 13 and 14; "a" for
        // asset 200, index 4 and size 1, giving 14. The two runs of asset 200 differ, so the
        // answer shows which entry the lookup chose.
        bundle.AddAsset(CoreString("b"), 100, 0, 2);
        bundle.AddAsset(CoreString("b"), 200, 2, 3);
        bundle.AddAsset(CoreString("a"), 200, 4, 1);
        // The main asset has no path, so just the AssetInfo half of the entry is used.
        bundle.SetMainAsset(Entry("", 0, 1, 100).second);
        bundle.SetAssetBundleName("textures");
        bundle.EditDependencies().emplace_back("shared");
        bundle.EditDependencies().emplace_back("fonts");
    }

    AssetBundle* m_Bundle = nullptr;
};

TEST_F(AssetBundleObjectTest, ConstructedWithCompatibilityOneAndHiddenNotSaved)
{
    // The starting value of 1 matters to the older-layout test: a 0 found there must have come
    // from the read.
    EXPECT_EQ(m_Bundle->GetRuntimeCompatibility(), 1u);
    EXPECT_EQ(m_Bundle->GetHideFlags(), 61u);
    EXPECT_STREQ(m_Bundle->GetAssetBundleName(), "");
    EXPECT_FALSE(m_Bundle->IsStreamedSceneAssetBundle());
    EXPECT_TRUE(m_Bundle->HasPersistentData());
}

TEST_F(AssetBundleObjectTest, Version3RoundTripsByStreamAndByCheckedReader)
{
    Fill(*m_Bundle);
    m_Bundle->SetIsStreamedSceneAssetBundle(true);
    m_Bundle->SetName("bundle");

    dynamic_array<uint8_t> bytes(MemLabel::Test);
    WriteBundle(*m_Bundle, bytes);
    TypeTree tree;
    // Generated from the very bundle that was written, so the tree fits the bytes and can drive
    // the checked pass below.
    GenerateTypeTree(*m_Bundle, tree, kNoTransferOptions);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    for (const char* field : {"m_PreloadTable", "m_Container", "m_MainAsset", "m_RuntimeCompatibility",
                              "m_AssetBundleName", "m_Dependencies", "m_IsStreamedSceneAssetBundle"})
        EXPECT_FALSE(tree.Root().FindChild(field).IsNull()) << field;
    EXPECT_STREQ(tree.Root().FindChild("m_Container").Type(), "map");
    EXPECT_EQ(tree.Root().FindChild("m_RuntimeCompatibility").GetNode().m_ByteSize, 4);
    EXPECT_EQ(tree.Root().FindChild("m_IsStreamedSceneAssetBundle").GetNode().m_ByteSize, 1);

    for (bool checked : {false, true})
    {
        // A new bundle for each pass, so that nothing left by the stream read can make the checked
        // read look right.
        AssetBundle* read = Object::Produce<AssetBundle>();
        if (checked)
            ReadChecked(tree, bytes, *read);
        else
            EXPECT_EQ(ReadStream(bytes, *read), bytes.size());
        SCOPED_TRACE(checked ? "checked" : "stream");
        EXPECT_STREQ(read->GetName(), "bundle");
        EXPECT_STREQ(read->GetAssetBundleName(), "textures");
        ASSERT_EQ(read->GetDependencies().size(), 2u);
        EXPECT_STREQ(read->GetDependencies()[1].c_str(), "fonts");
        EXPECT_TRUE(read->IsStreamedSceneAssetBundle());
        EXPECT_EQ(read->GetRuntimeCompatibility(), 1u);
        EXPECT_EQ(read->GetMainAsset().asset.GetInstanceID(), 100);
        // Keys in order, equal keys as read.
        const auto& container = read->GetContainer();
        // Fill added "b", "b", "a"; they come back as "a", "b", "b". The two equal keys keep their
        // relative order, asset 100 before asset 200.
        ASSERT_EQ(container.size(), 3u);
        EXPECT_EQ(container[0].first, "a");
        EXPECT_EQ(container[1].second.asset.GetInstanceID(), 100);
        EXPECT_EQ(container[2].second.asset.GetInstanceID(), 200);
        // The lookup, rebuilt by the read: asset 200 answers with "a", the key that sorts first.
        EXPECT_EQ(V(Preload(*read, 200)), (std::vector<int32_t>{14}));
        // Index 0 and size 2 select the first two table entries, 10 and 11.
        EXPECT_EQ(V(Preload(*read, 100)), (std::vector<int32_t>{10, 11}));
        Object::DestroySingleObject(read->GetInstanceID());
    }
}

TEST_F(AssetBundleObjectTest, OlderLayoutsReadWithCompatibilityZero)
{
    {
        Version1Layout old;
        old.name = "old";
        Version1Entry entry;
        entry.first = "z";
        entry.second = PPtr<Object>::FromInstanceID(300);
        old.container.push_back(entry);
        // The pushed entry is a copy, so the variable can be filled again. "z" goes in before "y"
        // to show that reading sorts the keys.
        entry.first = "y";
        entry.second = PPtr<Object>::FromInstanceID(301);
        old.container.push_back(entry);
        old.mainAsset = PPtr<Object>::FromInstanceID(300);
        TypeTree tree;
        GenerateTypeTreeOfValue(old, "Base", tree);
        dynamic_array<uint8_t> bytes(MemLabel::Test);
        WriteValue(old, bytes);
        // Set before the read to prove that a field missing from the old layout is left as it was,
        // not cleared.
        m_Bundle->SetAssetBundleName("kept");
        ReadChecked(tree, bytes, *m_Bundle);
        EXPECT_EQ(m_Bundle->GetRuntimeCompatibility(), 0u);
        EXPECT_STREQ(m_Bundle->GetName(), "old");
        ASSERT_EQ(m_Bundle->GetContainer().size(), 2u);
        EXPECT_EQ(m_Bundle->GetContainer()[0].first, "y");
        for (const auto& e : m_Bundle->GetContainer())
        {
            // Bare pointers carry no run, so both numbers must be zero; the asset stays known,
            // with nothing to preload.
            EXPECT_EQ(e.second.preloadIndex, 0);
            EXPECT_EQ(e.second.preloadSize, 0);
        }
        EXPECT_EQ(m_Bundle->GetMainAsset().asset.GetInstanceID(), 300);
        bool found = false;
        EXPECT_TRUE(Preload(*m_Bundle, 301, &found).empty());
        EXPECT_TRUE(found);
        // Nothing after the main asset is stored: the name stays.
        EXPECT_STREQ(m_Bundle->GetAssetBundleName(), "kept");
    }
    {
        Version2Layout old;
        old.preloadTable.push_back(PPtr<Object>::FromInstanceID(20));
        old.container.push_back(Entry("s", 0, 1, 400));
        old.bundleName = "two";
        old.dependencies.push_back(CoreString("base"));
        old.scenes = true;
        TypeTree tree;
        GenerateTypeTreeOfValue(old, "Base", tree);
        dynamic_array<uint8_t> bytes(MemLabel::Test);
        WriteValue(old, bytes);
        // Read into a new bundle, because m_Bundle still holds the version 1 content.
        AssetBundle* read = Object::Produce<AssetBundle>();
        ReadChecked(tree, bytes, *read);
        EXPECT_EQ(read->GetRuntimeCompatibility(), 0u);
        EXPECT_STREQ(read->GetAssetBundleName(), "two");
        ASSERT_EQ(read->GetDependencies().size(), 1u);
        EXPECT_STREQ(read->GetDependencies()[0].c_str(), "base");
        EXPECT_TRUE(read->IsStreamedSceneAssetBundle());
        // The run at index 0 with size 1 resolves to the sole table entry, 20.
        EXPECT_EQ(V(Preload(*read, 400)), (std::vector<int32_t>{20}));
        Object::DestroySingleObject(read->GetInstanceID());
    }
}

TEST_F(AssetBundleObjectTest, PreloadRunsInsideTheTableOnly)
{
    for (int32_t id = 10; id < 13; ++id)
        m_Bundle->EditPreloadTable().push_back(PPtr<Object>::FromInstanceID(id));
    // The table has three entries, so a run must satisfy index + size <= 3. Index 3 with size 0
    // sits just at the end and is an empty run, while 2 + 2 = 4 is too far. INT_MAX + INT_MAX
    // would wrap to -2 in 32 bits and pass a careless comparison, hence the last two cases. A bad
    // run yields nothing at all, not the part that fits.
    const struct
    {
        int32_t index;
        int32_t size;
        std::vector<int32_t> expected;
    } kCases[] = {
        {0, 3, {10, 11, 12}},
        {1, 1, {11}},
        {3, 0, {}},
        {2, 2, {}},                // past the end
        {-1, 2, {}},               // negative index
        {1, -1, {}},               // negative size
        {INT_MAX, INT_MAX, {}},    // overflows 32 bits
        {1, INT_MAX, {}},
    };
    int32_t asset = 500;
    for (const auto& c : kCases)
    {
        // Each case gets an asset id of its own, 501 to 508, since the query goes by asset; the
        // repeated path does no harm. The query must work straight after AddAsset, with no
        // transfer between.
        m_Bundle->AddAsset(CoreString("x"), ++asset, c.index, c.size);
        bool found = false;
        EXPECT_EQ(V(Preload(*m_Bundle, asset, &found)), c.expected) << c.index << " " << c.size;
        EXPECT_TRUE(found);
    }
    // Objects named only by the preload table are no assets.
    dynamic_array<int32_t> out(MemLabel::Test);
    // The 7 is there to show that a query for an unknown asset leaves the caller's list untouched.
    out.push_back(7);
    EXPECT_FALSE(m_Bundle->GetPreloadData(11, out));
    EXPECT_EQ(V(out), (std::vector<int32_t>{7}));
}

TEST_F(AssetBundleObjectTest, ScenePathsOnlyForSceneBundles)
{
    Fill(*m_Bundle);
    std::vector<core::string> paths;
    m_Bundle->GetScenePaths(paths);
    EXPECT_TRUE(paths.empty());
    // Same container as before; the flag alone decides whether its keys count as scene paths.
    m_Bundle->SetIsStreamedSceneAssetBundle(true);
    m_Bundle->GetScenePaths(paths);
    // Three paths for two distinct keys: duplicates are not merged, and the order is that of the
    // sorted container.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], "a");
    EXPECT_EQ(paths[2], "b");
}
}  // namespace

namespace
{
TEST_F(AssetBundleObjectTest, StoredCountsAndLengthsBeyondTheBytesAreRefused)
{
    // Empty name, empty preload table, then the container: count at 8, first key length at 12.
    m_Bundle->AddAsset(CoreString("key"), 100, 0, 0);
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    WriteBundle(*m_Bundle, bytes);
    TypeTree tree;
    GenerateTypeTree(*m_Bundle, tree, kNoTransferOptions);
    // Each case overwrites one 32-bit number: offset 4 is the preload count (really 0), 8 the
    // container count (really 1), 12 the length of "key" (really 3). The values cover the largest
    // int, a negative one, and sizes such as 1000 or 1 << 20 that look plausible but exceed the
    // few bytes present.
    const struct
    {
        size_t offset;
        int32_t value;
    } kCases[] = {{8, INT32_MAX}, {8, -1}, {8, 1000}, {12, INT32_MAX}, {12, 1 << 20}, {4, 1 << 24}};
    for (const auto& c : kCases)
    {
        // A copy per case, so one damaged number does not carry over into the next.
        dynamic_array<uint8_t> bad(bytes);
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        for (bool checked : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.offset << " " << c.value << (checked ? " checked" : " stream"));
            AssetBundle* read = Object::Produce<AssetBundle>();
            LogCapture capture;
            if (checked)
                ReadChecked(tree, bad, *read);
            else
                ReadStream(bad, *read);
            // Either nothing or the single genuine entry may remain; a container sized by the
            // false count would fail here.
            EXPECT_LE(read->GetContainer().size(), 1u);
            EXPECT_LE(read->GetPreloadTable().size(), 1u);
            dynamic_array<int32_t> out(MemLabel::Test);
            // The result is ignored because the entry may or may not have survived. Its run has
            // size 0, so the list must be empty either way.
            read->GetPreloadData(100, out);
            EXPECT_TRUE(out.empty());
            Object::DestroySingleObject(read->GetInstanceID());
        }
    }
}
}  // namespace
