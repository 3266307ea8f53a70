// The scene layer's sound manager on a sound object with the audio kit mixing, block by block, into
// a WAV file: its edge list as one table of steps (the channel each call used, what each channel
// holds and whether it plays), then the tones the mixer wrote for the steps that play alone.
#include <cmath>
#include <string>
#include <vector>

#include "Bindings/Tests/AudioBindingsFixture.h"
#include "Game/Common/Singleton.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using ManagedSource = VexraEngine::AudioSource;
using ManagedClip = VexraEngine::AudioClip;

class GameSoundManagerTest : public AudioBindingsTest
{
protected:
    static constexpr int kBlock = 1024;
    static constexpr int kRate = 48000;

    void SetUp() override
    {
        AudioBindingsTest::SetUp();
        if (GetDelayedCallManager() == nullptr)
            SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
        s_Clock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        SetDelayedCallClockSource(&ReadClock);
        Game::ResetSingletonsForTests();
        for (const char* key : {Game::SoundNames::kEffectVolumeKey, Game::SoundNames::kVoiceVolumeKey, Game::SoundNames::kMusicVolumeKey})
            VexraEngine::PlayerPrefs::DeleteKey(cv::Str(key));
    }
    void TearDown() override
    {
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
        VexraEngine::PlayerPrefs::DeleteKey(cv::Str(Game::SoundNames::kVoiceVolumeKey));
        Game::ResetSingletonsForTests();
        AudioBindingsTest::TearDown();
    }
    // One block of the mixer and of the frame clock; the coroutines due resume.
    void Step()
    {
        s_Clock.frameCount += 1;
        const double now = s_Clock.frameCount * double(kBlock) / kRate;
        s_Clock = DelayedCallClock{now, now, now, s_Clock.frameCount};
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        Frame();
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    // What the mixer wrote so far (the manager is closed first).
    audiotest::Recording Recorded()
    {
        m_Audio->CleanupBeforeDestroy();
        return audiotest::ReadWav(m_Folder + "/out.wav");
    }
    ManagedClip* Tone(int hz) { return static_cast<ManagedClip*>(Wrap(SineClip(hz))); }

    static DelayedCallClock ReadClock() { return s_Clock; }
    static inline DelayedCallClock s_Clock{0.0, 0.0, 0.0, 0};
};
}  // namespace

TEST_F(GameSoundManagerTest, TheSoundManagersEdgeListOnTheMixersOutput)
{
    GameObject* object = MakeGameObject("Sound");
    EXPECT_NE(AddComponent(*object, AudioListener::GetClassTypeStatic()), nullptr);
    auto* music = static_cast<ManagedSource*>(Wrap(AddComponent(*object, ::AudioSource::GetClassTypeStatic())));
    // Made on an inactive object: Awake waits for the activation.
    object->Deactivate();
    Game::SoundManager* sounds = AddScript<Game::SoundManager>(*object);

    // Before Awake: no channels, so the first-free kind gives none, with one warning.
    {
        LogCapture log;
        sounds->PlayClick();
        sounds->PlayClick();
        EXPECT_EQ(log.CountOf("SoundManager: no free channel, the channels are not made yet (Awake has not run)"), 1u);
        EXPECT_EQ(log.CountOf("SoundManager: click, no free channel"), 2u);
        EXPECT_EQ(log.Count(), 3u);
        EXPECT_FLOAT_EQ(sounds->effectVolume, 1.0f);
    }
    VexraEngine::PlayerPrefs::SetFloat(cv::Str(Game::SoundNames::kVoiceVolumeKey), 0.8f);
    object->Activate();
    EXPECT_FLOAT_EQ(sounds->effectVolume, 0.5f) << "the default";
    EXPECT_FLOAT_EQ(sounds->voiceVolume, 0.8f);
    EXPECT_FLOAT_EQ(music->get_volume(), 0.5f) << "the music volume applied at Awake";
    ASSERT_EQ(sounds->Channels()->get_Count(), 4);
    cv::ScannedVector<ManagedSource*> channels;
    for (int i = 0; i < 4; ++i)
    {
        channels.push_back((*sounds->Channels())[i]);
        EXPECT_EQ(channels[i]->get_transform()->get_parent(), sounds->get_transform());
    }
    auto indexOf = [&](ManagedSource* source) {
        for (int i = 0; i < 4; ++i)
            if (channels[i] == source)
                return i;
        return -1;
    };

    // The click alone (first free: channel 0), heard as its tone.
    ManagedClip* click = Tone(440);
    sounds->cueClip20 = click;
    sounds->PlayClick();
    EXPECT_EQ(channels[0]->get_clip(), click);
    EXPECT_FLOAT_EQ(channels[0]->get_volume(), 0.5f);
    const int clickBlock = s_Clock.frameCount;
    Steps(12);
    channels[0]->Stop();
    Steps(4);

    // Round robin: advanced before use, so 1, 2, 3, 0, then 1 again, restarting what 1 played.
    cv::ScannedVector<ManagedClip*> tones = {Tone(300), Tone(400), Tone(500), Tone(600), Tone(700)};
    for (int i = 0; i < 5; ++i)
    {
        sounds->PlayEffect(tones[i], i == 0, i == 4);
        Step();
    }
    EXPECT_EQ(channels[1]->get_clip(), tones[4]) << "the fifth restarted channel 1";
    EXPECT_FLOAT_EQ(channels[1]->get_volume(), 0.8f) << "the voice volume asked for";
    EXPECT_FALSE(channels[1]->get_loop()) << "the looping clip's channel no longer loops once handed out";
    EXPECT_EQ(channels[2]->get_clip(), tones[1]);
    EXPECT_EQ(channels[3]->get_clip(), tones[2]);
    EXPECT_EQ(channels[0]->get_clip(), tones[3]);
    for (ManagedSource* channel : channels)
        EXPECT_TRUE(channel->get_isPlaying());

    // All four playing: the first-free click plays nothing and cuts nothing; the first and the
    // last-if-free kinds.
    sounds->PlayClick();
    EXPECT_EQ(channels[0]->get_clip(), tones[3]);
    EXPECT_EQ(sounds->GetChannel(Game::SoundChannelKind::LastIfFree), nullptr);
    EXPECT_EQ(sounds->GetChannel(Game::SoundChannelKind::None), nullptr);
    EXPECT_EQ(sounds->GetChannel(9), nullptr);
    // The one-shot mixes into channel 0 without a reset: the cue plays on.
    sounds->PlayOneShot(click);
    EXPECT_EQ(channels[0]->get_clip(), tones[3]);
    EXPECT_TRUE(channels[0]->get_isPlaying());
    EXPECT_EQ(indexOf(sounds->GetChannel(Game::SoundChannelKind::First)), 0);
    // A later effect takes the new effect volume, the sounding ones keep theirs.
    sounds->SetEffectVolume(0.0f);
    sounds->PlayCue01();
    EXPECT_FLOAT_EQ(channels[2]->get_volume(), 0.0f) << "round robin went on to channel 2";
    EXPECT_FLOAT_EQ(channels[3]->get_volume(), 0.5f);
    sounds->SetEffectVolume(0.5f);
    for (ManagedSource* channel : channels)
        channel->Stop();
    Steps(4);

    // The variant cool-down: a call 0.1 s later is dropped, one 0.2 s after the first plays.
    ManagedClip* variant = Tone(880);
    for (int i = 0; i < 4; ++i)
        (*sounds->VariantClips())[i] = variant;
    sounds->PlayRandomVariant();
    EXPECT_TRUE(sounds->variantBusy);
    EXPECT_EQ(channels[0]->get_clip(), variant);
    const int variantBlock = s_Clock.frameCount;
    channels[0]->Stop();
    Steps(5);  // 0.107 s
    sounds->PlayRandomVariant();
    EXPECT_FALSE(channels[0]->get_isPlaying()) << "dropped in the cool-down";
    Steps(5);  // 0.213 s
    EXPECT_FALSE(sounds->variantBusy);
    sounds->PlayRandomVariant();
    EXPECT_TRUE(channels[0]->get_isPlaying());
    Steps(12);
    channels[0]->Stop();
    // Fewer than four variant clips: nothing, one warning.
    {
        Steps(12);
        LogCapture log;
        sounds->SetVariantClips(cv::Array<ManagedClip*>::New(2));
        sounds->PlayRandomVariant();
        sounds->PlayRandomVariant();
        EXPECT_EQ(log.CountOf("SoundManager: the variant play needs four variant clips; nothing played"), 1u);
        EXPECT_FALSE(channels[0]->get_isPlaying());
    }

    // The music: looping at the music volume, silenced at once by volume 0.
    sounds->PlayMusic(Tone(250));
    EXPECT_TRUE(music->get_loop());
    const int musicBlock = s_Clock.frameCount;
    Steps(12);
    sounds->SetMusicVolume(0.0f);
    EXPECT_FLOAT_EQ(music->get_volume(), 0.0f);
    const int silentBlock = s_Clock.frameCount;
    Steps(12);

    // What the mixer wrote: each tone in its window, the music gone after volume 0.
    const audiotest::Recording r = Recorded();
    const size_t lead = audiotest::FirstAbove(r, 0, 0, 0.01f) - size_t(clickBlock) * kBlock;
    auto window = [&](int block, int from, int to) {
        return std::make_pair(lead + size_t(block + from) * kBlock, lead + size_t(block + to) * kBlock);
    };
    struct Heard
    {
        const char* what;
        int block;
        double hz;
    };
    for (const Heard& h : {Heard{"click", clickBlock, 440.0}, Heard{"variant", variantBlock + 10, 880.0}, Heard{"music", musicBlock, 250.0}})
    {
        SCOPED_TRACE(h.what);
        const auto [begin, end] = window(h.block, 2, 10);
        EXPECT_NEAR(audiotest::ZeroCrossingHz(r, 0, begin, end), h.hz, 5.0);
    }
    const auto [quietBegin, quietEnd] = window(silentBlock, 3, 11);
    EXPECT_LT(audiotest::RmsDb(r, 0, quietBegin, quietEnd), -80.0) << "the music silenced at once";
}
