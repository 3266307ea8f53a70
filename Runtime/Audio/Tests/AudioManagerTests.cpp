// The audio manager: settings, the kit's start-up with its fallbacks, the group tree, resets,
// the clock and start queue, pause bookkeeping, configuration changes, the rolloff gain.
#include <cmath>

#include "Runtime/Audio/Tests/AudioTestFixture.h"

namespace
{
using AudioManagerTest = AudioTest;

// Each case writes a value outside the range straight into the member and lets CheckConsistency
// pull it to the nearest limit, for example 5000 virtual voices to 4095.
TEST_F(AudioManagerTest, SettingsAreClampedOnLoad)
{
    struct Case { const char* name; void (*set)(AudioManager&); bool (*check)(const AudioManager&); };
    const Case cases[] = {
        {"volume 1.5", [](AudioManager& m) { m.m_Volume = 1.5f; }, [](const AudioManager& m) { return m.m_Volume == 1.0f; }},
        {"volume -1", [](AudioManager& m) { m.m_Volume = -1.0f; }, [](const AudioManager& m) { return m.m_Volume == 0.0f; }},
        {"speaker mode 0", [](AudioManager& m) { m.m_DefaultSpeakerMode = 0; }, [](const AudioManager& m) { return m.m_DefaultSpeakerMode == 1; }},
        {"sample rate 200000", [](AudioManager& m) { m.m_SampleRate = 200000; }, [](const AudioManager& m) { return m.m_SampleRate == 96000; }},
        {"DSP buffer 10000", [](AudioManager& m) { m.m_DSPBufferSize = 10000; }, [](const AudioManager& m) { return m.m_DSPBufferSize == 8192; }},
        {"virtual voices 0", [](AudioManager& m) { m.m_VirtualVoiceCount = 0; }, [](const AudioManager& m) { return m.m_VirtualVoiceCount == 1; }},
        {"virtual voices 5000", [](AudioManager& m) { m.m_VirtualVoiceCount = 5000; }, [](const AudioManager& m) { return m.m_VirtualVoiceCount == 4095; }},
        {"real voices 300", [](AudioManager& m) { m.m_RealVoiceCount = 300; }, [](const AudioManager& m) { return m.m_RealVoiceCount == 255; }},
        {"rolloff 11", [](AudioManager& m) { m.m_RolloffScale = 11; }, [](const AudioManager& m) { return m.m_RolloffScale == 10.0f; }},
    };
    for (const Case& c : cases)
    {
        // Back to the defaults, so that no case sees the value of the one before.
        manager->Reset();
        c.set(*manager);
        manager->CheckConsistency();
        EXPECT_TRUE(c.check(*manager)) << c.name;
    }
    manager->Reset();
    EXPECT_EQ(manager->m_VirtualVoiceCount, 512);
    EXPECT_EQ(manager->m_RealVoiceCount, 32);
    EXPECT_EQ(manager->m_DefaultSpeakerMode, 2);
    EXPECT_TRUE(manager->m_VirtualizeEffects);
}

// Code that asks for the kit system or the sound manager must allow for null when audio is
// disabled, while the clock and the driver count answer zero.
TEST_F(AudioManagerTest, DisabledAudioMakesNoKit)
{
    manager->m_DisableAudio = true;
    Start();
    EXPECT_EQ(manager->GetFMODSystem(), nullptr);
    EXPECT_EQ(manager->GetDSPClock(), 0u);
    EXPECT_EQ(manager->GetNumOutputDrivers(), 0);
    EXPECT_EQ(GetSoundManager(), nullptr);
}

// Checks two branches under the kit's master group, each with a UseVolume group inside an
// IgnoreVolume group, and then the clock that the unit at the master's head drives.
TEST_F(AudioManagerTest, StartBuildsTheGroupTreeWithMasterDSPAtTheHead)
{
    Start();
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    ASSERT_NE(GetSoundManager(), nullptr);
    auto name = [](FMOD::ChannelGroup* g) {
        char text[64] = {};
        g->getName(text, sizeof(text));
        return std::string(text);
    };
    auto parent = [](FMOD::ChannelGroup* g) {
        // Stays null if the call fails, so a failure cannot match a real group.
        FMOD::ChannelGroup* p = nullptr;
        g->getParentGroup(&p);
        return p;
    };
    EXPECT_EQ(name(manager->GetChannelGroup_FX_IgnoreVolume()), "FX_IgnoreVol");
    EXPECT_EQ(name(manager->GetChannelGroup_NoFX_UseVolume()), "NoFX_UseVol");
    EXPECT_EQ(parent(manager->GetChannelGroup_FX_UseVolume()), manager->GetChannelGroup_FX_IgnoreVolume());
    EXPECT_EQ(parent(manager->GetChannelGroup_FX_IgnoreVolume()), manager->GetChannelGroup_FMODMaster());
    EXPECT_EQ(parent(manager->GetChannelGroup_NoFX_UseVolume()), manager->GetChannelGroup_NoFX_IgnoreVolume());
    EXPECT_EQ(parent(manager->GetChannelGroup_NoFX_IgnoreVolume()), manager->GetChannelGroup_FMODMaster());
    FMOD::DSP* head = nullptr;
    manager->GetChannelGroup_FMODMaster()->getDSPHead(&head);
    // getInfo is not told the size of this buffer, so it has to be large enough for the name by
    // itself.
    char text[32] = {};
    head->getInfo(text, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(text, "MasterDSP");
    // "MasterDSP" advances the shared clock on the mixer thread, one block per update here.
    const uint64_t before = GetDSPClockInfo().dspTick;
    Frame();
    Frame();
    EXPECT_EQ(GetDSPClockInfo().dspTick - before, uint64_t(2 * kBlock));
    EXPECT_EQ(manager->GetDSPClock(), uint64_t(2 * kBlock));
    EXPECT_EQ(GetDSPClockInfo().sampleRate, uint32_t(kRate));
    EXPECT_EQ(GetDSPClockInfo().flags & 1u, 1u);
}

// A machine without a driver still gets a working kit: the output is switched to the silent one
// and audio does not count as disabled, though the driver count is zero.
TEST_F(AudioManagerTest, NoDriverSelectsTheNoSoundOutputAndGoesOn)
{
    FMOD_WAVWRITER_DEVICE device;
    device.present = false;
    // The device is described before Start, because Start is what makes the kit look at it.
    FMOD::SetWavWriterDevice(device);
    Start();
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    FMOD_OUTPUTTYPE output = 0;
    manager->GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND_NRT);
    EXPECT_FALSE(manager->IsAudioDisabled());
    EXPECT_EQ(manager->GetNumOutputDrivers(), 0);
}

TEST_F(AudioManagerTest, RefusedRateAndSpeakerModeFallBack)
{
    FMOD_WAVWRITER_DEVICE device;
    // With all three rates equal the device takes 44100 and nothing else, so the manager has to
    // give up its own rate.
    device.minRate = device.maxRate = device.nativeRate = 44100;
    device.maxSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    FMOD::SetWavWriterDevice(device);
    manager->m_DefaultSpeakerMode = FMOD_SPEAKERMODE_5POINT1;
    // Made before Start so that it catches the messages of the start-up.
    LogCapture log;
    Start();
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    int rate = 0;
    manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 44100);
    EXPECT_TRUE(log.Contains("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo."));
    FMOD_SPEAKERMODE mode = 0;
    manager->GetFMODSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(mode, FMOD_SPEAKERMODE_STEREO);
}

// The control panel's quad is below the 5.1 of the settings, so the kit must report quad.
TEST_F(AudioManagerTest, ALowerControlPanelSpeakerModeIsUsedUnlessTheSettingIsSeven)
{
    FMOD_WAVWRITER_DEVICE device;
    device.controlPanelSpeakerMode = FMOD_SPEAKERMODE_QUAD;
    FMOD::SetWavWriterDevice(device);
    manager->m_DefaultSpeakerMode = FMOD_SPEAKERMODE_5POINT1;
    Start();
    FMOD_SPEAKERMODE mode = 0;
    manager->GetFMODSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(mode, FMOD_SPEAKERMODE_QUAD);
}

// Unlike the case without a driver, the device is present here but its start fails, so the manager
// logs the failure and starts again with the null output.
TEST_F(AudioManagerTest, AFailingDeviceFallsBackToTheNullOutput)
{
    FMOD_WAVWRITER_DEVICE device;
    device.failInit = true;
    FMOD::SetWavWriterDevice(device);
    LogCapture log;
    Start();
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    EXPECT_TRUE(log.Contains("FMOD failed to initialize the output device, attempting to initialize the null output."));
    FMOD_OUTPUTTYPE output = 0;
    manager->GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND_NRT);
}

// Volume, rolloff and effect virtualization are applied to the running kit. The five settings in
// the table need a new one, which costs all playing state.
TEST_F(AudioManagerTest, OnlySettingsTheKitStartedWithResetIt)
{
    Start();
    SoundManager* first = GetSoundManager();
    ASSERT_NE(first, nullptr);
    manager->m_Volume = 0.5f;
    manager->m_RolloffScale = 2.0f;
    manager->m_VirtualizeEffects = false;
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The same pointer shows that nothing was restarted. The reverse would prove little, since a
    // new object may get a freed address, so the resets below are told by the clock.
    EXPECT_EQ(GetSoundManager(), first);
    float volume = 0;
    manager->GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    float rolloff = 0;
    manager->GetFMODSystem()->get3DSettings(nullptr, nullptr, &rolloff);
    EXPECT_EQ(rolloff, 2.0f);
    struct Change { const char* name; void (*apply)(AudioManager&); };
    const Change changes[] = {
        {"rate", [](AudioManager& m) { m.m_SampleRate = 44100; }},
        {"buffer", [](AudioManager& m) { m.m_DSPBufferSize = 512; }},
        {"speaker mode", [](AudioManager& m) { m.m_DefaultSpeakerMode = 1; }},
        {"virtual voices", [](AudioManager& m) { m.m_VirtualVoiceCount = 64; }},
        {"real voices", [](AudioManager& m) { m.m_RealVoiceCount = 8; }},
    };
    // The changes add up from case to case, so each one differs from the running kit in its own
    // setting alone.
    for (const Change& c : changes)
    {
        uint64_t before = 0;
        // Moves the clock off zero; otherwise the zero expected after the reset would prove
        // nothing.
        Frame();
        before = manager->GetDSPClock();
        ASSERT_GT(before, 0u) << c.name;
        c.apply(*manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        // A reset starts a new kit: its clock starts again.
        EXPECT_EQ(manager->GetDSPClock(), 0u) << c.name;
        EXPECT_NE(GetSoundManager(), nullptr) << c.name;
    }
}

// Stands in for a source in the manager's lists: it hands out the channel the test gave it and
// counts how often the manager applies its state.
struct FakeSource : AudioSourceHooks
{
    SoundChannel channel;
    int applied = 0;
    SoundChannel GetScheduledChannel() override { return channel; }
    void ApplyPlaybackAndPauseState() override { ++applied; }
};

// Times of zero or more are absolute and shifted by the ticks spent paused; negative ones are a
// delay from the current clock.
TEST_F(AudioManagerTest, ScheduledStartsLandOnTheClockPlusPausedTime)
{
    // One frame then advances the clock by 1000 ticks, which keeps the sums below easy to follow.
    manager->m_DSPBufferSize = 1000;
    Start();
    // A pause at clock 0 counts too; a second pause source records no second start.
    manager->SetPause(true);
    manager->SetListenerPause(true);
    EXPECT_TRUE(manager->IsPaused(true));
    // Zero is a real pause start here, so it cannot be read as a sign that nothing is paused.
    EXPECT_EQ(manager->GetPauseStart(), 0u);
    Frame();
    manager->SetListenerPause(false);
    EXPECT_TRUE(manager->IsPaused(false));
    // One of the two pauses still holds, so no paused time is added yet.
    EXPECT_EQ(manager->GetPausedTicks(), 0u);
    manager->SetPause(false);
    // The last pause ends at clock 1000 and began at 0: 1000 - 0 = 1000 ticks.
    EXPECT_EQ(manager->GetPausedTicks(), 1000u);
    EXPECT_FALSE(manager->IsPaused(false));

    const std::string path = Path("tone.wav");
    ASSERT_TRUE(audiotest::WriteFile(path, audiotest::Encode(audiotest::Sine(440, kRate, 1, 0.5, 0.5f), kRate, 1,
                                                            SF_FORMAT_WAV | SF_FORMAT_PCM_16)));
    AudioClip* clip = MakeClip(path, 0, 0, 1, kRate, 0.5f);
    FakeSource a, b;
    a.channel = clip->CreateChannel(true, 0);
    b.channel = clip->CreateChannel(true, 0);
    ASSERT_TRUE(a.channel);
    ASSERT_TRUE(b.channel);
    manager->ScheduleSourcePlay(a, 2.0);
    manager->ScheduleSourcePlay(b, -0.5);
    // Read before the frame that releases the queue, because the delay of b counts from this
    // value.
    const uint64_t clock = manager->GetDSPClock();
    Frame();
    // The odd start value of hi makes a getDelay that writes nothing fail the comparison.
    unsigned hi = 1, lo = 0;
    a.channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    // 2.0 seconds * 48000 + 1000 paused ticks = 97000. The cast comes before the shift because
    // shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ((uint64_t(hi) << 32 | lo), 97000u);
    b.channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    // 0.5 seconds * 48000 = 24000 ticks after the clock of 1000, so 25000; the paused ticks are
    // not added to a delay.
    EXPECT_EQ((uint64_t(hi) << 32 | lo), clock + 24000u);
    EXPECT_EQ(a.applied, 1);
    EXPECT_TRUE(a.m_HasScheduledStart);
    // The frame has moved the source from the start queue to the playing list.
    EXPECT_TRUE(a.m_PlayingLink.IsInList());
    EXPECT_FALSE(a.m_QueueLink.IsInList());
    // Both sources live on the stack and are linked into the manager's lists, so they must be
    // taken out before they go out of scope.
    manager->RemoveSource(a);
    manager->RemoveSource(b);
}

// The hook raises the change again from inside itself. The outer raise makes call one, its nested
// raise makes call two, and the third raise is refused with one message.
TEST_F(AudioManagerTest, AThirdNestedConfigurationChangeIsRefused)
{
    Start();
    // Static because the hook is a lambda without captures; the count is reset below so that a
    // repeated run starts at zero.
    static int calls;
    static bool lastDeviceFlag;
    calls = 0;
    AudioManager::SetScriptConfigurationChangedHook([](bool deviceWasChanged) {
        ++calls;
        lastDeviceFlag = deviceWasChanged;
        GetAudioManagerIfExists()->MarkConfigurationChanged(false);
        GetAudioManagerIfExists()->RaiseConfigurationChanged();
    });
    LogCapture log;
    manager->MarkConfigurationChanged(true);
    manager->RaiseConfigurationChanged();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(log.CountOf("It appears that OnAudioConfigurationChanged is being called recursively and therefore the "
                          "calls have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                          "AudioSettings.SetConfiguration in response to device changes."),
              1u);
    // The second call carries the false marked inside the hook, not the true of the outer change.
    EXPECT_FALSE(lastDeviceFlag);
}

// The first frame lets the kit report the change, the second gives the manager time to act on it,
// and scripts hear of it just once.
TEST_F(AudioManagerTest, ADeviceListChangeReselectsTheDriverAndNotifiesScripts)
{
    Start();
    static int calls;
    static bool deviceFlag;
    calls = 0;
    AudioManager::SetScriptConfigurationChangedHook([](bool deviceWasChanged) {
        ++calls;
        deviceFlag = deviceWasChanged;
    });
    manager->GetFMODSystem()->notifyDeviceListChanged();
    Frame();  // the kit raises the change inside its update
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(deviceFlag);
    // An all-zero GUID selects driver 0.
    FMOD_GUID zero{};
    EXPECT_TRUE(manager->SetOutputDriverByGUID(&zero));
}

// Plain TEST, as the gain is a pure calculation and needs neither manager nor kit.
TEST(AudioRolloff, GainFollowsTheModeAndIsClamped)
{
    struct Case { int mode; float mn, mx, d, scale, expected; };
    // Mode 0 divides: 1 / (1 + (4 - 1)) = 0.25. Mode 1 is linear: (10 - 5) / 10 = 0.5, and
    // distance 20 would give -1, clamped to 0. Equal minimum and maximum would divide by zero and
    // answer 1, as does the unknown mode 7.
    const Case cases[] = {
        {0, 1, 100, 4, 1, 0.25f},
        {0, 1, 100, 3, 2, 0.2f},   // 1 + 2 * (3 - 1) = 5
        {0, 2, 100, 1, 1, 1.0f},   // inside the minimum: clamped to 1
        {1, 0, 10, 5, 1, 0.5f},
        {1, 5, 5, 3, 1, 1.0f},
        {1, 0, 10, 20, 1, 0.0f},
        {7, 1, 10, 5, 1, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ComputeRolloffGain(c.mode, c.mn, c.mx, c.d, c.scale), c.expected, 1e-6) << c.mode << " " << c.d;
    // Mode 2 asks the curve with the distance as a fraction: 2.5 / 10 = 0.25, and 1 - 0.25 = 0.75.
    auto curve = [](const void*, float t) { return 1.0f - t; };
    EXPECT_NEAR(ComputeRolloffGain(2, 0, 10, 2.5f, 1, curve, nullptr), 0.75f, 1e-6);
}
}  // namespace
