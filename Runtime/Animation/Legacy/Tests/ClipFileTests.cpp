// Clips in serialized files of both byte orders: a file written by the project's writer, read
// back through the serialized-file reader (against its stored type trees) and written again,
// gives the same file and the same dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Runtime/Animation/Legacy/Tests/ClipTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Serialize/Persistence/PathNamePersistentManager.h"
#include "Runtime/Serialize/Persistence/SerializedFile.h"
#include "Runtime/Serialize/Persistence/SerializedFileDump.h"

namespace
{
// Holds every clip a test makes in m_Clips, so the fixtures and the clips read back are freed in
// one place.
class ClipFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartClipObjectModel();
        // The file system and the string table are made once if absent and stay after TearDown, so
        // a later test of the process finds them here.
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        if (GetCommonStringTable() == nullptr)
            CreateCommonStringTable();
        CreatePersistentManager();
        // The process id keeps test processes running side by side apart; with a shared name the
        // remove_all of one would delete the files of another.
        m_Directory = testing::TempDir() + "vexra-clips-" + std::to_string(getpid());
        std::filesystem::create_directories(m_Directory);
    }
    void TearDown() override
    {
        // The clips go while the persistent manager and the object model still exist.
        for (AnimationClip* clip : m_Clips)
            Object::Delete(clip);
        DestroyPersistentManager();
        std::filesystem::remove_all(m_Directory);
        StopClipObjectModel();
    }

    // The reference stays valid until TearDown; the caller must not delete the clip.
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
        return {&legacy, &compressed, &muscle};
    }

    // Path ids follow the order of clips, from 1: the three fixtures get 1, 2 and 3, the ids the
    // test reads back. A failed write is reported, but the path is still returned.
    std::string WriteFile(const char* name, const std::vector<AnimationClip*>& clips, bool bigEndian)
    {
        SerializedFileWriterOptions options;
        options.bigEndian = bigEndian;
        SerializedFileWriter writer(options);
        for (size_t i = 0; i < clips.size(); ++i)
            writer.AddObject(static_cast<int64_t>(i + 1), *clips[i]);
        const std::string path = m_Directory + "/" + name;
        EXPECT_TRUE(writer.WriteToFile(core::string(path.c_str())));
        return path;
    }

    std::vector<AnimationClip*> m_Clips;
    std::string m_Directory;
};

std::string FileBytes(const std::string& path)
{
    // The size is passed on explicitly: a serialized file holds zero bytes, and a copy up to the
    // first one would compare almost nothing.
    core::string bytes;
    EXPECT_TRUE(ReadStringFromFile(&bytes, core::string(path.c_str())));
    return std::string(bytes.c_str(), bytes.size());
}
}  // namespace

TEST_F(ClipFileTest, AWrittenFileReadAndWrittenAgainIsTheSameInBothByteOrders)
{
    const std::vector<AnimationClip*> fixtures = FixtureClips();
    for (bool bigEndian : {false, true})
    {
        const std::string first = WriteFile(bigEndian ? "big.assets" : "little.assets", fixtures, bigEndian);
        SerializedFile* file = CreateSerializedFile();
        ASSERT_EQ(file->InitializeRead(core::string(first.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu), 0);
        // Holds on a little-endian host, where the big-endian file is the one to be swapped.
        EXPECT_EQ(file->IsSwapped(), bigEndian);
        std::vector<AnimationClip*> read;
        // Made after the file is opened, so the count below covers the three reads.
        LogCapture log;
        for (int64_t pathID = 1; pathID <= 3; ++pathID)
        {
            AnimationClip& clip = NewClip();
            const SerializedFile::ReadResult result = file->ReadObject(pathID, 1, false, clip);
            EXPECT_NE(result.storedTree, nullptr);
            read.push_back(&clip);
        }
        EXPECT_EQ(log.Count(), 0u);
        // read[i] has path id i + 1, so index 1 is the compressed clip with its two rotation
        // curves and index 2 the muscle clip.
        EXPECT_STREQ(read[2]->GetName(), "run");
        EXPECT_TRUE(read[2]->HasMuscleClip());
        EXPECT_EQ(read[1]->GetRotationCurves().size(), 2u);
        // Taken as a string before the release, since the dump needs the open file and is compared
        // after it is gone.
        const core::string firstDump = DumpSerializedFile(*file, true);
        file->Release();

        // Writes the clips that were read, not the fixtures: a field lost or changed in reading
        // shows as a byte difference.
        const std::string second = WriteFile(bigEndian ? "big-again.assets" : "little-again.assets", read, bigEndian);
        EXPECT_EQ(FileBytes(second), FileBytes(first)) << (bigEndian ? "big" : "little");
        SerializedFile* again = CreateSerializedFile();
        ASSERT_EQ(again->InitializeRead(core::string(second.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu), 0);
        EXPECT_EQ(std::string(DumpSerializedFile(*again, true).c_str()), std::string(firstDump.c_str()));
        again->Release();
    }
}
