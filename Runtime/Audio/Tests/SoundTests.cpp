// The sound manager, sound handles, sound channels and audio clips over a running kit.
#include <cmath>
#include <thread>

#include "Runtime/Audio/Tests/AudioTestFixture.h"

namespace
{
using namespace audiotest;

// Each test begins with a started manager and a mono tone file of half a second at kRate, which is
// 24000 frames.
class SoundTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Start must follow the base SetUp, which creates the manager, and precede the check
        // below, since the tests use the sound manager that a started audio manager provides.
        Start();
        ASSERT_NE(GetSoundManager(), nullptr);
        m_Tone = Path("tone.wav");
        ASSERT_TRUE(WriteFile(m_Tone, Encode(Sine(440, kRate, 1, 0.5, 0.5f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16)));
    }
    StreamedResource Resource(const std::string& path) const
    {
        StreamedResource r;
        r.m_Source = path.c_str();
        return r;
    }
    size_t Count(const AudioList<SoundHandle::Instance>& list) const { return list.Size(); }
    // A handle streaming a one-second 440 Hz ogg file written under the name.
    SoundHandle StreamHandle(const std::string& name)
    {
        const std::string ogg = Path(name);
        EXPECT_TRUE(WriteFile(ogg, Encode(Sine(440, kRate, 1, 1.0, 0.5f), kRate, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS)));
        StreamedResource r = Resource(ogg);
        r.m_Size = 0;
        return GetSoundManager()->GetHandle(r, -1, FMOD_SOFTWARE | FMOD_CREATESTREAM, 2, nullptr, false);
    }

    std::string m_Tone;
};

// Both handles share one instance. Releasing the first changes no list, and releasing the last
// moves the instance from the loaded list to the disposed list, where it waits for Update.
TEST_F(SoundTest, AHandleReleasedWhileLoadedDisposesAtOnceAndTheNextUpdateFreesTheSound)
{
    SoundManager& sounds = *GetSoundManager();
    SoundHandle handle = sounds.GetHandle(Resource(m_Tone), -1, FMOD_SOFTWARE | FMOD_CREATESAMPLE, 0, nullptr, false);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // 24000 frames at 48000 Hz last 500 ms; the tolerance allows for rounding in the conversion.
    EXPECT_NEAR(handle.GetLengthMS(), 500.0f, 1.0f);
    EXPECT_EQ(handle.GetFrequency(), float(kRate));
    SoundHandle copy = handle;
    handle.Release();
    EXPECT_EQ(Count(sounds.m_DisposedSounds), 0u);
    copy.Release();
    EXPECT_EQ(Count(sounds.m_DisposedSounds), 1u);
    EXPECT_EQ(Count(sounds.m_LoadedSounds), 0u);
    sounds.Update();
    EXPECT_EQ(Count(sounds.m_DisposedSounds), 0u);
}

// Dropping the last handle does not cancel a load in progress. The instance stays in the loading
// list and moves to the loaded list when the load ends, even though no handle refers to it.
TEST_F(SoundTest, AHandleReleasedWhileLoadingLivesUntilLoadingEnds)
{
    SoundManager& sounds = *GetSoundManager();
    const std::string big = Path("big.flac");
    // Eight seconds of stereo FLAC give the background load enough to decode that the checks just
    // below still find it loading.
    ASSERT_TRUE(WriteFile(big, Encode(Sine(440, kRate, 2, 8.0, 0.5f), kRate, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16)));
    SoundHandle handle = sounds.GetHandle(Resource(big), -1, FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr, false);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoadingFSB);
    EXPECT_EQ(handle.GetLengthMS(), 0.0f);
    // The raw pointer is kept only to recognise the instance later, because the handle is empty
    // after Release.
    SoundHandle::Instance* instance = handle.GetInstance();
    handle.Release();
    EXPECT_EQ(Count(sounds.m_LoadingSounds), 1u);
    EXPECT_EQ(Count(sounds.m_DisposedSounds), 0u);
    // The wait is bounded: 2000 rounds of 2 ms give the load at least four seconds, after which a
    // stuck load fails the test instead of hanging it.
    for (int i = 0; i < 2000 && !sounds.m_LoadingSounds.IsEmpty(); ++i)
    {
        sounds.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(Count(sounds.m_LoadedSounds), 1u);
    EXPECT_EQ(sounds.m_LoadedSounds.First()->GetOwner(), instance);
    EXPECT_EQ(instance->m_LoadState, SoundHandle::kLoadStateLoaded);
}

// A channel made while its sound is still loading is pending and has no kit channel yet. Stopping
// it then marks it stopped but leaves the object alive until the load ends, unlike a playing
// channel, which is gone when Stop returns.
TEST_F(SoundTest, APendingChannelStoppedBeforeLoadingEndsIsNeverStarted)
{
    SoundManager& sounds = *GetSoundManager();
    const std::string big = Path("big.flac");
    ASSERT_TRUE(WriteFile(big, Encode(Sine(440, kRate, 2, 8.0, 0.5f), kRate, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16)));
    SoundHandle handle = sounds.GetHandle(Resource(big), -1, FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    EXPECT_TRUE(channel->IsPending());
    // Both flags start at the opposite of the expected answer, so the checks prove that the calls
    // wrote them. A pending channel reports itself as virtual and not playing.
    bool virt = false, playing = true;
    EXPECT_EQ(channel->isVirtual(&virt), FMOD_OK);
    EXPECT_TRUE(virt);
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    EXPECT_FALSE(playing);
    channel->Stop();
    EXPECT_TRUE(channel->IsStopped());
    for (int i = 0; i < 2000 && !sounds.m_LoadingSounds.IsEmpty(); ++i)
    {
        sounds.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Every pending channel was stopped: the instance was disposed and destroyed with its channel,
    // which never got a kit channel.
    EXPECT_EQ(Count(sounds.m_LoadedSounds), 0u);
    EXPECT_EQ(Count(sounds.m_DisposedSounds), 0u);
    EXPECT_FALSE(channel);
    // Starting from -1 keeps a failed query from passing as a count of zero.
    int kitChannels = -1;
    manager->GetFMODSystem()->getChannelsPlaying(&kitChannels);
    EXPECT_EQ(kitChannels, 0);
}

// A second play of the same stream needs a sound of its own. The second CreateChannel moves the
// handle on to a new instance, while the first channel keeps the one it began with.
TEST_F(SoundTest, TwoPlaysOfAStreamUseTwoInstances)
{
    SoundHandle handle = StreamHandle("stream.ogg");
    ASSERT_TRUE(handle.IsValid());
    // Taken before any channel exists, since the handle may point to another instance after the
    // second play.
    SoundHandle::Instance* first = handle.GetInstance();
    SoundChannel a = handle.CreateChannel(true);
    ASSERT_TRUE(a);
    SoundChannel b = handle.CreateChannel(true);
    ASSERT_TRUE(b);
    EXPECT_NE(handle.GetInstance(), first);
    EXPECT_EQ(b->GetHandle().GetInstance(), handle.GetInstance());
    EXPECT_EQ(a->GetHandle().GetInstance(), first);
    EXPECT_NE(a->GetFMODChannel(), nullptr);
    EXPECT_NE(b->GetFMODChannel(), nullptr);
}

// A stream takes one seek at a time: a position the kit was not ready for is sent again by the
// sound manager's updates until it lands, and the last one asked for is where the channel ends up.
TEST_F(SoundTest, StartPositionsOfAStreamLandInTheOrderAsked)
{
    SoundManager& sounds = *GetSoundManager();
    SoundHandle handle = StreamHandle("seek.ogg");
    ASSERT_TRUE(handle.IsValid());
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    FMOD::Channel* kit = channel->GetFMODChannel();
    ASSERT_NE(kit, nullptr);
    // The four requests go out without an update between them. Each answers FMOD_OK, so that
    // result means the position was accepted, not that the kit has already moved there.
    for (unsigned int position : {1000u, 2000u, 3000u, 4000u})
        EXPECT_EQ(channel->SetPositionPCM(position), FMOD_OK);
    unsigned int landed = 0;
    for (int i = 0; i < 2000 && landed != 4000u; ++i)
    {
        // Update is what sends a waiting position again, so the loop must call it and not merely
        // sleep. It ends early once the kit reports 4000.
        sounds.Update();
        ASSERT_EQ(kit->getPosition(&landed, FMOD_TIMEUNIT_PCM), FMOD_OK);
        if (landed != 4000u)
            Thread::Sleep(0.001);
    }
    EXPECT_EQ(landed, 4000u);
    // Once the last position has landed, the channel must have left the retry list, or later
    // updates would go on seeking.
    EXPECT_FALSE(channel->m_RetryLink.IsInList());
}

TEST_F(SoundTest, NoFreeChannelWarnsAgainstTheClip)
{
    // The new voice count takes effect through the second awake below. With room for one voice,
    // the first channel takes it and the second request fails.
    manager->m_VirtualVoiceCount = 1;
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    AudioClip* clip = MakeClip(m_Tone, 0, 0, 1, kRate, 0.5f);
    SoundChannel first = clip->CreateChannel(true, 0);
    ASSERT_TRUE(first);
    // Capturing starts after the first channel is made, so the first message must be the warning.
    // It carries the clip's instance ID, which ties it to the right asset.
    LogCapture log;
    SoundChannel second = clip->CreateChannel(true, 0);
    EXPECT_FALSE(second);
    ASSERT_EQ(log.CountOf("Ran out of virtual channels. Sound will not be played."), 1u);
    const CapturedMessage m = log.Messages()[0];
    EXPECT_EQ(m.mode, uint32_t(kLogModeWarning));
    EXPECT_EQ(m.instanceID, clip->GetInstanceID());
}

TEST_F(SoundTest, AnUnopenableResourceLogsTheCreationError)
{
    LogCapture log;
    const std::string bad = Path("junk.bin");
    // 300 equal bytes match no sound format, so the kit answers with its format error.
    ASSERT_TRUE(WriteFile(bad, std::vector<uint8_t>(300, 0x42)));
    SoundHandle handle = GetSoundManager()->GetHandle(Resource(bad), -1, FMOD_SOFTWARE | FMOD_CREATESAMPLE, 0, nullptr, false);
    EXPECT_FALSE(handle.IsValid());
    // The expected text is built from FMOD_ErrorString, so the test follows the kit's wording
    // instead of repeating it.
    EXPECT_TRUE(log.Contains(std::string("Error: Cannot create FMOD::Sound instance for resource ") + bad + ", (" +
                             FMOD_ErrorString(FMOD_ERR_FORMAT) + ")"));
}

// The loop points follow the clip's fields and not the file: 2.0 seconds at 44100 Hz are 88200
// frames, and 2112 + 88200 = 90312. The tone file itself has only 24000 frames.
TEST_F(SoundTest, FormatSevenClipsGetTheirLoopPoints)
{
    AudioClip* clip = MakeClip(m_Tone, 0, 0, 1, 44100, 2.0f);
    clip->m_CompressionFormat = 7;
    // The clip is passed along with its resource here, unlike in the tests above that pass null,
    // because the loop points depend on its fields.
    SoundHandle handle = GetSoundManager()->GetHandle(clip->m_Resource, -1, FMOD_SOFTWARE | FMOD_CREATESAMPLE, 0, clip, false);
    ASSERT_TRUE(handle.IsValid());
    unsigned start = 0, end = 0;
    handle->GetSound()->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(start, 2112u);
    EXPECT_EQ(end, 90312u);
}

// Counts the calls a channel makes to its owner, so the tests can check how often each one came.
struct Owner : SoundChannelOwner
{
    int ended = 0, spatial = 0;
    void OnChannelEnded(SoundChannel::SharedData*) override { ++ended; }
    void UpdateSpatializerActivity() override { ++spatial; }
};

// Values set on a pending channel are kept in its buffer and sent when Update attaches a kit
// channel. The test sets them while the sound loads, waits for the attachment and then asks the
// kit what arrived.
TEST_F(SoundTest, PendingParametersAnswerOkAndReachTheKitInOrderWhenTheChannelAttaches)
{
    SoundManager& sounds = *GetSoundManager();
    const std::string big = Path("big.flac");
    ASSERT_TRUE(WriteFile(big, Encode(Sine(440, kRate, 1, 4.0, 0.5f), kRate, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16)));
    SoundHandle handle = sounds.GetHandle(Resource(big), -1, FMOD_SOFTWARE | FMOD_3D | FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    SoundChannelInstance* ci = channel.Get();
    FMOD_VECTOR pos{1, 2, 3};
    EXPECT_EQ(ci->set3DAttributes(&pos, nullptr), FMOD_OK);
    EXPECT_EQ(ci->set3DMinMaxDistance(2, 50), FMOD_OK);
    EXPECT_EQ(ci->set3DPanLevel(1.5f), FMOD_OK);
    EXPECT_EQ(ci->set3DSpread(400), FMOD_OK);
    EXPECT_EQ(ci->setPan(-0.5f), FMOD_OK);
    EXPECT_EQ(ci->setPriority(7), FMOD_OK);
    EXPECT_EQ(ci->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 4096), FMOD_OK);
    EXPECT_EQ(ci->SetLoop(true), FMOD_OK);
    EXPECT_EQ(ci->setChannelGroup(manager->GetChannelGroup_FX_UseVolume()), FMOD_OK);
    // The buffer holds the values just as given, even those outside the kit's range.
    EXPECT_EQ(ci->GetBuffer().panlevel, 1.5f);
    EXPECT_EQ(ci->GetBuffer().spread, 400.0f);
    Owner owner;
    // The owner is a local declared after the channel, so it is destroyed first. The channel must
    // let go of it before the test ends, which the last line does.
    ci->SetOwner(&owner);
    LogCapture log;
    // Waits for the kit channel itself, because the buffered values are sent only at attachment.
    for (int i = 0; i < 2000 && ci->GetFMODChannel() == nullptr; ++i)
    {
        sounds.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FMOD::Channel* kit = ci->GetFMODChannel();
    ASSERT_NE(kit, nullptr);
    // Stored values go to the kit unchanged at attachment: the kit refuses pan level 1.5 and
    // spread 400 and the failures are logged; the rest arrived.
    size_t refused = 0;
    // Each message adds at most one, so a total of 2 means two separate refusals were logged.
    for (const CapturedMessage& m : log.Messages())
        refused += m.message.find("Error executing channel->set3DPanLevel(panlevel)") != std::string::npos ||
                   m.message.find("Error executing channel->set3DSpread(spread)") != std::string::npos;
    EXPECT_EQ(refused, 2u);
    float mn = 0, mx = 0;
    kit->get3DMinMaxDistance(&mn, &mx);
    EXPECT_EQ(mn, 2.0f);
    EXPECT_EQ(mx, 50.0f);
    // The high word starts at 1 and the low word at 0, so the 4096 checked below must have come
    // from getDelay.
    unsigned hi = 1, lo = 0;
    kit->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(lo, 4096u);
    FMOD::ChannelGroup* group = nullptr;
    kit->getChannelGroup(&group);
    EXPECT_EQ(group, manager->GetChannelGroup_FX_UseVolume());
    FMOD_MODE mode = 0;
    kit->getMode(&mode);
    EXPECT_NE(mode & FMOD_LOOP_NORMAL, 0u);
    // Through the whole attachment the owner was asked about its spatializer once.
    EXPECT_EQ(owner.spatial, 1);
    // Sent straight to a playing channel, out-of-range values are corrected first.
    EXPECT_EQ(ci->set3DMinMaxDistance(-1, 5), FMOD_OK);
    kit->get3DMinMaxDistance(&mn, &mx);
    EXPECT_EQ(mn, 0.0f);
    EXPECT_EQ(mx, 5.0f);
    EXPECT_EQ(ci->set3DMinMaxDistance(10, 5), FMOD_OK);
    kit->get3DMinMaxDistance(&mn, &mx);
    EXPECT_EQ(mn, 10.0f);
    EXPECT_EQ(mx, 10.0f);
    // The same 1.5 and 400 that the kit refused at attachment now succeed, as does a negative
    // spread, because the direct path corrects them before the kit sees them.
    EXPECT_EQ(ci->set3DPanLevel(1.5f), FMOD_OK);
    EXPECT_EQ(ci->set3DSpread(400), FMOD_OK);
    EXPECT_EQ(ci->set3DSpread(-3), FMOD_OK);
    // getDelay answers the buffered words, never the kit.
    ci->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 77);
    // The kit is given 99 behind the channel's back, so reading 77 shows that the answer came from
    // the buffer.
    kit->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 99);
    ci->getDelay(FMOD_DELAYTYPE_DSPCLOCK_END, &hi, &lo);
    EXPECT_EQ(lo, 77u);
    ci->SetOwner(nullptr);
}

// Stop runs the whole ending before it returns: the owner hears of it once, and every SoundChannel
// that refers to the instance turns empty, including the copy. Code that holds a channel must test
// it again after a stop.
TEST_F(SoundTest, StoppingAPlayingChannelEndsItBeforeStopReturns)
{
    AudioClip* clip = MakeClip(m_Tone, 0, 0, 1, kRate, 0.5f);
    SoundChannel channel = clip->CreateChannel(true, 0);
    ASSERT_TRUE(channel);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    Owner owner;
    channel->SetOwner(&owner);
    SoundChannel other = channel;
    channel->Stop();
    EXPECT_EQ(owner.ended, 1);
    EXPECT_FALSE(channel);
    EXPECT_FALSE(other);
    EXPECT_EQ(other.Get(), nullptr);
}

// The final volume and frequency are products of separate factors, and they reach the kit only
// when UpdateVolume or UpdatePitch is called.
TEST_F(SoundTest, VolumeAndPitchCombineTheOwnersFactors)
{
    AudioClip* clip = MakeClip(m_Tone, 0, 0, 1, 44100, 0.5f);
    SoundChannel channel = clip->CreateChannel(true, 0);
    ASSERT_TRUE(channel);
    SoundChannelInstance* ci = channel.Get();
    FMOD::Channel* kit = ci->GetFMODChannel();
    ci->SetChannelVolume(0.5f);
    // With a second argument of 1 the one-shot factor counts: 0.5 * 0.4 = 0.2. With 0, further
    // down, it is left out and the channel volume of 0.5 remains.
    ci->SetOneShotVolume(0.4f, 1);
    ci->UpdateVolume();
    float volume = 0;
    kit->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.2f);
    ci->SetOneShotVolume(0.4f, 0);
    ci->UpdateVolume();
    kit->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    // The base is set by hand so the result does not depend on the 48000 Hz file: 44100 * 2.0 *
    // 1.1 = 97020.
    ci->m_BaseFrequency = 44100;
    ci->SetPitch(2.0f, 1.1f);
    ci->UpdatePitch();
    float frequency = 0;
    kit->getFrequency(&frequency);
    EXPECT_NEAR(frequency, 97020.0f, 0.5f);
}

// The channel callback finds its instance through the kit channel's user data, so it has to check
// the tag there before treating the pointer as a channel.
TEST_F(SoundTest, ForeignUserDataIsIgnoredByTheChannelCallback)
{
    AudioClip* clip = MakeClip(m_Tone, 0, 0, 1, kRate, 0.5f);
    SoundChannel channel = clip->CreateChannel(true, 0);
    FMOD::Channel* kit = channel->GetFMODChannel();
    // A sound instance's user data carries another tag: the end callback leaves the channel alone.
    kit->setUserData(&clip->GetSound().GetInstance()->m_UserData);
    EXPECT_EQ(SoundChannelInstance::FMODChannelCallback(reinterpret_cast<FMOD_CHANNEL*>(kit), FMOD_CHANNEL_CALLBACKTYPE_END,
                                                        nullptr, nullptr),
              FMOD_OK);
    EXPECT_TRUE(channel);
    // The channel's own user data is put back so that its real end, during teardown, is
    // recognised.
    kit->setUserData(&channel->m_UserData);
}

// The call is made from a second thread inside the child process, which must die with the message
// below. The parent goes on with its own channel untouched.
TEST_F(SoundTest, CallsOffTheMainThreadHalt)
{
    AudioClip* clip = MakeClip(m_Tone, 0, 0, 1, kRate, 0.5f);
    SoundChannel channel = clip->CreateChannel(true, 0);
    SoundChannelInstance* ci = channel.Get();
    // The kit's threads run: the child process starts afresh rather than forking them.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The last argument is a regular expression, so the parentheses in the function's signature
    // are escaped.
    EXPECT_DEATH(
        {
            // The child made a temporary folder of its own in SetUp and never reaches TearDown.
            std::error_code ignored;
            std::filesystem::remove_all(m_Root, ignored);
            std::thread t([ci] { ci->setPan(0.5f); });
            t.join();
        },
        "Function FMOD_RESULT SoundChannelInstance::setPan\\(float\\) may only be called from main thread!");
}

// Computing the mode needs only the types and a clip, with no kit or file system, so this test
// does its own small setup in place of the fixture's.
TEST(AudioClipMode, TheModeFollowsFormatLoadTypeChannelsAndLength)
{
    struct Case { int format; int loadType; int channels; float length; bool tracker; bool background; uint32_t mode; };
    // In these rows formats 4, 5 and 8 give 0x32 and the others 0x52. Load types 0, 1 and 2 then
    // add 0x100, 0x200 and 0x80, apart from the short clip and the six-channel clip noted beside
    // their rows. Background loading adds 0x10000, the tracker flag adds 0x4000, and an unknown
    // load type such as 9 adds nothing.
    const Case cases[] = {
        {4, 0, 1, 1.0f, false, false, 0x32 | 0x100},
        {5, 0, 1, 1.0f, false, false, 0x32 | 0x100},
        {8, 1, 1, 1.0f, false, false, 0x32 | 0x200},
        {7, 0, 1, 1.0f, false, false, 0x52 | 0x100},
        {1, 2, 1, 0.3f, false, false, 0x52 | 0x200},     // a short mono stream is a compressed sample
        {1, 2, 1, 0.6f, false, false, 0x52 | 0x80},
        {1, 1, 6, 1.0f, false, false, 0x52 | 0x80},      // six channels stream
        {0, 1, 6, 1.0f, false, false, 0x52 | 0x200},     // unless PCM
        {1, 0, 2, 1.0f, false, true, 0x52 | 0x100 | 0x10000},
        {1, 0, 2, 1.0f, true, false, 0x52 | 0x100 | 0x4000},
        {1, 9, 2, 1.0f, false, false, 0x52},
    };
    TypeRegistryStartup();
    RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
    RegisterClass(*GetTypeRegistry(), SampleClip::MakeRegistration(271));
    RegisterClass(*GetTypeRegistry(), AudioClip::MakeRegistration(83));
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
    AudioClip* clip = Object::Produce<AudioClip>();
    // One clip serves all rows, so each round sets all six fields and nothing carries over from
    // the row before.
    for (const Case& c : cases)
    {
        clip->m_CompressionFormat = c.format;
        clip->m_LoadType = c.loadType;
        clip->m_Channels = c.channels;
        clip->m_Length = c.length;
        clip->m_IsTrackerFormat = c.tracker;
        clip->m_LoadInBackground = c.background;
        EXPECT_EQ(clip->GetFMODMode(), c.mode) << c.format << " " << c.loadType << " " << c.channels;
    }
    // With both flags set, the tracker flag wins: the 0x10000 bit is dropped and one message
    // explains why.
    clip->m_IsTrackerFormat = true;
    clip->m_LoadInBackground = true;
    LogCapture log;
    EXPECT_EQ(clip->GetFMODMode() & 0x10000u, 0u);
    EXPECT_EQ(log.CountOf("At present background loading of tracked music files is not supported and will therefore "
                          "block the system. Consider changing the load type of the AudioClip such that it is loaded when "
                          "the scene is initialized."),
              1u);
    clip->m_LoadType = 1;
    clip->m_LoadInBackground = false;
    EXPECT_EQ(clip->GetStreamFlags(), 2u);
    // The clip goes before the registry that holds its type.
    Object::Delete(clip);
    TypeRegistryCleanup();
}

// An empty source is turned away before any handle is asked for, so both lists stay empty. The
// length still answers, because it comes from the clip's own field.
TEST_F(SoundTest, AClipWithoutASourceNeverReachesTheSoundManager)
{
    AudioClip* clip = MakeClip("", 0, 0, 1, kRate, 0.5f);
    EXPECT_FALSE(clip->LoadAudioData());
    EXPECT_FALSE(clip->CreateChannel(true, 0));
    EXPECT_TRUE(GetSoundManager()->m_LoadedSounds.IsEmpty());
    EXPECT_TRUE(GetSoundManager()->m_LoadingSounds.IsEmpty());
    EXPECT_EQ(clip->GetLength(), 0.5f);
}

TEST_F(SoundTest, AClipRangeOutsideItsFileGetsNoSoundAndAnError)
{
    LogCapture log;
    // The offset of 1 << 20 is 1048576 bytes, far past the end of the tone file, which holds 24000
    // frames of 2 bytes, about 48000 bytes.
    AudioClip* clip = MakeClip(m_Tone, 1u << 20, 100, 1, kRate, 0.5f);
    EXPECT_FALSE(clip->LoadAudioData());
    EXPECT_FALSE(clip->GetSound().IsValid());
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].message.find("Error: Cannot create FMOD::Sound instance for resource"), std::string::npos);
}

TEST_F(SoundTest, UnloadingAClipThatIsStillLoadingWaitsForTheLoadToEnd)
{
    const std::string big = Path("big.flac");
    ASSERT_TRUE(WriteFile(big, Encode(Sine(440, kRate, 2, 6.0, 0.5f), kRate, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16)));
    AudioClip* clip = MakeClip(big, 0, 0, 2, kRate, 6.0f);
    // Loading in the background lets LoadAudioData return true while the sound is still loading,
    // which is the state the unload has to deal with.
    clip->m_LoadInBackground = true;
    ASSERT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoadingFSB);
    LogCapture log;
    EXPECT_TRUE(clip->UnloadForReset());
    EXPECT_TRUE(log.Contains("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a "
                             "lot, some scripts may be doing too many dynamic load/unload operations which will "
                             "negatively affect performance."));
    // The flush returned only once the loading instance ended and was destroyed.
    EXPECT_TRUE(GetSoundManager()->m_LoadingSounds.IsEmpty());
    EXPECT_TRUE(GetSoundManager()->m_DisposedSounds.IsEmpty());
    EXPECT_FALSE(clip->GetSound().IsValid());
    // A preloading clip that lost its data is put back at its setting when play ends.
    EXPECT_TRUE(clip->m_ModifiedLink.IsInList());
}

// Unloading takes the clip's channels with it and leaves nothing in the disposed list, with no
// Update from the test. That differs from releasing a plain handle, whose instance waits there for
// the next update.
TEST_F(SoundTest, UnloadingAClipDisposesItsSounds)
{
    AudioClip* clip = MakeClip(m_Tone, 0, 0, 1, kRate, 0.5f);
    ASSERT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
    SoundChannel channel = clip->CreateChannel(true, 0);
    ASSERT_TRUE(channel);
    clip->UnloadAudioData();
    EXPECT_FALSE(channel);
    EXPECT_TRUE(GetSoundManager()->m_LoadedSounds.IsEmpty());
    EXPECT_TRUE(GetSoundManager()->m_DisposedSounds.IsEmpty());
    // The clip itself outlives its sound and reports no load state, as it did before loading.
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateNone);
}
}  // namespace
