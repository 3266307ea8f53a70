// Clips in serialized files of both byte orders: a file written by the project's writer, read
// back through the serialized-file reader (against its stored type trees) and written again,
// gives the same file and the same dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Runtime/ClipSource/AnimationClipSource.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/SerializedFileWriter/SerializedFileSource.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Persistence/SerializedFileDump.h"

namespace
{
// Gives each test a running object model, a persistent manager and a temporary directory, and owns
// the clips the tests make. The round-trip tests write clips to a file here, read them back into
// fresh clips from NewClip and write those again. Clips made by the source maker are not in
// m_Clips; ReleaseSourceClips frees those.
class ClipFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartClipObjectModel();
        // The file system and the common-string table are created only when absent and TearDown
        // leaves them standing, so later tests in the process find them already there. The
        // persistent manager, by contrast, is made and destroyed for each test.
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        if (GetCommonStringTable() == nullptr)
            CreateCommonStringTable();
        CreatePersistentManager();
        // The process id keeps test processes that run at the same time out of each other's files.
        // Tests within one process share the name, which works because TearDown removes the
        // directory.
        m_Directory = testing::TempDir() + "vexra-clips-" + std::to_string(getpid());
        std::filesystem::create_directories(m_Directory);
    }
    void TearDown() override
    {
        // The clips are objects of the model started in SetUp, so they go before the persistent
        // manager and the model itself are shut down.
        for (AnimationClip* clip : m_Clips)
            Object::Delete(clip);
        DestroyPersistentManager();
        std::filesystem::remove_all(m_Directory);
        StopClipObjectModel();
    }

    // The clip is registered for deletion in TearDown, so callers must not delete it. The returned
    // reference stays valid as m_Clips grows, because the vector holds pointers.
    AnimationClip& NewClip()
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        m_Clips.push_back(clip);
        return *clip;
    }

    // The three fixture clips: every legacy curve kind with events, a compressed clip, and a
    // clip with a streamed, dense and constant muscle clip and its bindings.
    std::vector<AnimationClip*> FixtureClips()
    {
        AnimationClip& legacy = NewClip();
        AddLegacyCurves(legacy);
        AnimationClip& compressed = NewClip();
        compressed.SetName("packed");
        compressed.SetCompressed(true);
        compressed.GetRotationCurves().push_back(MakeRotationCurve("A", {0.0f, 0.25f, 0.5f}));
        compressed.GetRotationCurves().push_back(MakeRotationCurve("A/B", {0.1f, 0.9f}));
        AnimationClip& muscle = NewClip();
        muscle.SetName("run");
        AddMuscleClip(muscle);
        // The order matters: WriteFile numbers the clips by position, so these become path ids 1,
        // 2 and 3, and the round-trip test expects the packed clip second and "run" third.
        return {&legacy, &compressed, &muscle};
    }

    // Path ids are the position in the list plus one, since path id 0 stands for no object.
    // Passing clips in the order they were read therefore gives each one its old id back, without
    // which the rewritten file could not match.
    std::string WriteFile(const char* name, const std::vector<AnimationClip*>& clips, bool bigEndian)
    {
        SerializedFileWriterOptions options;
        options.bigEndian = bigEndian;
        SerializedFileWriter writer(options);
        for (size_t i = 0; i < clips.size(); ++i)
            writer.AddObject(static_cast<int64_t>(i + 1), *clips[i]);
        const std::string path = m_Directory + "/" + name;
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(writer.WriteToFile(core::string(path.c_str())));
        return path;
    }

    std::vector<AnimationClip*> m_Clips;
    std::string m_Directory;
};

// The folder of the clip fixtures' source, against which it names its clip files.
const core::string kClipSamples(VEXRA_SOURCE_DIR "/Tools/SerializedFileTool/Samples");

// The string is built with an explicit size, as a serialized file holds zero bytes and a plain
// C-string copy would end at the first one, leaving most of the file out of the comparison.
std::string FileBytes(const std::string& path)
{
    core::string bytes;
    EXPECT_TRUE(ReadStringFromFile(&bytes, core::string(path.c_str())));
    return std::string(bytes.c_str(), bytes.size());
}
}  // namespace

TEST_F(ClipFileTest, AWrittenFileReadAndWrittenAgainIsTheSameInBothByteOrders)
{
    // The fixtures are made once and written in both byte orders; the clips read back are new ones
    // on each pass and live until TearDown.
    const std::vector<AnimationClip*> fixtures = FixtureClips();
    for (bool bigEndian : {false, true})
    {
        const std::string first = WriteFile(bigEndian ? "big.assets" : "little.assets", fixtures, bigEndian);
        SerializedFile* file = CreateSerializedFile();
        ASSERT_EQ(file->InitializeRead(core::string(first.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu), 0);
        // This equality holds on a little-endian host, where the big-endian file is the one whose
        // bytes need swapping.
        EXPECT_EQ(file->IsSwapped(), bigEndian);
        std::vector<AnimationClip*> read;
        // The capture starts after the file is opened, so the zero count below speaks for the
        // object reads alone.
        LogCapture log;
        for (int64_t pathID = 1; pathID <= 3; ++pathID)
        {
            AnimationClip& clip = NewClip();
            const SerializedFile::ReadResult result = file->ReadObject(pathID, 1, false, clip);
            EXPECT_NE(result.storedTree, nullptr);
            read.push_back(&clip);
        }
        EXPECT_EQ(log.Count(), 0u);
        // Entries of read sit at path id minus one, so read[2] is the object with path id 3.
        EXPECT_STREQ(read[2]->GetName(), "run");
        EXPECT_TRUE(read[2]->HasMuscleClip());
        EXPECT_EQ(read[1]->GetRotationCurves().size(), 2u);
        // The dump is taken while the file is still open and kept as a string, to be compared with
        // the dump of the second file after this one is released.
        const core::string firstDump = DumpSerializedFile(*file, true);
        file->Release();

        const std::string second = WriteFile(bigEndian ? "big-again.assets" : "little-again.assets", read, bigEndian);
        EXPECT_EQ(FileBytes(second), FileBytes(first)) << (bigEndian ? "big" : "little");
        SerializedFile* again = CreateSerializedFile();
        ASSERT_EQ(again->InitializeRead(core::string(second.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu), 0);
        EXPECT_EQ(std::string(DumpSerializedFile(*again, true).c_str()), std::string(firstDump.c_str()));
        again->Release();
    }
}

TEST_F(ClipFileTest, TheTextSourcedFixturesLoadAndWriteBackUnchangedInBothByteOrders)
{
    core::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, kClipSamples + "/clips.txt"));
    // The maker is a process-wide setting, not part of a writer, so it is installed before any
    // engine block is parsed and taken out again at the end of the test.
    SetSerializedFileSourceObjectMaker(&MakeAnimationClipFromSource);
    for (bool bigEndian : {false, true})
    {
        SerializedFileWriterOptions options;
        core::string error;
        // The options are parsed separately and first, because the writer takes them when it is
        // constructed. The byte order is set afterwards, so the loop decides it whatever the text
        // says.
        ASSERT_TRUE(ParseSerializedFileSourceOptions(text, options, error)) << error.c_str();
        options.bigEndian = bigEndian;
        const std::string first = m_Directory + (bigEndian ? "/big.assets" : "/little.assets");
        {
            SerializedFileWriter writer(options);
            ASSERT_TRUE(ParseSerializedFileSourceObjects(text, writer, error, kClipSamples)) << error.c_str();
            ASSERT_TRUE(writer.WriteToFile(core::string(first.c_str())));
        }
        // The source clips exist until this call, so it has to come after WriteToFile, which still
        // needs them. From here on the test works only with what it reads from the file.
        ReleaseSourceClips();

        SerializedFile* file = CreateSerializedFile();
        ASSERT_EQ(file->InitializeRead(core::string(first.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu), 0);
        std::vector<AnimationClip*> read;
        LogCapture log;
        for (int64_t pathID = 1; pathID <= 3; ++pathID)
        {
            AnimationClip& clip = NewClip();
            file->ReadObject(pathID, 1, false, clip);
            read.push_back(&clip);
        }
        EXPECT_EQ(log.Count(), 0u);
        const core::string firstDump = DumpSerializedFile(*file, true);
        file->Release();
        // What the sources say, as loaded.
        EXPECT_STREQ(read[0]->GetName(), "walk");
        EXPECT_EQ(read[0]->GetRotationCurves()[0].curve.GetPostInfinity(), 1);
        EXPECT_EQ(read[0]->GetFloatCurves()[1].classID->classID, 108);
        EXPECT_EQ(read[0]->GetPPtrCurves()[0].curve.size(), 2u);
        EXPECT_EQ(read[0]->GetEvents()[0].data, "left");
        float start, end;
        read[0]->GetRange(start, end);
        EXPECT_EQ(start, 0.0f);
        EXPECT_EQ(end, 3.0f);
        ASSERT_EQ(read[1]->GetRotationCurves().size(), 2u);
        EXPECT_FLOAT_EQ(read[1]->GetRotationCurves()[0].curve.GetKey(0).time, 0.33f);
        EXPECT_FLOAT_EQ(read[1]->GetRotationCurves()[0].curve.GetKey(1).time, 1.99f);
        EXPECT_FLOAT_EQ(read[1]->GetRotationCurves()[1].curve.GetKey(0).time, 0.01f);
        ASSERT_TRUE(read[2]->HasMuscleClip());
        EXPECT_TRUE(read[2]->IsLooping());
        EXPECT_FLOAT_EQ(read[2]->GetAverageDuration(), 1.0f);
        // SampleClip is handed a bare pointer without a length, so the buffer must already have
        // room for one value per curve, six for this clip. At 30 frames a second the second dense
        // frame lies at 1/30 s, well before the sampled 0.5 s.
        std::vector<float> samples(6);
        orvane::animation::SampleClip(*read[2]->GetMuscleClip()->m_Clip, 0.5f, samples.data());
        // Past the dense frames (two at 30 a second) their last frame holds.
        EXPECT_EQ(samples, (std::vector<float>{0.5f, 2.0f, 4.0f, 5.0f, 6.0f, 9.0f}));

        const std::string second = m_Directory + (bigEndian ? "/big-again.assets" : "/little-again.assets");
        // The same options are used again, byte order included, since any difference in them could
        // show up in the bytes. The clips are added directly this time, without the text source or
        // its maker.
        SerializedFileWriter again(options);
        for (size_t i = 0; i < read.size(); ++i)
            again.AddObject(static_cast<int64_t>(i + 1), *read[i]);
        ASSERT_TRUE(again.WriteToFile(core::string(second.c_str())));
        EXPECT_EQ(FileBytes(second), FileBytes(first)) << (bigEndian ? "big" : "little");
        SerializedFile* secondFile = CreateSerializedFile();
        ASSERT_EQ(secondFile->InitializeRead(core::string(second.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu), 0);
        EXPECT_EQ(std::string(DumpSerializedFile(*secondFile, true).c_str()), std::string(firstDump.c_str()));
        secondFile->Release();
    }
    SetSerializedFileSourceObjectMaker(nullptr);
}

// The number in the message is the one paired with the text, 5 here, not the position in the list,
// which would be 2. The indented "name" line passes, so leading blanks are allowed, but it opens
// no curve for the key to belong to.
TEST_F(ClipFileTest, ABadClipStatementNamesItsLine)
{
    const std::vector<std::pair<int, std::string>> lines = {{4, "  name x"}, {5, "  key 0 1"}};
    AnimationClip& clip = NewClip();
    core::string error;
    EXPECT_FALSE(ReadAnimationClipSource(lines, clip, error));
    EXPECT_STREQ(error.c_str(), "line 5: key outside a curve");
}

// A "mapping" line names an object of the source's file by path id through the reader's resolver;
// without one, or for an id it does not know, or a word that is not an id, the line is refused.
TEST_F(ClipFileTest, AMappingLineNamesItsObjectThroughTheResolver)
{
    // Knows the single id 7 and returns 0 for others, which the reader takes as "no such object"
    // and turns into an error.
    auto resolve = [](int64_t pathID, void*) { return pathID == 7 ? 4242 : 0; };
    // Path id 0 means a null entry, just like a bare "mapping", so both are accepted without a
    // resolver. A negative id is refused as malformed instead of being looked up, although the
    // resolver's parameter is signed.
    const struct
    {
        const char* line;
        bool resolver;
        const char* error;  // null: read, the entry below
        int32_t entry;
    } cases[] = {
        {"mapping", false, nullptr, 0},
        {"mapping 0", false, nullptr, 0},
        {"mapping 7", true, nullptr, 4242},
        {"mapping 7", false, "line 1: mapping names an object, and this source resolves none", 0},
        {"mapping 8", true, "line 1: mapping names an object the source does not have", 0},
        {"mapping seven", true, "line 1: expected mapping [<path id>]", 0},
        {"mapping -7", true, "line 1: expected mapping [<path id>]", 0},
    };
    for (const auto& c : cases)
    {
        AnimationClip& clip = NewClip();
        core::string error;
        // The unary plus turns the captureless lambda into the plain function pointer that
        // ClipReferenceResolver is.
        const bool read = ReadAnimationClipSource({{1, c.line}}, clip, c.resolver ? +resolve : nullptr, nullptr, error);
        EXPECT_EQ(read, c.error == nullptr) << c.line;
        if (c.error != nullptr)
        {
            EXPECT_STREQ(error.c_str(), c.error) << c.line;
            continue;
        }
        ASSERT_EQ(clip.GetBindingConstant().pptrCurveMapping.size(), 1u) << c.line;
        EXPECT_EQ(clip.GetBindingConstant().pptrCurveMapping[0].GetInstanceID(), c.entry) << c.line;
    }
}

// The muscle clip is laid out after the last statement; the bindings and object mappings stated
// before it (in either order) are kept.
TEST_F(ClipFileTest, BindingsOfAClipSourceSurviveItsMuscleClip)
{
    // The four constants match the bindings: the position binding of path 11 takes three curves
    // and the object curve of path 12 takes one.
    const std::vector<std::pair<int, std::string>> lines = {
        {1, "binding 11 1 4 0 0"}, {2, "muscle 0 1"}, {3, "constants 1 2 3 4"}, {4, "binding 12 7 23 0 1"}, {5, "mapping"}};
    AnimationClip& clip = NewClip();
    core::string error;
    ASSERT_TRUE(ReadAnimationClipSource(lines, clip, error)) << error.c_str();
    ASSERT_TRUE(clip.HasMuscleClip());
    ASSERT_EQ(clip.GetBindingConstant().genericBindings.size(), 2u);
    EXPECT_EQ(clip.GetBindingConstant().genericBindings[1].path, 12u);
    EXPECT_EQ(clip.GetBindingConstant().pptrCurveMapping.size(), 1u);
}

// A clip file that a scene names is read line by line as it is, so its comments are the reader's to
// leave out, as the writer's engine blocks leave them out.
TEST_F(ClipFileTest, CommentsOfAClipSourceAreLeftOut)
{
    // Event data runs to the end of the line, so an unstripped comment would make it "left # a
    // foot". The blanks before the '#' must go too, or the name would not equal "idle".
    const std::vector<std::pair<int, std::string>> lines = {
        {1, "# the idle loop"}, {2, "name idle  # its name"}, {3, "legacy 1 # played by the component"},
        {4, "event 0.5 Step left # a foot"}};
    AnimationClip& clip = NewClip();
    core::string error;
    ASSERT_TRUE(ReadAnimationClipSource(lines, clip, error)) << error.c_str();
    EXPECT_STREQ(clip.GetName(), "idle");
    EXPECT_TRUE(clip.IsLegacy());
    ASSERT_EQ(clip.GetEvents().size(), 1u);
    EXPECT_EQ(clip.GetEvents()[0].data, "left");
}

// An engine block read from a file: a bad statement names the source's line and the file's, a file
// that cannot be read the source's line.
TEST_F(ClipFileTest, AClipBlockFromAFileNamesTheFileAndItsLine)
{
    ASSERT_TRUE(std::filesystem::exists(m_Directory));
    {
        FILE* file = std::fopen((m_Directory + "/broken.clip").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("# a clip\nname broken\n  key 0 1\n", file);
        std::fclose(file);
    }
    SetSerializedFileSourceObjectMaker(&MakeAnimationClipFromSource);
    struct Case
    {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"version 17\nengine 1 AnimationClip broken.clip\n", "line 2: broken.clip line 3: key outside a curve"},
        {"engine 1 AnimationClip missing.clip\n", "line 1: cannot read missing.clip"},
        {"engine 1 AnimationClip a.clip b\n", "line 1: engine takes a path id, a class name and optionally a file"},
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter writer(SerializedFileWriterOptions{});
        core::string error;
        EXPECT_FALSE(ParseSerializedFileSourceObjects(core::string(c.source), writer, error, core::string(m_Directory.c_str())));
        EXPECT_STREQ(error.c_str(), c.error) << c.source;
        ReleaseSourceClips();
    }
    SetSerializedFileSourceObjectMaker(nullptr);
}

// The writer's engine blocks resolve a clip's "mapping" lines to objects of the file being written:
// the reference table is stored as those path ids (and a null entry as path id 0); a bad mapping
// line names its line.
TEST_F(ClipFileTest, AnEngineClipsMappingLinesNameObjectsOfTheWrittenFile)
{
    SetSerializedFileSourceObjectMaker(&MakeAnimationClipFromSource);
    struct Case
    {
        const char* mapping;
        const char* error;  // null: written
    };
    const Case cases[] = {
        {"  mapping 2\n  mapping\n  mapping 1\n", nullptr},
        {"  mapping 2\n  mapping two\n", "line 4: expected mapping [<path id>]"},
        {"  mapping -2\n", "line 3: expected mapping [<path id>]"},
        {"  mapping 2 3\n", "line 3: unknown or malformed clip statement"},
    };
    for (const Case& c : cases)
    {
        const std::string source = std::string("version 17\nengine 1 AnimationClip\n") + c.mapping +
                                   "end\nengine 2 AnimationClip\n  name other\nend\n";
        SerializedFileWriter writer(SerializedFileWriterOptions{});
        core::string error;
        const bool parsed = ParseSerializedFileSourceObjects(core::string(source.c_str()), writer, error);
        EXPECT_EQ(parsed, c.error == nullptr) << c.mapping;
        if (c.error != nullptr)
        {
            EXPECT_STREQ(error.c_str(), c.error) << c.mapping;
            ReleaseSourceClips();
            continue;
        }
        const std::string path = m_Directory + "/mapped.assets";
        ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));
        ReleaseSourceClips();
        PathNamePersistentManager& manager = *GetPathNamePersistentManager();
        // Both ids are obtained from the file's path and the path ids in it, which gives the test
        // something independent to compare the loaded table with.
        const int32_t first = manager.GetInstanceIDFromPathAndFileID(path.c_str(), 1);
        const int32_t second = manager.GetInstanceIDFromPathAndFileID(path.c_str(), 2);
        Object* loaded = ResolveInstanceID(first);
        ASSERT_TRUE(loaded != nullptr && loaded->Is<AnimationClip>());
        const auto& table = static_cast<AnimationClip*>(loaded)->GetBindingConstant().pptrCurveMapping;
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(table[0].GetInstanceID(), second);
        EXPECT_EQ(table[1].GetInstanceID(), 0);
        EXPECT_EQ(table[2].GetInstanceID(), first);
        // Without this check the comparison of table[0] with second would also pass if both were
        // 0, that is, if the reference had been lost.
        EXPECT_NE(second, 0);
    }
    SetSerializedFileSourceObjectMaker(nullptr);
}
