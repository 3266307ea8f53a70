// The stored forms of the audio settings and of audio clips, read from bytes laid out by hand and
// written back byte for byte.
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"

namespace
{
using AudioStoredFormTest = AudioTest;

// The size check has to come first: std::equal with three iterators walks b for the full length of
// a, so a shorter b would be read past its end.
bool SameBytes(const TransferBytes& a, const TransferBytes& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The bytes are read into the fixture's manager, which is never started here, then each field is
// checked and the object is written back. The eight leading numbers all differ, and so do the two
// flags, so a field read or written out of turn changes a checked value or the bytes.
TEST_F(AudioStoredFormTest, SettingsReadAndWriteInFieldOrder)
{
    const TransferBytes bytes = StoredStream()
                                    .Value<float>(0.75f)
                                    .Value<float>(2.0f)
                                    .Value<float>(3.0f)
                                    .Value<int32_t>(5)
                                    .Value<int32_t>(44100)
                                    .Value<int32_t>(512)
                                    .Value<int32_t>(100)
                                    .Value<int32_t>(16)
                                    .String("Spatial")
                                    .Bool(true)
                                    .Bool(false)
                                    .Align()
                                    .Get();
    ASSERT_TRUE(ReadObjectBytes(*manager, bytes));
    EXPECT_EQ(manager->m_Volume, 0.75f);
    EXPECT_EQ(manager->m_RolloffScale, 2.0f);
    EXPECT_EQ(manager->m_DopplerFactor, 3.0f);
    EXPECT_EQ(manager->m_DefaultSpeakerMode, 5);
    EXPECT_EQ(manager->m_SampleRate, 44100);
    EXPECT_EQ(manager->m_DSPBufferSize, 512);
    EXPECT_EQ(manager->m_VirtualVoiceCount, 100);
    EXPECT_EQ(manager->m_RealVoiceCount, 16);
    EXPECT_EQ(manager->m_SpatializerPlugin, "Spatial");
    EXPECT_TRUE(manager->m_DisableAudio);
    EXPECT_FALSE(manager->m_VirtualizeEffects);
    EXPECT_TRUE(manager->HasSpatializer());
    // Comparing whole buffers also covers what the field checks cannot see, such as the padding
    // that Align adds after the two flags.
    EXPECT_TRUE(SameBytes(WriteObjectBytes(*manager), bytes));
}

TEST_F(AudioStoredFormTest, ClipsReadAndWriteTheirResourceAndFlags)
{
    // The clip starts empty, and MakeClip gives it compression format 1 and the default load type,
    // so the 7 and the 2 checked below can only have come from the bytes.
    AudioClip* clip = MakeClip("", 0, 0, 0, 0, 0);
    // Some values have no field check of their own, such as the 16 after the frequency. The write
    // back comparison at the end still covers them.
    const TransferBytes bytes = StoredStream()
                                    .String("Theme")
                                    .Value<int32_t>(2)
                                    .Value<int32_t>(2)
                                    .Value<int32_t>(44100)
                                    .Value<int32_t>(16)
                                    .Value<float>(12.5f)
                                    .Bool(true)
                                    .Align()
                                    .Value<int32_t>(3)
                                    .Bool(false)
                                    .Bool(true)
                                    .Bool(true)
                                    .Align()
                                    .String("sharedassets0.resource")
                                    .Value<uint64_t>(0x100000000ull)
                                    .Value<uint64_t>(4096)
                                    .Value<int32_t>(7)
                                    .Align()
                                    .Get();
    ASSERT_TRUE(ReadObjectBytes(*clip, bytes));
    EXPECT_STREQ(clip->GetName(), "Theme");
    EXPECT_EQ(clip->m_LoadType, 2);
    EXPECT_EQ(clip->m_Frequency, 44100);
    EXPECT_EQ(clip->m_Length, 12.5f);
    EXPECT_TRUE(clip->m_IsTrackerFormat);
    EXPECT_EQ(clip->m_SubsoundIndex, 3);
    EXPECT_FALSE(clip->m_PreloadAudioData);
    EXPECT_TRUE(clip->m_LoadInBackground);
    EXPECT_EQ(clip->m_Resource.m_Source, "sharedassets0.resource");
    // 0x100000000 is 2 to the power 32, one more than 32 bits can hold. An offset cut to 32 bits
    // on the way in would arrive as 0.
    EXPECT_EQ(clip->m_Resource.m_Offset, 0x100000000ull);
    EXPECT_EQ(clip->m_Resource.m_Size, 4096u);
    EXPECT_EQ(clip->m_CompressionFormat, 7);
    EXPECT_TRUE(SameBytes(WriteObjectBytes(*clip), bytes));
    // A stored range the kit cannot address (past 4 GiB) opens nothing and says why.
    Start();
    // Capturing begins after Start, so the single message counted below belongs to the load and
    // not to startup.
    LogCapture log;
    // These three fields replace values read from the bytes. The resource keeps its stored range,
    // which is what the load fails on.
    clip->m_PreloadAudioData = true;
    clip->m_LoadType = 0;
    clip->m_IsTrackerFormat = false;
    EXPECT_FALSE(clip->LoadAudioData());
    EXPECT_EQ(log.Count(), 1u);
}
}  // namespace
