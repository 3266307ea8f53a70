// The bundle writer's native components: a scene source with a listener, a placed audio source
// playing a WAV clip and an animation with text-sourced clips, written, loaded back and compared;
// and the errors of bad component lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/FMOD/SoundBank.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PlayerDataFixture.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Player/Tests/SceneTestSupport.h"

namespace
{
// Writes exactly the characters of the text, with no terminating zero and no line ending added.
bool WriteText(const std::string& text, const std::string& path)
{
    return WriteBytesToFile(text.data(), text.size(), core::string(path.c_str()));
}

// A mono 16-bit PCM WAV file of the samples.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, uint32_t rate)
{
    std::vector<uint8_t> bytes;
    // Appends the low bytes of a value, lowest first, as WAV files need: put(22050, 4) gives 22 56
    // 00 00 in hex.
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte chunk header. Eight samples make 16 data bytes, so
    // 52 is written and the whole file is 60 bytes long.
    put(36 + data, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk: 16 bytes long, format 1 (PCM), one channel, the sample rate, bytes per
    // second, bytes per sample frame and bits per sample. At 22050 Hz with 2 bytes per sample the
    // byte rate is 44100.
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(data, 4);
    // The cast wraps negative samples to their two's complement value: -12000 becomes 53536 and is
    // stored as 20 D1 in hex.
    for (int16_t sample : samples)
        put(static_cast<uint16_t>(sample), 2);
    return bytes;
}

using scenetest::FindByName;

constexpr const char* kSpinClip = "name spin\nlegacy 1\neuler\n  key 0  0 0 0\n  key 1  0 360 0\n";
// Has no name line, unlike the clip above, so that the test can check that the clip is named after
// its file.
constexpr const char* kBobClip = "legacy 1\nposition\n  key 0  0 0 0\n  key 0.5  0 1 0\n";

// Each test gets a temporary source folder with one sound, two clips and a second level. The test
// supplies the text of level0, then either writes and loads the bundle or collects the error of a
// failed write.
class SceneComponentsTest : public PlayerClassesTest
{
protected:
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        CreateFileSystem();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vexra-scene-sources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Sources = pattern;
        // Kept in a member because the load test later compares these bytes with the sound found
        // inside the bundle.
        m_Wav = MakeWav({0, 12000, -12000, 3000, 0, -3000, 100, 0}, 22050);
        ASSERT_TRUE(WriteBytesToFile(m_Wav.data(), m_Wav.size(), core::string((m_Sources + "/tone.wav").c_str())));
        ASSERT_TRUE(WriteText(kSpinClip, m_Sources + "/spin.clip"));
        ASSERT_TRUE(WriteText(kBobClip, m_Sources + "/bob.clip"));
        ASSERT_TRUE(WriteText("Ground\n", m_Sources + "/level1.scene"));
    }
    void TearDown() override
    {
        // Tests that only collect write errors load nothing and skip this block. Otherwise loading
        // is shut down first, then the scenes and objects go, and the bundle's files are removed
        // last, when no object refers to them any more.
        if (m_Loaded)
        {
            ReleasePreloadManager();
            GetRuntimeSceneManager().UnloadAllScenes();
            scenetest::DestroyAllObjectsForTest();
            m_Bundle.Remove();
        }
        // Also removes whatever a test wrote below the folder, and runs while the file system made
        // in SetUp still exists.
        DeleteFileOrDirectory(core::string(m_Sources.c_str()));
        DestroyFileSystem();
        PlayerClassesTest::TearDown();
    }
    // Writes the bundle from the sources and loads its level0.
    void WriteAndLoad(const std::string& level0)
    {
        ASSERT_TRUE(WriteText(level0, m_Sources + "/level0.scene"));
        core::string error;
        // Set before the first step that can fail, so that TearDown also cleans up after a bundle
        // or a load that was left half done.
        m_Loaded = true;
        ASSERT_TRUE(m_Bundle.Create(core::string(m_Sources.c_str()), error)) << error.c_str();
        LoadSceneOperation* load = GetRuntimeSceneManager().LoadSceneAsync(
            core::string("level0"), m_Bundle.Data("level0"), m_Bundle.Data("sharedassets0.assets"), 0, kSceneLoadSingle,
            false);
        scenetest::RunUntilDone(*load);
        ASSERT_TRUE(load->IsDone());
        load->Release();
    }
    // Tries to write a bundle from the given level text, expects that to fail and returns the
    // message. A write that succeeds is recorded as a test failure, but the calling test goes on.
    std::string WriteError(const std::string& level0)
    {
        EXPECT_TRUE(WriteText(level0, m_Sources + "/level0.scene"));
        core::string error;
        // The output folder lies inside the source folder, so TearDown deletes it together with
        // the sources.
        EXPECT_FALSE(WriteSampleBundle(core::string(m_Sources.c_str()), core::string((m_Sources + "/out").c_str()), error));
        return error.c_str();
    }

    std::string m_Sources;
    std::vector<uint8_t> m_Wav;
    SampleBundleFolder m_Bundle;
    bool m_Loaded = false;
};
}  // namespace

TEST_F(SceneComponentsTest, NativeComponentsLoadWithTheirSettingsPositionsAndAssets)
{
    // A line starting with + adds a component to the object named above it. "Speaker Listener"
    // makes Speaker a child of Listener, @ gives the position and # starts a comment.
    WriteAndLoad("Listener @0,1.5,0\n"
                 "+ AudioListener\n"
                 "Speaker Listener @-3,0,2.25   # left of the listener\n"
                 "+ AudioSource clip=\"tone.wav\" loop=1 volume=0.5 pitch=1.25 minDistance=2 maxDistance=40 rolloffMode=1\n"
                 "+ AudioSource clip=\"tone.wav\" spatialBlend=1 spread=90 dopplerLevel=0 playOnAwake=0 priority=7\n"
                 "Cube\n"
                 "+ Animation clip=\"spin.clip\" clips=\"bob.clip\" wrapMode=2 playAutomatically=0\n");

    GameObject* listener = FindByName("Listener");
    GameObject* speaker = FindByName("Speaker");
    GameObject* cube = FindByName("Cube");
    // A failed ASSERT in WriteAndLoad returns from that helper alone. This check stops the test
    // before it uses objects that were never loaded.
    ASSERT_TRUE(listener != nullptr && speaker != nullptr && cube != nullptr);
    EXPECT_NE(listener->QueryComponent<AudioListener>(), nullptr);
    Transform* speakerTransform = static_cast<Transform*>(speaker->GetTransform());
    EXPECT_EQ(speakerTransform->GetParent(), listener->GetTransform());
    // The written position is local to the parent: Speaker keeps -3,0,2.25 and does not take on
    // Listener's height of 1.5. Cube names no position and gets zero.
    EXPECT_EQ(speakerTransform->GetLocalPosition(), Vector3f(-3.0f, 0.0f, 2.25f));
    EXPECT_EQ(static_cast<Transform*>(listener->GetTransform())->GetLocalPosition(), Vector3f(0.0f, 1.5f, 0.0f));
    EXPECT_EQ(static_cast<Transform*>(cube->GetTransform())->GetLocalPosition(), Vector3f::zero);

    // Both sources share the one clip asset; each keeps its own settings.
    std::vector<AudioSource*> sources;
    // Speaker has two components of the same type, so they are collected by index. The checks
    // below rely on this giving the order of the lines in the scene text.
    for (size_t i = 0; i < speaker->GetComponentCount(); ++i)
        if (speaker->GetComponentAtIndex(i).Is<AudioSource>())
            sources.push_back(static_cast<AudioSource*>(&speaker->GetComponentAtIndex(i)));
    ASSERT_EQ(sources.size(), 2u);
    const AudioSource& looping = *sources[0];
    EXPECT_TRUE(looping.GetLoop());
    EXPECT_FLOAT_EQ(looping.GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(looping.GetPitch(), 1.25f);
    EXPECT_FLOAT_EQ(looping.GetMinDistance(), 2.0f);
    EXPECT_FLOAT_EQ(looping.GetMaxDistance(), 40.0f);
    EXPECT_EQ(looping.GetRolloffMode(), 1);
    // The first source does not mention playOnAwake, so this checks the default; the second one
    // turns it off explicitly.
    EXPECT_TRUE(looping.GetPlayOnAwake());
    const AudioSource& spatial = *sources[1];
    EXPECT_FALSE(spatial.GetLoop());
    EXPECT_FALSE(spatial.GetPlayOnAwake());
    EXPECT_EQ(spatial.GetPriority(), 7);
    EXPECT_FLOAT_EQ(spatial.GetDopplerLevel(), 0.0f);
    // The blend is stored as a curve and not as a single number: a constant setting becomes a
    // curve with one key that holds the value.
    ASSERT_EQ(spatial.m_PanLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(spatial.m_PanLevelCustomCurve.GetKey(0).value, 1.0f);
    ASSERT_EQ(spatial.m_SpreadCustomCurve.GetKeyCount(), 1);
    // The spread is written in degrees but stored as a fraction of a full circle: 90 / 360 = 0.25.
    EXPECT_FLOAT_EQ(spatial.m_SpreadCustomCurve.GetKey(0).value, 0.25f);

    AudioClip* clip = looping.GetClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(spatial.GetClip(), clip);
    EXPECT_TRUE(clip->IsPersistent());
    EXPECT_STREQ(clip->GetName(), "tone");
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    // Eight samples at 22050 per second last about 0.36 ms.
    EXPECT_FLOAT_EQ(clip->GetLength(), 8.0f / 22050.0f);
    // The clip's resource is a bank in the scene's resource file whose one sound is the WAV file.
    const StreamedResource& resource = clip->GetResource();
    EXPECT_EQ(std::string(resource.m_Source.c_str()), "sharedassets0.resource");
    std::vector<uint8_t> bank(resource.m_Size);
    // Reads just the clip's range of the resource file, so the offsets used from here on count
    // from the start of the bank and not of the file.
    ASSERT_TRUE(ReadFileRange(m_Bundle.Data("sharedassets0.resource"), bank.data(), resource.m_Offset, resource.m_Size));
    uint32_t count = 0;
    ASSERT_TRUE(fmodkit::ReadBankHeader(bank.data(), bank.size(), &count));
    ASSERT_EQ(count, 1u);
    fmodkit::BankEntry entry;
    ASSERT_TRUE(fmodkit::ReadBankEntry(bank.data() + fmodkit::kBankHeaderSize, count, bank.size(), &entry));
    // The entry must hold the complete WAV file, header included, and not just its samples: all 60
    // bytes are compared with the source.
    EXPECT_EQ(std::vector<uint8_t>(bank.begin() + long(entry.offset), bank.begin() + long(entry.offset + entry.size)), m_Wav);

    // The audio kit opens the clip through the engine's file system, from the data folder the
    // player runs in.
    {
        core::string previous;
        // The clip names its resource by a bare file name, so the current directory has to be the
        // data folder while the audio is loaded. The old directory is kept and restored at the end
        // of the block.
        ASSERT_TRUE(GetFileSystem()->SetCurrentDirectory(AppendPathName(m_Bundle.folder, core::string("Data")), &previous));
        AudioManager* audio = Object::Produce<AudioManager>();
        audio->Reset();
        // Registered before AwakeFromLoad and before the clip loads its data, so that code looking
        // up the audio manager finds this one.
        SetGameManager(kAudioManager, audio);
        audio->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_FALSE(audio->IsAudioDisabled());
        EXPECT_TRUE(clip->LoadAudioData());
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
        // Undone in reverse: the clip lets go of its data while the manager still exists, and the
        // manager is unregistered before it is deleted, so that no pointer to it is left behind.
        clip->UnloadAudioData();
        SetGameManager(kAudioManager, nullptr);
        Object::Delete(audio);
        GetFileSystem()->SetCurrentDirectory(previous);
    }

    // The default clip comes first in the list, then the other clips.
    Animation* animation = cube->QueryComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->GetDefaultClip(), nullptr);
    EXPECT_STREQ(animation->GetDefaultClip()->GetName(), "spin");
    // "spin" comes from the clip setting and "bob" from clips; the default clip is counted as part
    // of the list.
    EXPECT_EQ(animation->GetClipCount(), 2u);
    EXPECT_EQ(animation->GetWrapMode(), 2);
    EXPECT_FALSE(animation->GetPlayAutomatically());
    ASSERT_NE(animation->GetState("bob"), nullptr) << "a clip source without a name is named after its file";
}

TEST_F(SceneComponentsTest, BadComponentLinesNameTheFileAndLine)
{
    // Neither file can be used, but each can be read. The cases below therefore get past the
    // missing-file error and reach the decoder and the clip parser.
    ASSERT_TRUE(WriteText("not a sound at all", m_Sources + "/noise.wav"));
    ASSERT_TRUE(WriteText("legacy 1\nposition\n  key zero 0 0 0\n", m_Sources + "/broken.clip"));
    struct Case
    {
        const char* level0;
        const char* error;
    };
    const Case cases[] = {
        {"A @1,2\n", "level0.scene line 1: '@1,2' is not a position @x,y,z"},
        {"A @1,2,x\n", "level0.scene line 1: '@1,2,x' is not a position @x,y,z"},
        {"A @1,2,3,4\n", "level0.scene line 1: '@1,2,3,4' is not a position @x,y,z"},
        {"A\nB A Extra @1,2,3\n", "level0.scene line 2: expected \"name\" or \"name parent\""},
        {"A\n+ Transform\n", "level0.scene line 2: a game object has its Transform already"},
        {"A\n+ AudioSource looping=1\n", "level0.scene line 2: AudioSource has no setting 'looping'"},
        {"A\n+ AudioListener volume=1\n", "level0.scene line 2: AudioListener has no setting 'volume'"},
        {"A\n+ AudioSource loop=2\n", "level0.scene line 2: AudioSource setting 'loop' takes 0 or 1"},
        {"A\n+ AudioSource priority=1.5\n", "level0.scene line 2: AudioSource setting 'priority' takes an int"},
        {"A\n+ AudioSource volume=\"loud\"\n", "level0.scene line 2: AudioSource setting 'volume' takes a number"},
        {"A\n+ AudioSource clip=3\n", "level0.scene line 2: AudioSource setting 'clip' takes a quoted file name"},
        {"A\n+ AudioSource clip=\"missing.wav\"\n", "level0.scene line 2: cannot read the audio file 'missing.wav'"},
        {"A\n\n+ AudioSource clip=\"noise.wav\"\n",
         "level0.scene line 3: 'noise.wav' does not decode as a WAV file (The data format is not supported or the data is damaged.)"},
        {"A\n+ AudioSource clip=\"spin.clip\"\n",
         "level0.scene line 2: 'spin.clip' does not decode as a WAV file (The data format is not supported or the data is damaged.)"},
        {"A\n+ Animation clip=\"spin.clip\"\n+ AudioSource clip=\"spin.clip\"\n",
         "level0.scene line 3: 'spin.clip' is an animation clip, not a WAV file"},
        {"A\n+ Animation clip=\"broken.clip\"\n", "level0.scene line 2: broken.clip line 3: unknown or malformed clip statement"},
        {"A\n+ Animation clips=\"spin.clip,\"\n", "level0.scene line 2: cannot read the animation clip ''"},
        {"A\n+ Animation clip=\"tone.wav\"\n", "level0.scene line 2: tone.wav line 1: unknown or malformed clip statement"},
    };
    // The whole message is compared, so a change of wording has to be made here as well. Each case
    // overwrites level0.scene in the same folder, and the scene text is printed on a mismatch to
    // show which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(WriteError(c.level0), c.error) << c.level0;
}
