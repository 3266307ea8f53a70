/*
 * Checks the tag manager's tables of tags, layers and sorting layers, and how a NamedObject keeps
 * and stores its name. The fixture starts the type registry and object model for each test and
 * owns the objects that Make creates. Many tests build the stored form by hand with TagStream, in
 * the order tags, layers, sorting layers, then read it into a manager and query the tables.
 * Reading starts again from the built-in entries, so one manager can be read into repeatedly, as
 * the mutation test does.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"

// A concrete named class for the tests (the engine's named classes are abstract or not landed).
class TestNamedAsset : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(TestNamedAsset, NamedObject)
public:
    TestNamedAsset(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
};
VEXRA_IMPLEMENT_OBJECT_CLASS(TestNamedAsset)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(TestNamedAsset)

namespace
{
using Bytes = TransferBytes;

class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        // TestNamedAsset is defined in this source, so it is registered apart from the shared
        // list, but like it before InitializeTypes works over the registry.
        RegisterClass(*GetTypeRegistry(), TestNamedAsset::MakeRegistration(90131));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
    }
    void TearDown() override
    {
        // The objects go first, while the types they belong to are still registered.
        for (Object* object : m_Objects)
            Object::Delete(object);
        m_Objects.clear();
        TypeRegistryCleanup();
    }

    template <class T>
    T* Make()
    {
        // The fixture owns the object from here on; a test that deleted it would make TearDown
        // delete it a second time.
        T* object = Object::Produce<T>();
        m_Objects.push_back(object);
        return object;
    }

    static Bytes Write(Object& object, TransferOptions options = kNoTransferOptions)
    {
        return WriteObjectBytes(object, options);
    }
    static bool Read(Object& object, const Bytes& bytes, TransferOptions options = kNoTransferOptions)
    {
        return ReadObjectBytes(object, bytes, options);
    }

    std::vector<Object*> m_Objects;
};

// The stored form of a tag manager, built by hand.
class TagStream : public BasicStoredStream<TagStream>
{
public:
    using BasicStoredStream::BasicStoredStream;
    TagStream& SortingLayers(const std::vector<std::pair<std::string, uint32_t> >& layers)
    {
        Int(static_cast<int32_t>(layers.size()));
        for (const auto& layer : layers)
        {
            String(layer.first);
            Int(static_cast<int32_t>(layer.second));
        }
        return *this;
    }
};

std::vector<std::string> NumberedNames(const char* prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

TEST_F(TagManagerTest, DefaultsTranslateTagsAndLayers)
{
    TagManager* tags = Make<TagManager>();
    const struct
    {
        const char* name;
        int32_t tag;
    } tagCases[] = {{"Player", 6}, {"Untagged", 0}, {"MainCamera", 5}, {"GameController", 7}, {"Enemy", -1}, {"", -1}};
    for (const auto& c : tagCases)
        EXPECT_EQ(c.tag, tags->StringToTag(core::string(c.name))) << c.name;
    EXPECT_STREQ("Finish", tags->TagToString(2).c_str());
    // An id without a tag gives an empty text. That includes 20000, which is taken only once user
    // tags have been read.
    EXPECT_STREQ("", tags->TagToString(4).c_str());
    EXPECT_STREQ("", tags->TagToString(20000).c_str());

    EXPECT_EQ(4, tags->StringToLayer(core::string("Water")));
    EXPECT_EQ(2, tags->StringToLayer(core::string("Ignore Raycast")));
    EXPECT_EQ(-1, tags->StringToLayer(core::string("Enemies")));
    EXPECT_STREQ("UI", tags->LayerToString(5).c_str());
    EXPECT_STREQ("", tags->LayerToString(3).c_str());

    // Capturing starts here, so the single message belongs to the lookup of layer 32. Layers run
    // from 0 to 31: an unnamed one such as 3 just gives an empty text, while 32 is out of range
    // and is logged as an error as well.
    LogCapture capture;
    EXPECT_STREQ("", tags->LayerToString(32).c_str());
    ASSERT_EQ(1u, capture.Count());
    EXPECT_EQ("Layer index out of bounds", capture.Messages()[0].message);
    EXPECT_EQ(static_cast<uint32_t>(kLogModeError), capture.Messages()[0].mode);

    EXPECT_EQ(1u, tags->GetSortingLayerCount());
    EXPECT_STREQ("Default", tags->GetSortingLayerNameFromValue(0));
    EXPECT_TRUE(tags->HasPersistentData());
}

TEST_F(TagManagerTest, RepeatedRegistrationsAreLoggedAndTheFirstWins)
{
    TagManager* tags = Make<TagManager>();
    LogCapture capture;
    // Names lead to numbers and numbers to names separately, and each direction keeps its first
    // entry. Player with 8 leaves the name at 6 but fills the free slot 8, so 6 and 8 both read
    // back as Player. Hero with 6 finds the slot taken. The layer calls repeat the two cases with
    // Water and Lava.
    tags->RegisterTag(8, core::string("Player"));
    tags->RegisterTag(6, core::string("Hero"));
    tags->RegisterLayer(9, core::string("Water"));
    tags->RegisterLayer(4, core::string("Lava"));
    const std::vector<CapturedMessage> messages = capture.Messages();
    ASSERT_EQ(4u, messages.size());
    EXPECT_EQ("Default GameObject Tag: Player already registered", messages[0].message);
    EXPECT_EQ("Default GameObject Tag for name: Hero already registered", messages[1].message);
    EXPECT_EQ("Default GameObject BitMask: Water already registered", messages[2].message);
    EXPECT_EQ("Default GameObject BitMask for name: Lava already registered", messages[3].message);
    for (const CapturedMessage& message : messages)
    {
        EXPECT_EQ(static_cast<uint32_t>(kLogModeLog), message.mode);
        EXPECT_EQ(tags->GetInstanceID(), message.instanceID);
    }
    EXPECT_EQ(6, tags->StringToTag(core::string("Player")));
    EXPECT_STREQ("Player", tags->TagToString(6).c_str());
    EXPECT_STREQ("Player", tags->TagToString(8).c_str());
    EXPECT_EQ(4, tags->StringToLayer(core::string("Water")));
    EXPECT_STREQ("Water", tags->LayerToString(9).c_str());
    EXPECT_STREQ("Water", tags->LayerToString(4).c_str());
    // The name still enters the name map; only the slot keeps its first name.
    EXPECT_EQ(4, tags->StringToLayer(core::string("Lava")));
}

TEST_F(TagManagerTest, StoredTagsGetUserIdsAndAreWrittenBackInOrder)
{
    const std::vector<std::string> layers(32, "");
    // Stored tags carry no ids. They are numbered from 20000 by position, so Enemy becomes 20000
    // and Pickup 20001.
    const Bytes stored = TagStream().Strings({"Enemy", "Pickup"}).Strings(layers).SortingLayers({{"Default", 0}}).Get();
    TagManager* tags = Make<TagManager>();
    ASSERT_TRUE(Read(*tags, stored));
    EXPECT_EQ(20000, tags->StringToTag(core::string("Enemy")));
    EXPECT_EQ(20001, tags->StringToTag(core::string("Pickup")));
    EXPECT_STREQ("Pickup", tags->TagToString(20001).c_str());

    // Writing gives the user tags in id order, all 32 layer names (the built-in ones too) and the
    // sorting layers.
    std::vector<std::string> writtenLayers(32, "");
    // The stored names were all empty, yet the built-in layers are written with theirs, because
    // reading does not take those slots from the data.
    writtenLayers[0] = "Default";
    writtenLayers[1] = "TransparentFX";
    writtenLayers[2] = "Ignore Raycast";
    writtenLayers[4] = "Water";
    writtenLayers[5] = "UI";
    const Bytes expected =
        TagStream().Strings({"Enemy", "Pickup"}).Strings(writtenLayers).SortingLayers({{"Default", 0}}).Get();
    const Bytes written = Write(*tags);
    ASSERT_EQ(expected.size(), written.size());
    EXPECT_EQ(0, std::memcmp(expected.data(), written.data(), written.size()));

    // Reading again starts from the defaults: nothing is registered twice.
    LogCapture capture;
    ASSERT_TRUE(Read(*tags, written));
    EXPECT_EQ(0u, capture.Count());

    // For a serialized file, unnamed user tags are left out.
    tags->RegisterTag(20002, core::string(""));
    tags->RegisterTag(20003, core::string("Boss"));
    TagManager* copy = Make<TagManager>();
    ASSERT_TRUE(Read(*copy, Write(*tags, kReadWriteFromSerializedFile)));
    EXPECT_EQ(20002, copy->StringToTag(core::string("Boss")));
    ASSERT_TRUE(Read(*copy, Write(*tags)));
    EXPECT_EQ(20003, copy->StringToTag(core::string("Boss")));
}

TEST_F(TagManagerTest, OnlyUserLayersAreTakenFromData)
{
    // User layers are slots 8 to 31. Of 40 stored names those past 31 are dropped, 5 names do not
    // reach the user slots at all, and 10 names fill just 8 and 9.
    struct Case
    {
        int storedCount;
        int32_t firstRegistered;  // -1: none
        int32_t lastRegistered;
    } cases[] = {{40, 8, 31}, {5, -1, -1}, {10, 8, 9}};
    for (const Case& c : cases)
    {
        const Bytes stored = TagStream().Strings({}).Strings(NumberedNames("L", c.storedCount)).SortingLayers({}).Get();
        TagManager* tags = Make<TagManager>();
        ASSERT_TRUE(Read(*tags, stored));
        EXPECT_STREQ("Default", tags->LayerToString(0).c_str()) << c.storedCount;
        // L0 is in the data, but slot 0 keeps Default and the stored name does not even become a
        // name that can be looked up.
        EXPECT_EQ(-1, tags->StringToLayer(core::string("L0"))) << c.storedCount;
        for (int i = 8; i < 32; ++i)
        {
            const bool registered = c.firstRegistered >= 0 && i >= c.firstRegistered && i <= c.lastRegistered;
            EXPECT_EQ(registered ? i : -1, tags->StringToLayer(core::string(("L" + std::to_string(i)).c_str())))
                << c.storedCount << " layer " << i;
        }
    }

    // A user layer named like a built-in one keeps its slot name; lookups keep the built-in index.
    std::vector<std::string> layers(32, "");
    layers[8] = "Water";
    TagManager* tags = Make<TagManager>();
    LogCapture capture;
    ASSERT_TRUE(Read(*tags, TagStream().Strings({}).Strings(layers).SortingLayers({}).Get()));
    EXPECT_TRUE(capture.Contains("Default GameObject BitMask: Water already registered"));
    EXPECT_STREQ("Water", tags->LayerToString(8).c_str());
    EXPECT_EQ(4, tags->StringToLayer(core::string("Water")));
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    const std::vector<std::string> noLayers;
    // A value is the layer's position less the position of Default. When the data has no Default,
    // it is put in front, so Back is 1 and Front 2. With Default stored second, Back is 0 - 1 = -1
    // and Front 2 - 1 = 1.
    struct Case
    {
        std::vector<std::pair<std::string, uint32_t> > stored;
        std::vector<std::pair<std::string, int32_t> > values;  // name -> value
    } cases[] = {
        {{{"Back", 7}, {"Front", 9}}, {{"Default", 0}, {"Back", 1}, {"Front", 2}}},
        {{{"Back", 7}, {"Default", 0}, {"Front", 9}}, {{"Back", -1}, {"Default", 0}, {"Front", 1}}},
    };
    for (const Case& c : cases)
    {
        TagManager* tags = Make<TagManager>();
        ASSERT_TRUE(Read(*tags, TagStream().Strings({}).Strings(noLayers).SortingLayers(c.stored).Get()));
        // Three in both cases, since the first stores two layers and gains Default.
        ASSERT_EQ(3u, tags->GetSortingLayerCount());
        for (const auto& value : c.values)
        {
            EXPECT_STREQ(value.first.c_str(), tags->GetSortingLayerNameFromValue(value.second));
            const uint32_t id = tags->GetSortingLayerUniqueIDFromName(core::string(value.first.c_str()));
            EXPECT_EQ(value.second, tags->GetSortingLayerValueFromUniqueID(id)) << value.first;
            EXPECT_EQ(id, tags->GetSortingLayerUniqueIDFromValue(value.second));
            EXPECT_TRUE(tags->IsSortingLayerUniqueIDValid(id));
        }
        EXPECT_STREQ("<unknown layer>", tags->GetSortingLayerNameFromValue(5));
        EXPECT_STREQ("<unknown layer>", tags->GetSortingLayerNameFromValue(-5));
        EXPECT_EQ(0u, tags->GetSortingLayerUniqueIDFromValue(5));
        // An unknown id gives 0, the same answer as for Default, so the value alone cannot tell
        // them apart; IsSortingLayerUniqueIDValid can.
        EXPECT_EQ(0, tags->GetSortingLayerValueFromUniqueID(12345));
        EXPECT_EQ(0u, tags->GetSortingLayerUniqueIDFromName(core::string("")));
        EXPECT_EQ(0u, tags->GetSortingLayerUniqueIDFromName(core::string("Middle")));
        EXPECT_FALSE(tags->IsSortingLayerUniqueIDValid(12345));
    }
    // Extreme values do not overflow the position arithmetic.
    TagManager* tags = Make<TagManager>();
    EXPECT_STREQ("<unknown layer>", tags->GetSortingLayerNameFromValue(INT32_MAX));
    EXPECT_STREQ("<unknown layer>", tags->GetSortingLayerNameFromValue(INT32_MIN));
}

TEST_F(TagManagerTest, SwappedReaderReadsBigEndianSettings)
{
    // The nine names are L0 to L8, so L8 is the only one to reach a user slot. Back, with id 7,
    // stands one place before Default, hence its value of -1.
    const Bytes stored =
        TagStream(true).Strings({"Enemy"}).Strings(NumberedNames("L", 9)).SortingLayers({{"Back", 7}, {"Default", 0}}).Get();
    TagManager* tags = Make<TagManager>();
    ASSERT_TRUE(Read(*tags, stored, kSwapEndianess));
    EXPECT_EQ(20000, tags->StringToTag(core::string("Enemy")));
    EXPECT_EQ(8, tags->StringToLayer(core::string("L8")));
    EXPECT_EQ(-1, tags->GetSortingLayerValueFromUniqueID(7));
}

TEST_F(TagManagerTest, BadCountsAndMutatedSettingsReadCleanly)
{
    // Counts and lengths the remaining bytes cannot hold are refused without allocating them.
    for (int32_t bad : {1000000000, -1, 0x7FFFFFFF})
    {
        // The bad number is the tag count in field 0, the length of the first layer name in field
        // 1 and the sorting layer count in field 2. Field 0 replaces the stream built so far,
        // because the tag count has to be its very first number.
        for (int field = 0; field < 3; ++field)
        {
            TagStream stream;
            stream.Strings({"Enemy"});
            if (field == 0)
                stream = TagStream().Int(bad);
            if (field == 1)
                stream.Int(1).Int(bad);   // one layer whose name length is bad
            else
                stream.Strings({});
            if (field == 2)
                stream.Int(bad);
            else
                stream.SortingLayers({});
            TagManager* tags = Make<TagManager>();
            LogCapture capture;
            // A refused read has to be reported and still leave a usable manager: the Default
            // sorting layer must be there whichever part was bad.
            EXPECT_FALSE(Read(*tags, stream.Get())) << bad << " in field " << field;
            EXPECT_GT(capture.Count(), 0u);
            EXPECT_GE(tags->GetDefaultSortingLayerIndex(), 0);
            EXPECT_STREQ("Default", tags->GetSortingLayerNameFromValue(0)) << bad << " in field " << field;
        }
    }

    // Random mutations of valid settings: every read ends, and the tables stay consistent.
    TagManager* source = Make<TagManager>();
    ASSERT_TRUE(Read(*source, TagStream()
                                  .Strings({"Enemy", "Pickup", "Boss"})
                                  .Strings(NumberedNames("L", 32))
                                  .SortingLayers({{"Back", 7}, {"Default", 0}, {"Front", 9}})
                                  .Get()));
    const Bytes valid = Write(*source);
    // One target takes all the rounds, so anything a failed read left behind would carry over into
    // the next. The fixed seed makes the generator give the same numbers on each run.
    TagManager* target = Make<TagManager>();
    std::mt19937 random(2024);
    LogCapture capture;
    for (int round = 0; round < 2000; ++round)
    {
        // The result is ignored, as a mutated copy may still be valid. Odd rounds read in swapped
        // order, where an intact count of 3 turns into 0x03000000, over 50 million, which the
        // remaining bytes cannot hold.
        Read(*target, MutatedCopy(valid, random), (round & 1) != 0 ? kSwapEndianess : kNoTransferOptions);
        ASSERT_GE(target->GetSortingLayerCount(), 1u);
        EXPECT_EQ(0u, target->GetSortingLayerUniqueIDFromValue(0));
        EXPECT_EQ(0, target->StringToTag(core::string("Untagged")));
    }
}

TEST_F(TagManagerTest, NamedObjectKeepsItsNameUnlessTheTextChanges)
{
    TestNamedAsset* asset = Make<TestNamedAsset>();
    EXPECT_STREQ("", asset->GetName());
    asset->SetName("Rock material");
    // EXPECT_EQ on two const char* compares addresses, so this checks that setting the same text
    // leaves the string's buffer in place. The reference count of 1 shows that nothing else shares
    // it.
    const char* shared = asset->GetNameString().c_str();
    asset->SetName("Rock material");
    EXPECT_EQ(shared, asset->GetNameString().c_str());
    EXPECT_EQ(1, asset->GetNameString().GetRefCount());

    // "m_Name" round-trips: length, bytes, alignment.
    asset->SetName("Rock");
    const Bytes bytes = Write(*asset);
    // Four bytes of length and four of text; that is already a multiple of four, so the alignment
    // adds nothing.
    ASSERT_EQ(8u, bytes.size());
    TestNamedAsset* copy = Make<TestNamedAsset>();
    ASSERT_TRUE(Read(*copy, bytes));
    EXPECT_STREQ("Rock", copy->GetName());
    EXPECT_TRUE(copy->Is<NamedObject>());
    EXPECT_EQ(FindTypeByName("EditorExtension"), NamedObject::GetClassTypeStatic()->base);
}
}  // namespace
