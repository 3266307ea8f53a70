// The audio kit alone: output, mixing, clock and delays, channel groups and DSP units, sounds from
// files, memory and banks, streams, non-blocking opens, 3D, callbacks, and damaged input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Kits/FMOD/FMOD.h"
#include "Kits/FMOD/SoundBank.h"
#include "Kits/FMOD/Tests/AudioFixtures.h"

using namespace audiotest;

namespace
{
// One block is 1024 / 48000 s, about 21.3 ms. The block counts, delays and measuring windows below
// are worked out from these two numbers, and the recorded hashes of the scenes hold for them
// alone, so a change here means going through all of those again.
constexpr int kRate = 48000;
constexpr unsigned kBlock = 1024;

// Per process: the same test may run in several builds on one machine at once.
std::string TempPath(const std::string& name)
{
    // The process id keeps two processes apart, not two calls: the same name asked for twice in
    // one process gives the same path. A test that writes several files therefore gives each its
    // own name.
    return testing::TempDir() + "fmodkit-" + std::to_string(getpid()) + "-" + name;
}

// SetUp only installs the recording device; a test gets its system by calling Start, or builds one
// itself where Start's settings do not fit. A test that releases the system early sets the pointer
// back to null, since TearDown releases whatever is still there. RunAndRecord closes the output
// but leaves the system for that later release.
class KitTest : public testing::Test
{
protected:
    // The device is installed before any system exists, so that the output finds the path when it
    // is chosen and started. The path is lent from a member rather than a local string, which
    // keeps the pointer good until TearDown puts the default device back.
    void SetUp() override
    {
        m_Wav = TempPath(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".wav");
        FMOD_WAVWRITER_DEVICE device;
        device.path = m_Wav.c_str();
        FMOD::SetWavWriterDevice(device);
    }
    void TearDown() override
    {
        // Null here means that the test released the system itself or never made one. The release
        // comes before the removal of the recording below, so the output has let go of the file by
        // then.
        if (system != nullptr)
            system->release();
        // The device belongs to the process, not to a system. Without this reset the next test
        // would inherit settings such as the fixed 44.1 kHz rate or the failing init that the
        // driver test leaves behind.
        FMOD::SetWavWriterDevice(FMOD_WAVWRITER_DEVICE());
        std::remove(m_Wav.c_str());
    }

    // The output comes first because the rate is checked against its device, and the whole set-up
    // comes before init. `channels` is how many sounds can hold a channel at once,
    // `softwareChannels` how many of them are really mixed; the tests of virtual voices set the
    // second below the first. The method returns void because gtest's ASSERT macros need that, and
    // a failed one ends Start alone, not the test that called it.
    void Start(FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_WAVWRITER_NRT, int channels = 32, int softwareChannels = 32)
    {
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        ASSERT_EQ(system->setOutput(output), FMOD_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR), FMOD_OK);
        ASSERT_EQ(system->setDSPBufferSize(kBlock, 4), FMOD_OK);
        ASSERT_EQ(system->setSoftwareChannels(softwareChannels), FMOD_OK);
        ASSERT_EQ(system->init(channels, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    }

    // Mixes `seconds` of audio (non-real-time), closes the output and reads the file back.
    Recording RunAndRecord(double seconds)
    {
        // The count is rounded up to whole blocks: 1.0 s is 46.875 blocks, so 47 are mixed and the
        // file holds 48128 frames, a little more than was asked for. With 0.0 no block is mixed,
        // and the call just closes the output and reads what earlier updates recorded.
        const int blocks = int(std::ceil(seconds * kRate / kBlock));
        for (int i = 0; i < blocks; ++i)
            EXPECT_EQ(system->update(), FMOD_OK);
        // The file is read after the close because the writer has to finish it first. The system
        // object itself survives, so TearDown or the test can still release it.
        system->close();
        return ReadWav(m_Wav);
    }

    // With FMOD_OPENMEMORY the name argument is the data itself, which has no terminating zero, so
    // its size has to travel in `length`. `expected` lets the tests of damaged input share this
    // helper; the pointer starts as null, so a refused open hands null back for the caller to
    // check.
    FMOD::Sound* FromMemory(const std::vector<uint8_t>& bytes, FMOD_MODE mode, FMOD_RESULT expected = FMOD_OK)
    {
        FMOD_CREATESOUNDEXINFO ex{};
        ex.cbsize = sizeof(ex);
        ex.length = unsigned(bytes.size());
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD_OPENMEMORY, &ex, &sound),
                  expected);
        return sound;
    }

    // 0.3 s of a 440 Hz tone as a looping Vorbis stream, started; null on failure.
    FMOD::Sound* PlayToneStream(FMOD::Channel** channel)
    {
        // Encoded once for the process, as one of the tests asks for this stream 41 times. The
        // length matters: 440 Hz for 0.3 s is exactly 132 periods, so the end of the tone joins
        // its beginning without a jump in phase, and a frequency measured across a loop still
        // comes out as 440 Hz.
        static const std::vector<uint8_t> vorbis =
            Encode(Sine(440, 44100, 2, 0.3, 0.5f), 44100, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        FMOD::Sound* sound = FromMemory(vorbis, FMOD_SOFTWARE | FMOD_CREATESTREAM | FMOD_LOOP_NORMAL);
        // The null check comes first so that a failed open never reaches playSound. The caller
        // gets the sound as well as the channel, because some tests release the sound while it
        // plays.
        if (sound == nullptr || system->playSound(FMOD_CHANNEL_FREE, sound, false, channel) != FMOD_OK)
            return nullptr;
        return sound;
    }

    FMOD::System* system = nullptr;
    std::string m_Wav;
};

// Codes outside the table are tried on both sides, a negative one and one past the end, as a
// lookup that indexed an array without checking both bounds would read outside it.
TEST(KitErrorText, CodesHaveTextsAndOthersAreUnknown)
{
    EXPECT_STREQ(FMOD_ErrorString(FMOD_OK), "No errors.");
    EXPECT_STRNE(FMOD_ErrorString(FMOD_ERR_CHANNEL_ALLOC), "Unknown error.");
    EXPECT_STRNE(FMOD_ErrorString(FMOD_ERR_MUSIC_NOCALLBACK), "Unknown error.");
    EXPECT_STREQ(FMOD_ErrorString(96), "Unknown error.");
    EXPECT_STREQ(FMOD_ErrorString(-1), "Unknown error.");
}

TEST_F(KitTest, SineSampleRecordsAtItsFrequencyAndLevel)
{
    Start();
    // The sample is at 44.1 kHz and the mixer at 48 kHz, so the test goes through the resampler: a
    // wrong step would show as a wrong pitch, for instance 440 x 48000 / 44100 = 479 Hz if the
    // frames were copied one to one.
    const std::vector<float> tone = Sine(440.0, 44100, 1, 1.0, 0.5f);
    FMOD::Sound* sound = FromMemory(Encode(tone, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT), FMOD_SOFTWARE | FMOD_CREATESAMPLE);
    ASSERT_NE(sound, nullptr);
    unsigned int ms = 0;
    EXPECT_EQ(sound->getLength(&ms, FMOD_TIMEUNIT_MS), FMOD_OK);
    EXPECT_EQ(ms, 1000u);
    float frequency = 0;
    EXPECT_EQ(sound->getDefaults(&frequency, nullptr, nullptr, nullptr), FMOD_OK);
    EXPECT_EQ(frequency, 44100.0f);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    Recording r = RunAndRecord(1.0);
    ASSERT_EQ(r.rate, kRate);
    ASSERT_EQ(r.channels, 2);
    // The window stops at 0.9 s, short of the sound's end at 1.0 s, so that the silence after it
    // does not count. About 396 periods fit in, and being one frame off at an end moves the result
    // by only about 0.01 Hz, far inside the tolerance.
    EXPECT_NEAR(ZeroCrossingHz(r, 0, 0, kRate * 9 / 10), 440.0, 1.0);
    EXPECT_NEAR(ZeroCrossingHz(r, 1, 0, kRate * 9 / 10), 440.0, 1.0);
    // A centred mono sound keeps its level on both sides: 0.5 peak is -9.03 dB RMS.
    EXPECT_NEAR(RmsDb(r, 0, 0, kRate * 9 / 10), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
}

TEST_F(KitTest, StartDelaysLandOnTheirSample)
{
    Start();
    // A single non-zero sample, at the mixer's own rate so that no resampling spreads it over its
    // neighbours. One frame of the recording then passes the threshold for each start, and its
    // index is the start itself.
    std::vector<float> click(64, 0.0f);
    click[0] = 0.9f;
    FMOD::Sound* sound = FromMemory(Encode(click, kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT), FMOD_SOFTWARE | FMOD_CREATESAMPLE);
    ASSERT_NE(sound, nullptr);
    // Both times fall inside a block, not on its edge: 12345 is 12 x 1024 + 57 and 36345 is 35 x
    // 1024 + 505. A mixer that rounded starts to blocks would miss them by 57 and 505 frames.
    const uint64_t at[2] = {12345, 12345 + kRate / 2};
    for (uint64_t t : at)
    {
        FMOD::Channel* channel = nullptr;
        // Started paused, given its delay, then let go: in this order no block can mix the channel
        // before the delay is in place. The 64-bit clock time is passed as its high and low 32-bit
        // halves.
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(t >> 32), unsigned(t)), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    }
    Recording r = RunAndRecord(1.0);
    const size_t first = FirstAbove(r, 0, 0, 0.5f);
    EXPECT_EQ(first, at[0]);
    EXPECT_EQ(FirstAbove(r, 0, first + 1, 0.5f), at[1]);
    // `hi` starts at 1 so that the check below proves the call wrote it. After one second the
    // clock is still far below 2^32, so its high half must be 0.
    unsigned hi = 1, lo = 0;
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 0u);
}

// This is the rule that the rest of the non-real-time tests count on: one update mixes one block
// and no more, so two updates put the clock at 2048.
TEST_F(KitTest, ClockAdvancesOneBlockPerUpdate)
{
    Start();
    unsigned hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(lo, 0u);
    system->update();
    system->update();
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(lo, 2 * kBlock);
}

// The log is static because the channel callback is a plain function without a context pointer. It
// keeps what earlier tests logged, so a test clears `calls` before it counts them. The type of
// each call is stored too, as the test of virtual voices expects another kind than an end.
struct EndLog
{
    static inline std::vector<std::pair<FMOD_CHANNEL*, int>> calls;
    static inline bool seenDuringStop = false;
    static FMOD_RESULT Callback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
    {
        calls.push_back({channel, type});
        void* user = nullptr;
        // The channel still answers from inside its end callback.
        reinterpret_cast<FMOD::Channel*>(channel)->getUserData(&user);
        // The mark 1 is put on one channel by the stop test. Reading it here shows that the
        // channel's handle and user data are still valid while its end is being reported, although
        // the same handle is refused once stop has returned.
        if (user == reinterpret_cast<void*>(1))
            seenDuringStop = true;
        reinterpret_cast<FMOD::Channel*>(channel)->setUserData(nullptr);
        return FMOD_OK;
    }
};

TEST_F(KitTest, StopDeliversTheEndCallbackBeforeItReturnsAndNaturalEndsComeFromUpdate)
{
    Start();
    EndLog::calls.clear();
    FMOD::Sound* sound = FromMemory(Encode(Sine(1000, kRate, 1, 0.05, 0.3f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_LOOP_OFF);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* a = nullptr;
    FMOD::Channel* b = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &a), FMOD_OK);
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &b), FMOD_OK);
    a->setCallback(&EndLog::Callback);
    b->setCallback(&EndLog::Callback);
    a->setUserData(reinterpret_cast<void*>(1));
    // No update lies between this stop and the check of the log, so the entry can only come from
    // inside stop itself. Channel b stays silent in the log until its sound runs out.
    ASSERT_EQ(a->stop(), FMOD_OK);
    ASSERT_EQ(EndLog::calls.size(), 1u);
    EXPECT_EQ(EndLog::calls[0].first, reinterpret_cast<FMOD_CHANNEL*>(a));
    EXPECT_EQ(EndLog::calls[0].second, FMOD_CHANNEL_CALLBACKTYPE_END);
    EXPECT_TRUE(EndLog::seenDuringStop);
    // Preset to true so that the false below shows the call writes its answer even when it refuses
    // the handle. A stopped channel's handle is dead, which callers see as an error and not as a
    // crash or a stale "playing".
    bool playing = true;
    EXPECT_EQ(a->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_FALSE(playing);
    // 0.05 s is under three blocks: the fourth update reports b's end.
    for (int i = 0; i < 4; ++i)
        system->update();
    ASSERT_EQ(EndLog::calls.size(), 2u);
    EXPECT_EQ(EndLog::calls[1].first, reinterpret_cast<FMOD_CHANNEL*>(b));
}

// An end callback that plays a new sound on another channel that ended in the same block.
struct Replay
{
    // Plain statics again, as the callback has no context. `target` goes in as the handle to play
    // on, which FMOD_CHANNEL_REUSE asks for, and comes back as the handle the sound got; the test
    // has to fill all three before the first update.
    static inline FMOD::System* system = nullptr;
    static inline FMOD::Sound* sound = nullptr;
    static inline FMOD::Channel* target = nullptr;
    static FMOD_RESULT Callback(FMOD_CHANNEL*, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
    {
        if (type == FMOD_CHANNEL_CALLBACKTYPE_END)
            system->playSound(FMOD_CHANNEL_REUSE, sound, false, &target);
        return FMOD_OK;
    }
};

TEST_F(KitTest, AChannelRestartedByAnotherChannelsEndCallbackKeepsPlaying)
{
    Start();
    // 0.005 s is 240 frames, less than a quarter of a block, so both channels run out within the
    // same one. That sets the trap: when the first end is delivered, the end of the second has
    // already happened but has not been handled.
    FMOD::Sound* blip = FromMemory(Encode(Sine(1000, kRate, 1, 0.005, 0.3f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                                   FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_LOOP_OFF);
    Replay::system = system;
    Replay::sound = FromMemory(Encode(Sine(440, kRate, 1, 1.0, 0.3f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                               FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL);
    FMOD::Channel* first = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, blip, false, &first), FMOD_OK);
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, blip, false, &Replay::target), FMOD_OK);
    // Kept aside because the callback overwrites `Replay::target`; comparing the two later shows
    // that the restart gave back the same handle.
    FMOD::Channel* second = Replay::target;
    first->setCallback(&Replay::Callback);
    // Both end in the first block; the first one's end restarts the second channel.
    system->update();
    // If the second channel's old end were still carried out after the restart, it would stop the
    // new sound. So the handle must be unchanged, the channel still playing, and its sound the
    // looping tone instead of the blip.
    EXPECT_EQ(Replay::target, second);
    bool playing = false;
    EXPECT_EQ(second->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
    FMOD::Sound* current = nullptr;
    second->getCurrentSound(&current);
    EXPECT_EQ(current, Replay::sound);
}

TEST_F(KitTest, NoFreeChannelIsChannelAlloc)
{
    // Two channels in all. The sounds are started paused and never mixed, which shows that a
    // paused channel keeps its place and that FMOD_CHANNEL_FREE does not steal one from another
    // sound.
    Start(FMOD_OUTPUTTYPE_NOSOUND_NRT, 2);
    FMOD::Sound* sound = FromMemory(Encode(Sine(500, kRate, 1, 0.5, 0.3f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE);
    FMOD::Channel* c = nullptr;
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &c), FMOD_OK);
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &c), FMOD_OK);
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &c), FMOD_ERR_CHANNEL_ALLOC);
}

TEST_F(KitTest, VoicesPastTheSoftwareCountTurnVirtualWithACallback)
{
    Start(FMOD_OUTPUTTYPE_NOSOUND_NRT, 8, 1);
    EndLog::calls.clear();
    FMOD::Sound* sound = FromMemory(Encode(Sine(500, kRate, 1, 0.5, 0.3f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE);
    FMOD::Channel* loud = nullptr;
    FMOD::Channel* quiet = nullptr;
    // The quiet one is started first on purpose. Between equals the older channel keeps the real
    // voice, so here the outcome cannot come from age: the volume alone has to turn the older
    // channel virtual.
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &quiet);
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &loud);
    quiet->setVolume(0.1f);
    quiet->setCallback(&EndLog::Callback);
    // The volume and the callback are set before the first update, which is where the choice is
    // made. With one real voice, 0.1 loses against 1.0, and the log must hold exactly one entry,
    // for the channel that lost.
    system->update();
    bool v = false;
    EXPECT_EQ(quiet->isVirtual(&v), FMOD_OK);
    EXPECT_TRUE(v);
    EXPECT_EQ(loud->isVirtual(&v), FMOD_OK);
    EXPECT_FALSE(v);
    ASSERT_EQ(EndLog::calls.size(), 1u);
    EXPECT_EQ(EndLog::calls[0].second, FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE);
}

// The voice choice is made again on every update: a change of volume or priority, a newly
// started louder channel and a freed real voice each move the cut at the next update.
TEST_F(KitTest, TheVoiceChoiceFollowsChangesAfterAnUnchangedUpdate)
{
    Start(FMOD_OUTPUTTYPE_NOSOUND_NRT, 8, 2);
    FMOD::Sound* sound = FromMemory(Encode(Sine(500, kRate, 1, 0.5, 0.3f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL);
    FMOD::Channel* c[4] = {};
    const float volumes[3] = {0.9f, 0.5f, 0.1f};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &c[i]), FMOD_OK);
        c[i]->setVolume(volumes[i]);
    }
    // Writes the state of the first n channels as a string in array order, so "rrv" means that the
    // third is virtual. The handles it asks about must still be live, since isVirtual has to
    // answer FMOD_OK.
    const auto virtuals = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
        {
            bool v = false;
            EXPECT_EQ(c[i]->isVirtual(&v), FMOD_OK);
            out += v ? 'v' : 'r';
        }
        return out;
    };
    system->update();
    EXPECT_EQ(virtuals(3), "rrv");
    // An update with nothing changed must leave the choice as it was. It also comes right before
    // the changes below, so that a mixer which skips the choice when nothing moved is shown to
    // notice the next change.
    system->update();
    EXPECT_EQ(virtuals(3), "rrv");
    c[2]->setVolume(0.7f);  // now louder than the second
    system->update();
    EXPECT_EQ(virtuals(3), "rvr");
    // A larger number means less important, and priority is compared before volume. At 200 the
    // first channel loses to 0.5 and 0.7 although it is the loudest at 0.9.
    c[0]->setPriority(200);  // the loudest, but now the least important
    system->update();
    EXPECT_EQ(virtuals(3), "vrr");
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &c[3]), FMOD_OK);
    // Now 1.0 and 0.7 hold the two voices and 0.5 drops out. The first channel stays virtual, as
    // its priority still puts it last.
    c[3]->setVolume(1.0f);  // a new channel louder than all: the quietest real one gives way
    system->update();
    EXPECT_EQ(virtuals(4), "vvrr");
    c[3]->stop();  // a real voice freed: the best virtual channel takes it
    system->update();
    EXPECT_EQ(virtuals(3), "vrr");
    c[1]->stop();  // two channels left for two voices: both real again
    system->update();
    // The stopped channel's handle would be refused, so it is swapped out of the first two places
    // and the helper asks about the two live channels only.
    std::swap(c[1], c[2]);
    EXPECT_EQ(virtuals(2), "rr");
}

// The real voices go to the most important channels (priority, then volume) whether many
// channels are past the cut or only a few.
TEST_F(KitTest, TheRealVoicesGoToTheMostImportantChannelsHoweverManyArePastTheCut)
{
    constexpr int kPlaying = 16, kReal = 4;
    Start(FMOD_OUTPUTTYPE_NOSOUND_NRT, kPlaying, kReal);
    FMOD::Sound* sound = FromMemory(Encode(Sine(500, kRate, 1, 0.5, 0.3f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL);
    struct Voice
    {
        FMOD::Channel* channel = nullptr;
        int priority = 0;
        float volume = 0;
        bool playing = true;
    };
    std::vector<Voice> voices(kPlaying);
    for (int i = 0; i < kPlaying; ++i)
    {
        Voice& v = voices[size_t(i)];
        // Every third channel, 0, 3, 6 up to 15, gets the more important priority 64: six channels
        // for four real voices. At first volume decides among those six; once enough of them have
        // been stopped, channels of priority 128 get voices too.
        v.priority = (i * 7) % 3 == 0 ? 64 : 128;
        // As 5 and 16 have no common factor, (i * 5) % 16 takes each value from 0 to 15 once, so
        // the volumes run from 0.05 to 0.80 without a tie. Channel 3 gets 15 and so 0.80, channel
        // 1 gets 5 and so 0.30. Without ties the expected order is unique.
        v.volume = 0.05f + 0.05f * float((i * 5) % kPlaying);   // all different
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &v.channel), FMOD_OK);
        v.channel->setPriority(v.priority);
        v.channel->setVolume(v.volume);
    }
    // Channels stopped before each check: from twelve past the cut down to one.
    const std::vector<std::vector<int>> stops = {{}, {0, 5, 9}, {1, 2, 3, 4}, {6, 7}, {8, 10}};
    for (const std::vector<int>& stop : stops)
    {
        for (int i : stop)
        {
            voices[size_t(i)].channel->stop();
            voices[size_t(i)].playing = false;
        }
        system->update();
        std::vector<int> order;
        for (int i = 0; i < kPlaying; ++i)
            if (voices[size_t(i)].playing)
                order.push_back(i);
        // The expected ranking is sorted here from the test's own records, apart from however the
        // kit picks its voices. A channel is virtual exactly when its rank is 4 or more.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const Voice& x = voices[size_t(a)];
            const Voice& y = voices[size_t(b)];
            return x.priority != y.priority ? x.priority < y.priority : x.volume > y.volume;
        });
        for (size_t rank = 0; rank < order.size(); ++rank)
        {
            bool isVirtual = false;
            ASSERT_EQ(voices[size_t(order[rank])].channel->isVirtual(&isVirtual), FMOD_OK);
            EXPECT_EQ(isVirtual, rank >= size_t(kReal)) << order.size() << " playing, rank " << rank;
        }
    }
}

TEST_F(KitTest, GroupVolumesMultiplyDownTheTree)
{
    Start();
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* a = nullptr;
    FMOD::ChannelGroup* b = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), FMOD_OK);
    ASSERT_EQ(system->createChannelGroup("A", &a), FMOD_OK);
    ASSERT_EQ(system->createChannelGroup("B", &b), FMOD_OK);
    ASSERT_EQ(a->addGroup(b), FMOD_OK);
    // A group cannot be its own parent, and b is already below a, so putting a under b would close
    // a circle in the graph. The two cases have different error codes, and the refused call must
    // leave b's parent as it was.
    EXPECT_EQ(master->addGroup(master), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(b->addGroup(a), FMOD_ERR_DSP_CONNECTION);
    FMOD::ChannelGroup* parent = nullptr;
    b->getParentGroup(&parent);
    EXPECT_EQ(parent, a);
    a->setVolume(0.5f);
    b->setVolume(0.5f);
    FMOD::Sound* sound = FromMemory(Encode(Sine(440, kRate, 1, 1.0, 0.8f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE);
    FMOD::Channel* c = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &c);
    ASSERT_EQ(c->setChannelGroup(b), FMOD_OK);
    Recording r = RunAndRecord(0.5);
    // The sound's 0.8 times 0.5 for b and 0.5 for a gives a peak of 0.2, or -17 dB RMS. If b's
    // volume alone counted, the peak would be 0.4 and the level 6 dB higher.
    EXPECT_NEAR(RmsDb(r, 0, 0, kRate / 2 - kBlock), 20 * std::log10(0.2 / std::sqrt(2.0)), 0.1);
}

// The voice choice weighs a channel by the volumes and audibility factors of its group and every
// group above it, as they are at the update: changes, a group's move and a release between updates
// count.
TEST_F(KitTest, TheVoiceChoiceSeesGroupChangesBetweenUpdates)
{
    Start(FMOD_OUTPUTTYPE_NOSOUND_NRT, 8, 1);
    FMOD::ChannelGroup* a = nullptr;
    FMOD::ChannelGroup* b = nullptr;
    FMOD::ChannelGroup* inner = nullptr;
    ASSERT_EQ(system->createChannelGroup("A", &a), FMOD_OK);
    ASSERT_EQ(system->createChannelGroup("B", &b), FMOD_OK);
    ASSERT_EQ(system->createChannelGroup("Inner", &inner), FMOD_OK);
    ASSERT_EQ(b->addGroup(inner), FMOD_OK);
    FMOD::Sound* sound = FromMemory(Encode(Sine(500, kRate, 1, 0.5, 0.3f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL);
    FMOD::Channel* inA = nullptr;
    FMOD::Channel* inInner = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &inA), FMOD_OK);
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &inInner), FMOD_OK);
    ASSERT_EQ(inA->setChannelGroup(a), FMOD_OK);
    ASSERT_EQ(inInner->setChannelGroup(inner), FMOD_OK);
    // Runs an update, so that the choice is made anew, and names the channel that is virtual after
    // it. As there is one real voice for two channels, exactly one must be virtual; the check of
    // that makes the returned name stand for the whole state.
    const auto virtualOne = [&] {
        system->update();
        bool va = false, vi = false;
        EXPECT_EQ(inA->isVirtual(&va), FMOD_OK);
        EXPECT_EQ(inInner->isVirtual(&vi), FMOD_OK);
        EXPECT_NE(va, vi);
        return va ? "A" : "Inner";
    };
    // Both channels have volume 1, so the products along the groups decide: 1 for A against 1 x
    // 0.5 for Inner. Volumes set on a parent must reach a channel two levels below.
    b->setVolume(0.5f);
    EXPECT_STREQ(virtualOne(), "Inner");
    // Now 0.25 for A against 0.5 for Inner, so the voice changes sides. The audibility factor
    // below then brings Inner to 0.5 x 0.1 = 0.05 and turns it round again, without any change of
    // volume.
    a->setVolume(0.25f);  // the channel's own group
    EXPECT_STREQ(virtualOne(), "A");
    b->setAudibilityFactor(0.1f);  // the parent of the other channel's group
    EXPECT_STREQ(virtualOne(), "Inner");
    ASSERT_EQ(a->addGroup(inner), FMOD_OK);  // moved under A: 0.25 against 0.25 x 1, the older channel wins
    EXPECT_STREQ(virtualOne(), "Inner");
    // Under A this makes 0.25 x 2 = 0.5 against 0.25. The factor above 1 counts in full, which
    // breaks the tie of the step before in favour of the newer channel.
    inner->setVolume(2.0f);
    EXPECT_STREQ(virtualOne(), "A");
    ASSERT_EQ(b->addGroup(inner), FMOD_OK);  // back under B: 2 x 0.5 x 0.1 against 0.25
    EXPECT_STREQ(virtualOne(), "Inner");
    ASSERT_EQ(b->release(), FMOD_OK);  // a released group's children move to the master: 2 against 0.25
    EXPECT_STREQ(virtualOne(), "A");
}

// The counter and the flag are atomic because the unit's read runs on the mixer thread while the
// test looks at them. `caller` is a plain value, so it has to be set before the unit is put to
// work.
struct DspProbe
{
    static inline std::atomic<int> reads{0};
    static inline std::atomic<bool> onCaller{false};
    static inline std::thread::id caller;
    static FMOD_RESULT Read(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inch, int outch)
    {
        if (std::this_thread::get_id() == caller)
            onCaller = true;
        void* user = nullptr;
        // The gain comes through the unit's user data, which points at a variable of the test. The
        // unit keeps reading it for as long as it is mixed, so that variable has to outlive the
        // mixing.
        reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&user);
        const float gain = *static_cast<float*>(user);
        // The samples are interleaved, so a block holds length x channels values. One index serves
        // both buffers, which works only when they have the same width; otherwise the loop does
        // not run at all.
        for (unsigned int i = 0; i < length * unsigned(outch) && inch == outch; ++i)
            out[i] = in[i] * gain;
        ++reads;
        return FMOD_OK;
    }
};

TEST_F(KitTest, CustomUnitsRunOnTheMixerThreadAndBypassPassesThrough)
{
    Start();
    DspProbe::caller = std::this_thread::get_id();
    DspProbe::reads = 0;
    float gain = 0.25f;
    FMOD_DSP_DESCRIPTION desc{};
    std::strcpy(desc.name, "Quarter");
    desc.read = &DspProbe::Read;
    desc.userdata = &gain;
    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSP(&desc, &dsp), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    FMOD::DSP* before = nullptr;
    master->getDSPHead(&before);
    // A unit added to a group becomes its new head: the former head is now its input, and its
    // output goes to the unit that the group fed before. The checks below walk the graph both ways
    // to show that nothing was left connected beside it.
    ASSERT_EQ(master->addDSP(dsp, nullptr), FMOD_OK);
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    EXPECT_EQ(head, dsp);
    FMOD::DSP* below = nullptr;
    EXPECT_EQ(head->getInput(0, &below, nullptr), FMOD_OK);
    EXPECT_EQ(below, before);
    FMOD::DSP* root = nullptr;
    EXPECT_EQ(head->getOutput(0, &root, nullptr), FMOD_OK);
    int inputs = 0;
    root->getNumInputs(&inputs);
    EXPECT_EQ(inputs, 1);
    char name[32];
    dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "Quarter");

    FMOD::Sound* sound = FromMemory(Encode(Sine(440, kRate, 1, 1.0, 0.8f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE);
    FMOD::Channel* c = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &c);
    for (int i = 0; i < 10; ++i)
        system->update();
    dsp->setBypass(true);
    for (int i = 0; i < 10; ++i)
        system->update();
    // Read after twenty updates, ten of them with the unit bypassed. A count of ten shows both
    // that the unit is called once a block and that a bypassed unit is not called at all.
    const int reads = DspProbe::reads;
    EXPECT_EQ(reads, 10);
    EXPECT_FALSE(DspProbe::onCaller);
    Recording r = RunAndRecord(0.0);
    // The unit turns the peak of 0.8 into 0.2 for the first ten blocks, and in the next ten the
    // tone passes at 0.8, 12 dB louder. RunAndRecord(0.0) adds no block, so the file holds just
    // those twenty.
    EXPECT_NEAR(RmsDb(r, 0, 0, 10 * kBlock), 20 * std::log10(0.2 / std::sqrt(2.0)), 0.2);
    EXPECT_NEAR(RmsDb(r, 0, 10 * kBlock, 20 * kBlock), 20 * std::log10(0.8 / std::sqrt(2.0)), 0.2);
}

TEST_F(KitTest, SoundBankSubSoundsPlayAndReportTheirFormat)
{
    Start();
    std::vector<uint8_t> sine = Encode(Sine(440, 44100, 1, 0.5, 0.5f), 44100, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::vector<uint8_t> flac = Encode(Sine(220, 48000, 2, 0.25, 0.5f), 48000, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::vector<uint8_t> bank = fmodkit::WriteBank({sine, flac, TrackerModule()},
                                                   {fmodkit::kBankEntryEncoded, fmodkit::kBankEntryEncoded, fmodkit::kBankEntryTracker});
    const std::string path = TempPath("bank.vxsb");
    ASSERT_TRUE(WriteFile(path, bank));
    FMOD_CREATESOUNDEXINFO ex{};
    ex.cbsize = sizeof(ex);
    ex.suggestedsoundtype = FMOD_SOUND_TYPE_BANK;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_SOFTWARE | FMOD_CREATESAMPLE, &ex, &sound), FMOD_OK);
    int n = 0;
    ASSERT_EQ(sound->getNumSubSounds(&n), FMOD_OK);
    ASSERT_EQ(n, 3);
    FMOD::Channel* c = nullptr;
    // The bank is only a container: playing it directly is refused, and a caller has to pick a
    // sub-sound first.
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &c), FMOD_ERR_SUBSOUNDS);
    struct Expect { FMOD_SOUND_TYPE type; int channels; };
    const Expect expect[3] = {{FMOD_SOUND_TYPE_OGGVORBIS, 1}, {FMOD_SOUND_TYPE_FLAC, 2}, {FMOD_SOUND_TYPE_TRACKER, 2}};
    for (int i = 0; i < 3; ++i)
    {
        FMOD::Sound* sub = nullptr;
        ASSERT_EQ(sound->getSubSound(i, &sub), FMOD_OK);
        FMOD_SOUND_TYPE type;
        int channels = 0;
        ASSERT_EQ(sub->getFormat(&type, nullptr, &channels, nullptr), FMOD_OK);
        EXPECT_EQ(type, expect[i].type) << i;
        EXPECT_EQ(channels, expect[i].channels) << i;
        // A sub-sound belongs to its bank and cannot be released on its own. It goes with the
        // bank, so handles from getSubSound must not be used after that.
        EXPECT_EQ(sub->release(), FMOD_ERR_SUBSOUND_ALLOCATED);
    }
    FMOD::Sound* tracker = nullptr;
    sound->getSubSound(2, &tracker);
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, tracker, false, &c), FMOD_OK);
    Recording r = RunAndRecord(0.25);
    // The tracker entry is checked for being audible, not for its pitch: the limit of -40 dB only
    // tells a rendered module from silence.
    EXPECT_GT(RmsDb(r, 0, 0, r.Frames()), -40.0);
    std::remove(path.c_str());
}

// A bank opened from a copy of memory hands its streams the bytes of that copy: each stream keeps
// reading them on the stream thread long after the open, while the caller's buffer is long gone.
TEST_F(KitTest, StreamsOfABankOpenedFromMemoryPlayEverySubSound)
{
    Start();
    struct Entry { double hz; int format; };
    const Entry entries[] = {{440, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                             {660, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                             {880, SF_FORMAT_WAV | SF_FORMAT_PCM_16}};
    FMOD::Sound* bank = nullptr;
    {
        std::vector<std::vector<uint8_t>> encoded;
        for (const Entry& e : entries)
            encoded.push_back(Encode(Sine(e.hz, kRate, 1, 0.5, 0.5f), kRate, 1, e.format));
        std::vector<uint8_t> bytes = fmodkit::WriteBank(
            encoded, {fmodkit::kBankEntryEncoded, fmodkit::kBankEntryEncoded, fmodkit::kBankEntryEncoded});
        bank = FromMemory(bytes, FMOD_SOFTWARE | FMOD_CREATESTREAM);
        // The bytes are overwritten before they are freed. A stream that still read the caller's
        // buffer would then get zeros, and the test would fail, where memory that was merely freed
        // might still hold the right data for a while.
        std::fill(bytes.begin(), bytes.end(), uint8_t(0));
    }
    ASSERT_NE(bank, nullptr);
    int n = 0;
    ASSERT_EQ(bank->getNumSubSounds(&n), FMOD_OK);
    ASSERT_EQ(n, 3);
    // One sub-sound after the other, a quarter of a second each.
    constexpr int kBlocksEach = kRate / 4 / int(kBlock);
    for (int i = 0; i < n; ++i)
    {
        FMOD::Sound* sub = nullptr;
        ASSERT_EQ(bank->getSubSound(i, &sub), FMOD_OK);
        FMOD::Channel* c = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sub, false, &c), FMOD_OK) << i;
        for (int b = 0; b < kBlocksEach; ++b)
            ASSERT_EQ(system->update(), FMOD_OK);
        EXPECT_EQ(c->stop(), FMOD_OK);
    }
    // The bank is released right after its streams were stopped and before the recording is read,
    // so the release also has to cope with a stream thread that was reading from it a moment ago.
    EXPECT_EQ(bank->release(), FMOD_OK);
    Recording r = RunAndRecord(0.0);
    for (int i = 0; i < n; ++i)
    {
        const size_t begin = size_t(i) * kBlocksEach * kBlock;
        const size_t end = begin + kBlocksEach * kBlock;
        // Each window leaves out two blocks at the start and one at the end, away from the change
        // between sub-sounds. For the second one it runs from 13312 to 21504. The three different
        // frequencies would give away an entry played in place of another.
        EXPECT_NEAR(ZeroCrossingHz(r, 0, begin + 2048, end - 1024), entries[i].hz, 2.0) << i;
        EXPECT_GT(RmsDb(r, 0, begin + 2048, end - 1024), -12.0) << i;
    }
}

TEST_F(KitTest, SuggestingABankForAPlainFileIsAFormatErrorAndProbingOpensIt)
{
    Start();
    const std::string path = TempPath("plain.wav");
    ASSERT_TRUE(WriteFile(path, Encode(Sine(440, kRate, 1, 0.1, 0.5f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16)));
    FMOD_CREATESOUNDEXINFO ex{};
    ex.cbsize = sizeof(ex);
    ex.suggestedsoundtype = FMOD_SOUND_TYPE_BANK;
    FMOD::Sound* sound = nullptr;
    // A suggested type is binding: the kit does not go on to other formats when the file is not a
    // bank. With the type unknown it looks at the content, and the same file opens.
    EXPECT_EQ(system->createSound(path.c_str(), FMOD_CREATESAMPLE, &ex, &sound), FMOD_ERR_FORMAT);
    EXPECT_EQ(sound, nullptr);
    ex.suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
    EXPECT_EQ(system->createSound(path.c_str(), FMOD_CREATESAMPLE, &ex, &sound), FMOD_OK);
    EXPECT_EQ(system->createSound(TempPath("missing.wav").c_str(), FMOD_CREATESAMPLE, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
    std::remove(path.c_str());
}

// Damaged banks and encoded data fail the open with the format error, never reading past the range.
TEST_F(KitTest, HostileBanksFailWithTheFormatError)
{
    Start();
    std::vector<uint8_t> vorbis = Encode(Sine(440, 44100, 1, 0.5, 0.5f), 44100, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::vector<uint8_t> good = fmodkit::WriteBank({vorbis}, {fmodkit::kBankEntryEncoded});
    // Writes a number with its low byte first, as the bank stores it: 0x10000000 becomes 00 00 00
    // 10. The positions used below are the count at byte 8 of the 16-byte header, then, in the
    // first 24-byte entry, the offset at byte 16 and the size in two halves at 24 and 28.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
    // The header is whole and announces one entry, but the file ends before that entry begins. The
    // case above it stops inside the header itself.
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 16)});
    {
        std::vector<uint8_t> b = good;
        // 0x10000000 entries of 24 bytes make 0x180000000 bytes, which no longer fits 32 bits. The
        // product cut to 32 bits would be 0x80000000, so the check has to be made in wider numbers
        // to see the true length.
        put32(b, 8, 0x10000000u);
        cases.push_back({"count past the file", b});
    }
    {
        std::vector<uint8_t> b = good;
        put32(b, 16, uint32_t(b.size() + 100));
        cases.push_back({"offset past the end", b});
    }
    {
        std::vector<uint8_t> b = good;
        // The halves make a size of 2^64 - 256. With the first entry's offset of 40 the end lies
        // at 2^64 - 216, which taken as a signed number would be -216 and seem to lie before the
        // end of the bank.
        put32(b, 24, 0xFFFFFF00u);
        put32(b, 28, 0xFFFFFFFFu);
        cases.push_back({"size wraps", b});
    }
    {
        // Here the bank is correct and its entry is damaged: the size recorded matches the cut
        // data, so the bank's own checks pass and the failure has to come from the decoder. The
        // junk entry below works the same way with bytes that have no known format.
        std::vector<uint8_t> cut(vorbis.begin(), vorbis.begin() + vorbis.size() * 2 / 3);
        cases.push_back({"truncated vorbis page", fmodkit::WriteBank({cut}, {fmodkit::kBankEntryEncoded})});
    }
    {
        std::vector<uint8_t> junk(200, 0x5A);
        cases.push_back({"junk entry", fmodkit::WriteBank({junk}, {fmodkit::kBankEntryEncoded})});
    }
    for (const Case& c : cases)
    {
        FMOD::Sound* sound = FromMemory(c.bytes, FMOD_SOFTWARE | FMOD_CREATESAMPLE, FMOD_ERR_FORMAT);
        EXPECT_EQ(sound, nullptr) << c.name;
    }
}

TEST_F(KitTest, StreamsDecodeOnTheStreamThreadAndLoop)
{
    Start();
    FMOD::Channel* c = nullptr;
    ASSERT_NE(PlayToneStream(&c), nullptr);
    Recording r = RunAndRecord(1.0);
    // Looping 0.3 s of tone gives sound all through the second.
    EXPECT_NEAR(ZeroCrossingHz(r, 0, 2048, kRate / 4), 440.0, 1.5);
    EXPECT_GT(RmsDb(r, 0, kRate * 7 / 10, kRate * 9 / 10), -12.0);
}

namespace
{
// A user sound's source: a 440 Hz tone at 0.5 from its position, with the threads and positions the
// callbacks saw.
struct ToneSource
{
    // The callbacks of a stream run on the stream thread while the test looks at the same fields,
    // so both take this lock. As the tone is mono, a position or a count is one float and one
    // frame alike.
    std::mutex lock;
    uint64_t position = 0;
    uint64_t framesRead = 0;
    std::vector<unsigned> seeks;
    std::vector<std::thread::id> readers;
};

// The callbacks get only the sound, so they find their source through its user data. That has to
// be attached before the first read, which for a sample happens inside createSound, before the
// caller has a handle to set anything on.
ToneSource& SourceOf(FMOD_SOUND* sound)
{
    void* data = nullptr;
    reinterpret_cast<FMOD::Sound*>(sound)->getUserData(&data);
    return *static_cast<ToneSource*>(data);
}

FMOD_RESULT ReadTone(FMOD_SOUND* sound, void* data, unsigned int bytes)
{
    ToneSource& source = SourceOf(sound);
    std::lock_guard<std::mutex> guard(source.lock);
    float* out = static_cast<float*>(data);
    // The phase comes from the running position and not from the start of the buffer, so reads of
    // whatever size join without a break, and a seek simply moves the position.
    for (unsigned i = 0; i < bytes / sizeof(float); ++i, ++source.position)
        out[i] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(source.position) / 44100.0));
    source.framesRead += bytes / sizeof(float);
    source.readers.push_back(std::this_thread::get_id());
    return FMOD_OK;
}

FMOD_RESULT SeekTone(FMOD_SOUND* sound, int, unsigned int position, FMOD_TIMEUNIT unit)
{
    ToneSource& source = SourceOf(sound);
    std::lock_guard<std::mutex> guard(source.lock);
    // The kit has to ask in frames, since the number is taken as a frame index just below. The
    // milliseconds that a caller may use elsewhere must have been converted before they get here.
    EXPECT_EQ(unit, FMOD_TIMEUNIT_PCM);
    source.position = position;
    source.seeks.push_back(position);
    return FMOD_OK;
}

FMOD_CREATESOUNDEXINFO ToneInfo(ToneSource& source, double seconds)
{
    FMOD_CREATESOUNDEXINFO ex{};
    ex.cbsize = sizeof(ex);
    ex.numchannels = 1;
    ex.defaultfrequency = 44100;
    ex.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    // The length is in bytes, not frames: 1.0 s is 44100 x 4 = 176400 bytes and 0.3 s is 52920.
    // The source is passed by address, so it has to live as long as the sound can still read from
    // it.
    ex.length = unsigned(seconds * 44100) * sizeof(float);
    ex.pcmreadcallback = reinterpret_cast<void*>(&ReadTone);
    ex.pcmsetposcallback = reinterpret_cast<void*>(&SeekTone);
    ex.userdata = &source;
    return ex;
}
}  // namespace

// A user sound takes its samples from its read callback: a sample reads all of them on the creating
// thread before createSound returns, a looping stream reads on the stream thread, seeking back to 0
// at each loop; both sound at the callback's frequency. A sound without a read callback, of another
// format, of no channels or of less than one frame is refused.
TEST_F(KitTest, UserSoundsReadTheirSamplesThroughTheirCallbacks)
{
    Start();
    ToneSource sampleSource;
    FMOD_CREATESOUNDEXINFO ex = ToneInfo(sampleSource, 1.0);
    FMOD::Sound* sample = nullptr;
    ASSERT_EQ(system->createSound("", FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_OPENUSER, &ex, &sample), FMOD_OK);
    // Checked before any update: the count must be exact, neither short nor read ahead, because a
    // sample is complete when createSound returns.
    EXPECT_EQ(sampleSource.framesRead, 44100u);
    for (std::thread::id reader : sampleSource.readers)
        EXPECT_EQ(reader, std::this_thread::get_id());
    unsigned int ms = 0;
    EXPECT_EQ(sample->getLength(&ms, FMOD_TIMEUNIT_MS), FMOD_OK);
    EXPECT_EQ(ms, 1000u);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sample, false, &channel), FMOD_OK);
    Recording r = RunAndRecord(1.0);
    EXPECT_NEAR(ZeroCrossingHz(r, 0, 0, kRate * 9 / 10), 440.0, 1.0);

    // The first recording closed the output, so the second half needs a new system. It has to be
    // released first, as Start overwrites the pointer, and the new one records over the same file.
    system->release();
    system = nullptr;
    Start();
    ToneSource streamSource;
    ex = ToneInfo(streamSource, 0.3);
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(system->createSound("", FMOD_SOFTWARE | FMOD_CREATESTREAM | FMOD_LOOP_NORMAL | FMOD_OPENUSER, &ex, &stream),
              FMOD_OK);
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, stream, false, &channel), FMOD_OK);
    r = RunAndRecord(1.0);
    EXPECT_NEAR(ZeroCrossingHz(r, 0, 2048, kRate / 4), 440.0, 1.5);
    EXPECT_GT(RmsDb(r, 0, kRate * 7 / 10, kRate * 9 / 10), -12.0) << "looped past its 0.3 s";
    {
        std::lock_guard<std::mutex> guard(streamSource.lock);
        EXPECT_GT(streamSource.framesRead, 44100u * 3 / 10);
        ASSERT_FALSE(streamSource.readers.empty());
        // The last reader is compared and not the first, since reading ahead may begin on the
        // creating thread. While the stream plays, its data has to come from another thread than
        // this one.
        EXPECT_NE(streamSource.readers.back(), std::this_thread::get_id());
        ASSERT_FALSE(streamSource.seeks.empty());
        for (unsigned position : streamSource.seeks)
            EXPECT_EQ(position, 0u);
    }

    // Each case starts from a valid description and spoils one field, so the refusal can only come
    // from that field. The lambdas capture nothing, which is what lets them be stored as plain
    // function pointers.
    struct Refused
    {
        const char* what;
        void (*spoil)(FMOD_CREATESOUNDEXINFO&);
    };
    const Refused refused[] = {
        {"no read callback", [](FMOD_CREATESOUNDEXINFO& e) { e.pcmreadcallback = nullptr; }},
        {"16-bit samples", [](FMOD_CREATESOUNDEXINFO& e) { e.format = FMOD_SOUND_FORMAT_PCM16; }},
        {"no channels", [](FMOD_CREATESOUNDEXINFO& e) { e.numchannels = 0; }},
        {"nine channels", [](FMOD_CREATESOUNDEXINFO& e) { e.numchannels = 9; }},
        {"no frequency", [](FMOD_CREATESOUNDEXINFO& e) { e.defaultfrequency = 0; }},
        {"less than a frame", [](FMOD_CREATESOUNDEXINFO& e) { e.length = 2; }},
    };
    system->release();
    system = nullptr;
    Start();
    for (const Refused& c : refused)
    {
        ToneSource unused;
        FMOD_CREATESOUNDEXINFO spoilt = ToneInfo(unused, 0.1);
        c.spoil(spoilt);
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound("", FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_OPENUSER, &spoilt, &sound),
                  FMOD_ERR_INVALID_PARAM)
            << c.what;
        EXPECT_EQ(sound, nullptr) << c.what;
        // The refusal has to come before the first call of the read callback, which would
        // otherwise be run with a description that makes no sense.
        EXPECT_EQ(unused.framesRead, 0u) << c.what;
    }
}

TEST_F(KitTest, StreamsReleasedWhileTheStreamThreadDecodesThem)
{
    // The stream thread decodes ahead while the caller goes on: sounds released (and created)
    // meanwhile, mid-decode, leave it and the stream that stays intact.
    Start();
    // This is the stream that stays. It is started first and measured at the end, so damage done
    // to its buffers or to the stream thread's list by the releases below would be heard in it.
    FMOD::Channel* c = nullptr;
    ASSERT_NE(PlayToneStream(&c), nullptr);
    for (int round = 0; round < 40; ++round)
    {
        FMOD::Channel* p = nullptr;
        FMOD::Sound* passing = PlayToneStream(&p);
        ASSERT_NE(passing, nullptr);
        // One, two or three updates by turns, so that the release meets the stream thread at
        // different points of its work: filling the first buffers, refilling them, or waiting.
        for (int b = 0; b <= round % 3; ++b)
            ASSERT_EQ(system->update(), FMOD_OK);
        EXPECT_EQ(passing->release(), FMOD_OK);
    }
    bool playing = false;
    EXPECT_EQ(c->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
    Recording r = RunAndRecord(0.5);
    // The tone carries on through the passing streams and after them.
    EXPECT_NEAR(ZeroCrossingHz(r, 0, r.Frames() - kRate / 4, r.Frames()), 440.0, 1.5);
    EXPECT_GT(RmsDb(r, 0, r.Frames() - kRate / 4, r.Frames()), -12.0);
}

namespace
{
// The ids of the process's threads now.
std::set<std::string> ThreadIds()
{
    // On Linux this directory has one entry for each thread of the process, named by its id.
    // Reading it sees threads started by libraries as well, so a snapshot should be taken just
    // before the step under test.
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

// How many threads run now that did not before (one that ended since is no matter).
size_t StartedSince(const std::set<std::string>& before)
{
    size_t started = 0;
    for (const std::string& id : ThreadIds())
        started += before.count(id) == 0 ? 1 : 0;
    return started;
}
}  // namespace

// A real-time output's mixer starts with init; a non-real-time one's with the first update, the
// stream thread with the first stream and the file thread with the first non-blocking open. A
// system that only decodes a sample (the bundle writer's check of each clip) starts none.
TEST_F(KitTest, ThreadsStartWithTheirFirstWork)
{
    // Taken before the system exists, so the counts below add up from the very start: none for
    // init and a decoded sample, then one each for the first update, the first stream and the
    // first non-blocking open.
    const std::set<std::string> before = ThreadIds();
    Start(FMOD_OUTPUTTYPE_NOSOUND_NRT);
    const std::vector<uint8_t> wav = Encode(Sine(440, kRate, 1, 0.1, 0.5f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    FMOD::Sound* sample = FromMemory(wav, FMOD_SOFTWARE | FMOD_CREATESAMPLE);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(StartedSince(before), 0u);
    EXPECT_EQ(system->update(), FMOD_OK);
    EXPECT_EQ(StartedSince(before), 1u);
    FMOD::Channel* channel = nullptr;
    ASSERT_NE(PlayToneStream(&channel), nullptr);
    EXPECT_EQ(StartedSince(before), 2u);
    const std::string path = TempPath("first-work.wav");
    ASSERT_TRUE(WriteFile(path, wav));
    FMOD::Sound* opening = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_NONBLOCKING, nullptr, &opening), FMOD_OK);
    EXPECT_EQ(StartedSince(before), 3u);
    EXPECT_EQ(opening->release(), FMOD_OK);
    // Closed and started again, the system starts its threads anew with their work.
    EXPECT_EQ(system->close(), FMOD_OK);
    // A new baseline after the close. It is needed because the count is of ids that are not in the
    // set: the restarted mixer thread has a new id and shows as one.
    const std::set<std::string> closed = ThreadIds();
    ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    EXPECT_EQ(StartedSince(closed), 0u);
    EXPECT_EQ(system->update(), FMOD_OK);
    EXPECT_EQ(StartedSince(closed), 1u);
    std::remove(path.c_str());

    FMOD::System* realTime = nullptr;
    ASSERT_EQ(FMOD::System_Create(&realTime), FMOD_OK);
    ASSERT_EQ(realTime->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
    // The snapshot lies between setOutput and init, so the one new thread is init's own. A
    // real-time mixer cannot wait for an update, as its output runs by the clock and not by the
    // caller.
    const std::set<std::string> beforeRealTime = ThreadIds();
    ASSERT_EQ(realTime->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    EXPECT_EQ(StartedSince(beforeRealTime), 1u);
    EXPECT_EQ(realTime->release(), FMOD_OK);
}

TEST_F(KitTest, NonBlockingOpensFinishOnTheFileThread)
{
    Start();
    const std::string path = TempPath("nb.flac");
    ASSERT_TRUE(WriteFile(path, Encode(Sine(440, kRate, 1, 2.0, 0.5f), kRate, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16)));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_NONBLOCKING, nullptr, &sound), FMOD_OK);
    FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
    // Waits by polling, with a limit of 500 rounds of at least 2 ms, so that an open which never
    // finishes fails the test after about a second instead of hanging it. The loop ends on any
    // state but loading, an error included.
    for (int i = 0; i < 500 && state == FMOD_OPENSTATE_LOADING; ++i)
    {
        sound->getOpenState(&state, nullptr, nullptr, nullptr);
        if (state == FMOD_OPENSTATE_LOADING)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(state, FMOD_OPENSTATE_READY);
    unsigned int length = 0;
    EXPECT_EQ(sound->getLength(&length, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // FLAC stores the frame count without loss, so the length is exact: 2 s at 48 kHz are 96000
    // frames. It can only be asked for once the state is ready.
    EXPECT_EQ(length, unsigned(2 * kRate));
    // A damaged file ends in the error state.
    const std::string bad = TempPath("nb-bad.flac");
    ASSERT_TRUE(WriteFile(bad, std::vector<uint8_t>(100, 7)));
    FMOD::Sound* broken = nullptr;
    // The open reports OK even for a file that cannot be decoded, since the content is looked at
    // later on the file thread. The caller learns of the failure from the open state, not from
    // createSound.
    ASSERT_EQ(system->createSound(bad.c_str(), FMOD_CREATESAMPLE | FMOD_NONBLOCKING, nullptr, &broken), FMOD_OK);
    // Releasing a sound that may still be opening waits for the file thread.
    EXPECT_EQ(broken->release(), FMOD_OK);
    std::remove(path.c_str());
    std::remove(bad.c_str());
}

// The callback answers 0.5 whatever the distance, which makes the result easy to tell from the
// built-in rolloff, and notes the thread and distance it was called with. A test that uses it
// reads these after an update.
struct Rolloff
{
    static inline std::thread::id thread;
    static inline float distance = -1;
    static float Callback(FMOD_CHANNEL*, float d)
    {
        thread = std::this_thread::get_id();
        distance = d;
        return 0.5f;
    }
};

TEST_F(KitTest, RolloffCallbackRunsFromUpdateOnTheCallersThread)
{
    Start();
    ASSERT_EQ(system->set3DRolloffCallback(&Rolloff::Callback), FMOD_OK);
    FMOD_VECTOR origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
    system->set3DListenerAttributes(0, &origin, nullptr, &forward, &up);
    FMOD::Sound* sound = FromMemory(Encode(Sine(440, kRate, 1, 1.0, 0.8f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_3D);
    FMOD::Channel* c = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &c);
    // The listener is at the origin, so the distance is the square root of 9 + 16, which is 5. The
    // listener looks along +z with +y up, and a source at positive x is on its right.
    FMOD_VECTOR at{3, 0, 4};
    ASSERT_EQ(c->set3DAttributes(&at, nullptr), FMOD_OK);
    system->update();
    EXPECT_EQ(Rolloff::thread, std::this_thread::get_id());
    EXPECT_FLOAT_EQ(Rolloff::distance, 5.0f);
    float audibility = 0;
    c->get3DAudibility(&audibility);
    EXPECT_FLOAT_EQ(audibility, 0.5f);
    // Pan level 0 plays the sound as 2D again; a source to the right is louder on the right.
    Recording r = RunAndRecord(0.2);
    // Channel 1 is the right one. The window skips the first block and takes the next three; 3 dB
    // is a wide margin that does not depend on the exact panning law.
    EXPECT_GT(RmsDb(r, 1, kBlock, 4 * kBlock), RmsDb(r, 0, kBlock, 4 * kBlock) + 3.0);
}

TEST_F(KitTest, AFrameOfParameterCallsAndUpdateGoOnWhileTheMixerIsInsideABlock)
{
    // A real-time output is needed here: the mixer must enter its block without being driven by
    // update, because the test itself goes on calling update while the block is held.
    Start(FMOD_OUTPUTTYPE_NOSOUND);
    ASSERT_EQ(system->set3DRolloffCallback(&Rolloff::Callback), FMOD_OK);
    FMOD_DSP_DESCRIPTION desc{};
    std::strcpy(desc.name, "Held");
    desc.read = &HeldUnit::Read;
    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSP(&desc, &dsp), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    ASSERT_EQ(master->addDSP(dsp, nullptr), FMOD_OK);
    FMOD::Sound* sound = FromMemory(Encode(Sine(440, kRate, 1, 0.5, 0.5f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_3D | FMOD_LOOP_NORMAL);
    FMOD::Channel* c = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &c), FMOD_OK);
    // Armed only once the unit is in the graph and the channel plays, since nothing would call it
    // before that. When this returns, the mixer is inside the unit and stays there until Release
    // or for ten seconds.
    ASSERT_TRUE(HeldUnit::ArmAndWaitUntilInside());
    // The mixer holds the system lock for its block; none of a frame's calls may wait for it.
    FMOD_VECTOR origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0}, at{3, 0, 4}, vel{1, 0, 0};
    FMOD_REVERB_CHANNELPROPERTIES reverb{-600, -602, 0, nullptr};
    // A call that waited for the mixer would not fail here, it would stand still until the unit
    // gives up after ten seconds and then succeed. The results alone therefore prove nothing; the
    // answer of Release at the end does. Three rounds show that repeated changes do not fill up
    // something that only the mixer empties.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(system->set3DListenerAttributes(0, &origin, &origin, &forward, &up), FMOD_OK);
        EXPECT_EQ(c->set3DAttributes(&at, &vel), FMOD_OK);
        EXPECT_EQ(c->set3DPanLevel(0.5f), FMOD_OK);
        EXPECT_EQ(c->set3DSpread(90.0f), FMOD_OK);
        EXPECT_EQ(c->set3DMinMaxDistance(1.0f, 100.0f), FMOD_OK);
        EXPECT_EQ(c->setPan(0.25f), FMOD_OK);
        EXPECT_EQ(c->setReverbProperties(&reverb), FMOD_OK);
        EXPECT_EQ(c->setVolume(0.5f), FMOD_OK);
        EXPECT_EQ(c->setFrequency(44100.0f), FMOD_OK);
        EXPECT_EQ(c->setMute(false), FMOD_OK);
        EXPECT_EQ(c->setPaused(false), FMOD_OK);
        EXPECT_EQ(master->setAudibilityFactor(0.5f), FMOD_OK);
        bool playing = false, isVirtual = true;
        EXPECT_EQ(c->isPlaying(&playing), FMOD_OK);
        EXPECT_TRUE(playing);
        EXPECT_EQ(system->update(), FMOD_OK);
        EXPECT_EQ(c->isVirtual(&isVirtual), FMOD_OK);
        EXPECT_FALSE(isVirtual);
    }
    // The rolloff callback has run during the held block, on this thread, which shows that update
    // works out the 3D values itself. The new volume can be read back at once as well, before the
    // mixer has taken it over.
    EXPECT_EQ(Rolloff::thread, std::this_thread::get_id());
    EXPECT_FLOAT_EQ(Rolloff::distance, 5.0f);
    float volume = 0, audibility = 0;
    c->getVolume(&volume);
    c->get3DAudibility(&audibility);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_FLOAT_EQ(audibility, 0.5f);
    // False means that the unit ran into its ten seconds, so one of the calls above was blocked by
    // the mixer. The release also frees the mixer thread, which the system has to stop in
    // TearDown.
    EXPECT_TRUE(HeldUnit::Release()) << "the frame waited for the mixer's block";
}

// The counters are atomic because the kit can allocate on more than one of its threads. They are
// never set back, except for `largestSample`, which a test clears before each case.
struct Counting
{
    static inline std::atomic<int> allocs{0}, frees{0}, sampleAllocs{0};
    static inline std::atomic<unsigned> largestSample{0};
    static void* Alloc(unsigned int size, FMOD_MEMORY_TYPE type, const char*)
    {
        ++allocs;
        if (type == FMOD_MEMORY_SAMPLEDATA)
        {
            ++sampleAllocs;
            largestSample = std::max(largestSample.load(), size);
        }
        // aligned_alloc asks for a size that is a multiple of the alignment, so the size is
        // rounded up to the next 16: 20 becomes 32, while 16 stays 16.
        return std::aligned_alloc(16, (size + 15) & ~15u);
    }
    // Always refuses. A kit that grew its blocks through this callback would run out of memory in
    // these tests instead of passing unnoticed.
    static void* Realloc(void*, unsigned int, FMOD_MEMORY_TYPE, const char*) { return nullptr; }
    static void Free(void* p, FMOD_MEMORY_TYPE, const char*)
    {
        ++frees;
        std::free(p);
    }
};

// A sample takes the size its header gives, and one past the kit's limit (a tracker module whose
// song lasts hours, a few kilobytes of file) is refused before it decodes; as a stream it opens.
TEST_F(KitTest, ASampleIsBoundedByItsHeaderBeforeItDecodes)
{
    // The allocator is set before the system is created and taken back after its release, so that
    // a block is freed by the functions that made it.
    ASSERT_EQ(FMOD::Memory_Initialize(nullptr, 0, &Counting::Alloc, &Counting::Realloc, &Counting::Free), FMOD_OK);
    Start();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        FMOD_MODE mode;
        FMOD_RESULT result;
        unsigned largestSampleBlock;  // at most, in bytes
    };
    // 64 rows of 6 ticks of 20 ms make the 7.68 s, which are 2,949,120 bytes in stereo floats at
    // 48 kHz. The limit is taken at 8 s, or 3,072,000 bytes, so a buffer that was doubled as it
    // grew would go past it.
    const unsigned kShortModuleBytes = 8u * 48000u * 2u * sizeof(float);  // 7.68 s of stereo
    const Case cases[] = {
        {"a module of one pattern", audiotest::TrackerModule(), FMOD_CREATESAMPLE, FMOD_OK, kShortModuleBytes},
        {"a module of 128 slow patterns", audiotest::TrackerModule(128, true), FMOD_CREATESAMPLE, FMOD_ERR_FORMAT, 0},
        {"the same module as a stream", audiotest::TrackerModule(128, true), FMOD_CREATESTREAM, FMOD_OK, 0},
    };
    for (const Case& c : cases)
    {
        Counting::largestSample = 0;
        FMOD::Sound* sound = FromMemory(c.bytes, FMOD_SOFTWARE | c.mode, c.result);
        EXPECT_EQ(sound != nullptr, c.result == FMOD_OK) << c.name;
        EXPECT_LE(Counting::largestSample.load(), c.largestSampleBlock) << c.name;
        if (sound != nullptr)
            sound->release();
    }
    // The system goes before the allocator is put back, as its remaining blocks have to return
    // through Counting::Free. The null pointer keeps TearDown from releasing it again.
    system->release();
    system = nullptr;
    FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr);
}

// A file system made of stdio calls, with counters that show the kit really went through it. The
// FILE pointer is the handle; the kit gets it from Open and hands it back to the others, and Close
// ends its life.
struct Files
{
    static inline std::atomic<int> opens{0}, reads{0};
    static FMOD_RESULT Open(const char* name, int, unsigned int* size, void** handle, void**)
    {
        FILE* f = std::fopen(name, "rb");
        if (f == nullptr)
            return FMOD_ERR_FILE_NOTFOUND;
        // The kit learns the file's size from Open, and it checks ranges against it. It is found
        // by going to the end, after which the position must be put back so that the first read
        // starts at byte 0.
        std::fseek(f, 0, SEEK_END);
        *size = unsigned(std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        *handle = f;
        ++opens;
        return FMOD_OK;
    }
    static FMOD_RESULT Close(void* handle, void*)
    {
        std::fclose(static_cast<FILE*>(handle));
        return FMOD_OK;
    }
    static FMOD_RESULT Read(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
    {
        ++reads;
        *read = unsigned(std::fread(buffer, 1, size, static_cast<FILE*>(handle)));
        // A short read reports the end of the file, but the bytes that were there are in the
        // buffer and counted in `read`. A read that ends exactly at the last byte is still OK; the
        // next one gets the end.
        return *read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    static FMOD_RESULT Seek(void* handle, unsigned int pos, void*)
    {
        return std::fseek(static_cast<FILE*>(handle), long(pos), SEEK_SET) == 0 ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
    }
};

TEST_F(KitTest, MemoryAndFilesGoThroughTheInstalledCallbacks)
{
    ASSERT_EQ(FMOD::Memory_Initialize(nullptr, 0, &Counting::Alloc, &Counting::Realloc, &Counting::Free), FMOD_OK);
    Start();
    ASSERT_EQ(system->setFileSystem(&Files::Open, &Files::Close, &Files::Read, &Files::Seek, -1), FMOD_OK);
    // A sound in the middle of a larger file, found by offset and length.
    std::vector<uint8_t> wav = Encode(Sine(440, kRate, 1, 0.1, 0.5f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The sound is wrapped in 100 bytes before and 50 after it that belong to no format. Decoding
    // from byte 0, or ignoring the offset, would fail at once.
    std::vector<uint8_t> file(100, 0xEE);
    file.insert(file.end(), wav.begin(), wav.end());
    file.insert(file.end(), 50, 0xEE);
    const std::string path = TempPath("container.bin");
    ASSERT_TRUE(WriteFile(path, file));
    FMOD_CREATESOUNDEXINFO ex{};
    ex.cbsize = sizeof(ex);
    ex.fileoffset = 100;
    ex.length = unsigned(wav.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_CREATESAMPLE, &ex, &sound), FMOD_OK);
    EXPECT_EQ(Files::opens, 1);
    EXPECT_GT(Files::reads, 0);
    EXPECT_GT(Counting::sampleAllocs, 0);
    // A range that runs past the file is refused.
    ex.length = unsigned(wav.size() + 51);
    FMOD::Sound* past = nullptr;
    EXPECT_EQ(system->createSound(path.c_str(), FMOD_CREATESAMPLE, &ex, &past), FMOD_ERR_FILE_EOF);
    system->release();
    system = nullptr;
    // With the system gone, each block it took must have been given back. The counters are not
    // cleared, so the balance also covers an earlier test of this process that used the same
    // allocator.
    EXPECT_EQ(Counting::allocs, Counting::frees);
    FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr);
    std::remove(path.c_str());
}

TEST_F(KitTest, DriversSoftwareFormatAndSpeakerModeFollowTheDevice)
{
    // Start is not used here, because this device takes 44.1 kHz alone and Start asks for 48. The
    // device replaces the one from SetUp and has no path.
    FMOD_WAVWRITER_DEVICE device;
    device.minRate = 44100;
    device.maxRate = 44100;
    device.nativeRate = 44100;
    device.controlPanelSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    device.maxSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    FMOD::SetWavWriterDevice(device);
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    int n = 0;
    ASSERT_EQ(system->getNumDrivers(&n), FMOD_OK);
    EXPECT_EQ(n, 1);
    char name[64];
    FMOD_GUID guid{};
    EXPECT_EQ(system->getDriverInfo(0, name, 64, &guid), FMOD_OK);
    EXPECT_STREQ(name, "WAV writer");
    EXPECT_EQ(system->getDriverInfo(1, name, 64, &guid), FMOD_ERR_INVALID_PARAM);
    FMOD_SPEAKERMODE mode = 0;
    EXPECT_EQ(system->getDriverCaps(0, nullptr, nullptr, &mode), FMOD_OK);
    EXPECT_EQ(mode, FMOD_SPEAKERMODE_STEREO);
    // Both requests go past the device: more speakers than its stereo limit, and a rate outside
    // its range. Each has its own error, and the rate read back afterwards must be the device's
    // 44100 and not the refused 48000.
    EXPECT_EQ(system->setSpeakerMode(FMOD_SPEAKERMODE_5POINT1), FMOD_ERR_OUTPUT_FORMAT);
    EXPECT_EQ(system->setSoftwareFormat(48000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR), FMOD_ERR_INVALID_PARAM);
    int rate = 0;
    system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 44100);
    // The no-sound output offers no driver and takes any rate.
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
    system->getNumDrivers(&n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(system->setSoftwareFormat(48000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR), FMOD_OK);
    device.failInit = true;
    FMOD::SetWavWriterDevice(device);
    // Automatic choice arrives at the WAV writer, whose start is now set to fail. The failure must
    // leave the system able to try again: with another output the same init succeeds.
    system->setOutput(FMOD_OUTPUTTYPE_AUTODETECT);
    EXPECT_EQ(system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_OUTPUT_INIT);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    EXPECT_EQ(system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
}

TEST_F(KitTest, RealTimeOutputPacesOnTheWallClock)
{
    // The output counts from the start of the system (the tone's encoding included).
    const auto start = std::chrono::steady_clock::now();
    Start(FMOD_OUTPUTTYPE_WAVWRITER);
    FMOD::Sound* sound = FromMemory(Encode(Sine(440, kRate, 1, 0.5, 0.5f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                                    FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL);
    FMOD::Channel* c = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &c);
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300))
    {
        system->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    uint64_t underruns = 0, frames = 0;
    system->getOutputStatistics(&underruns, &frames);
    // The time is read after the frame count, for the same reason as above: a delay between the
    // two makes the bound looser, never tighter. The margin of 0.15 s is 7200 frames, while the
    // four buffers of 1024 hold 4096.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // About the elapsed time's frames (0.3 s or more on a loaded machine): the output may fall
    // behind but never runs ahead of the wall clock by more than its buffers.
    EXPECT_LE(frames, uint64_t(kRate * (elapsed + 0.15)));
    EXPECT_GE(frames, uint64_t(kRate * 0.1));
    Recording r = RunAndRecord(0);
    EXPECT_GE(r.Frames(), size_t(kRate * 0.1));
}

// Scenes that take the mixer down each of its paths, recorded by the WAV writer. Their files
// are compared byte for byte, through a 64-bit FNV-1a hash of the whole file, with what the mixer
// recorded when the scenes were written: any change to the mixer's arithmetic or to the order of
// its sums shows. (A scene's hash depends only on the kit and on libsndfile's lossless codecs.)
namespace scenes
{
// The scenes are free functions without the fixture, so they have their own loader, which expects
// success. What it loads is not released by the scene; the release of the system after each scene
// ends it.
FMOD::Sound* Load(FMOD::System* system, const std::vector<uint8_t>& bytes, FMOD_MODE mode)
{
    FMOD_CREATESOUNDEXINFO ex{};
    ex.cbsize = sizeof(ex);
    ex.length = unsigned(bytes.size());
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD_OPENMEMORY, &ex, &sound), FMOD_OK);
    return sound;
}

FMOD::Sound* Tone(FMOD::System* system, double hz, int rate, int channels, double seconds, float amplitude, int format,
                  FMOD_MODE mode)
{
    return Load(system, Encode(Sine(hz, rate, channels, seconds, amplitude), rate, channels, format), mode);
}

FMOD::Channel* Play(FMOD::System* system, FMOD::Sound* sound, float volume = 1.0f, float pan = 0.0f)
{
    FMOD::Channel* c = nullptr;
    // Started paused so that volume and pan are in place before the first block that hears the
    // channel. Otherwise the recorded bytes would depend on how the mixer moves from the old
    // values to the new.
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &c), FMOD_OK);
    if (c != nullptr)
    {
        c->setVolume(volume);
        c->setPan(pan);
        c->setPaused(false);
    }
    return c;
}

// One update is one block, so the calls of this function set where in the recording each change
// falls. Moving a change to another place between them alters the hash.
void Mix(FMOD::System* system, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        EXPECT_EQ(system->update(), FMOD_OK);
}

// The formats used by the scenes are lossless. A lossy one would tie the hashes to the version of
// the encoder, as its decoded samples may differ from one to the next.
constexpr int kFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr int kPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr FMOD_MODE kSample = FMOD_SOFTWARE | FMOD_CREATESAMPLE;
constexpr FMOD_MODE kStream = FMOD_SOFTWARE | FMOD_CREATESTREAM;

// Mono and stereo samples at 44.1, 22.05 and 48 kHz with changes of pan, volume, mute, pause and
// frequency between blocks; the mono one ends inside a block.
void ResampledSamples(FMOD::System* s)
{
    // The tone of 0.3 s covers 14400 output frames and is held for three blocks in the middle, so
    // it ends near frame 17472, about 64 frames into the eighteenth block. The 21 blocks of the
    // scene leave room for the silence after it.
    FMOD::Channel* mono = Play(s, Tone(s, 440, 44100, 1, 0.3, 0.5f, kFloat, kSample | FMOD_LOOP_OFF));
    FMOD::Channel* stereo = Play(s, Tone(s, 300, 22050, 2, 0.2, 0.4f, kPcm16, kSample | FMOD_LOOP_NORMAL), 0.6f, -0.3f);
    FMOD::Channel* fast = Play(s, Tone(s, 1000, kRate, 2, 0.05, 0.2f, kFloat, kSample | FMOD_LOOP_NORMAL), 0.8f, 0.5f);
    Mix(s, 3);
    // Above the mixer's 48 kHz the resampler steps by 52000 / 48000 = 1.083 frames for each output
    // frame, and with the 31000 set later by 0.646, so both directions are covered on a channel
    // that began at a step of exactly 1.
    fast->setFrequency(52000.0f);
    mono->setPan(0.7f);
    Mix(s, 3);
    stereo->setMute(true);
    fast->setFrequency(31000.0f);
    Mix(s, 2);
    stereo->setMute(false);
    stereo->setVolume(0.35f);
    mono->setPaused(true);
    Mix(s, 3);
    mono->setPaused(false);
    Mix(s, 10);
}

// Loop points inside a sample, positions set in frames and in milliseconds, a channel's own loop
// mode over its sound's.
void LoopsAndPositions(FMOD::System* s)
{
    FMOD::Sound* looped = Tone(s, 500, kRate, 1, 0.5, 0.5f, kPcm16, kSample | FMOD_LOOP_NORMAL);
    EXPECT_EQ(looped->setLoopPoints(1000, FMOD_TIMEUNIT_PCM, 5000, FMOD_TIMEUNIT_PCM), FMOD_OK);
    FMOD::Channel* a = Play(s, looped, 0.7f, -0.5f);
    // 500 frames before the loop's end, so the wrap back to frame 1000 falls inside the first
    // block. The later jump to 100 ms is frame 4800, again close to the end, and is then crossed
    // at a step of 61000 / 48000.
    a->setPosition(4500, FMOD_TIMEUNIT_PCM);
    FMOD::Sound* once = Tone(s, 700, 44100, 2, 0.1, 0.5f, kFloat, kSample | FMOD_LOOP_NORMAL);
    FMOD::Channel* b = Play(s, once, 0.5f, 0.25f);
    // The sound loops and the channel does not: the channel's own mode wins. From 40 ms it has 60
    // ms left, which is 2880 output frames, so it ends inside the third block.
    b->setMode(FMOD_LOOP_OFF);
    b->setPosition(40, FMOD_TIMEUNIT_MS);
    Mix(s, 6);
    a->setPosition(100, FMOD_TIMEUNIT_MS);
    a->setFrequency(61000.0f);
    Mix(s, 10);
}

// Nested groups with volumes, a group's connection mix, and a channel heard through two units
// (its unit with two outputs).
void GroupsAndConnections(FMOD::System* s)
{
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* a = nullptr;
    FMOD::ChannelGroup* b = nullptr;
    s->getMasterChannelGroup(&master);
    s->createChannelGroup("A", &a);
    s->createChannelGroup("B", &b);
    a->addGroup(b);
    a->setVolume(0.5f);
    b->setVolume(0.8f);
    master->setVolume(0.9f);
    // Heard through b, a and the master, this channel's level is scaled by 0.8 x 0.5 x 0.9 = 0.36,
    // on top of its own 0.9.
    FMOD::Channel* inB = Play(s, Tone(s, 440, kRate, 1, 0.5, 0.6f, kFloat, kSample | FMOD_LOOP_NORMAL), 0.9f, 0.2f);
    inB->setChannelGroup(b);
    FMOD::Channel* inA = Play(s, Tone(s, 550, 44100, 2, 0.5, 0.4f, kPcm16, kSample | FMOD_LOOP_NORMAL), 0.7f, -0.6f);
    inA->setChannelGroup(a);
    FMOD::Channel* both = Play(s, Tone(s, 660, kRate, 1, 0.5, 0.3f, kFloat, kSample | FMOD_LOOP_NORMAL), 0.5f, 0.0f);
    FMOD::DSP* bothHead = nullptr;
    FMOD::DSP* aHead = nullptr;
    both->getDSPHead(&bothHead);
    a->getDSPHead(&aHead);
    // This adds a second output to the channel's unit and leaves the first, to the master group,
    // in place. The tone is therefore summed once directly and once through a, and it must be
    // rendered once a block for both.
    EXPECT_EQ(aHead->addInput(bothHead, nullptr), FMOD_OK);
    FMOD::DSP* bHead = nullptr;
    b->getDSPHead(&bHead);
    FMOD::DSPConnection* bOut = nullptr;
    FMOD::DSP* above = nullptr;
    // Fetches the connection between b and the unit above it. Its mix is a factor of its own,
    // separate from b's volume, which is why the two are changed together further down.
    EXPECT_EQ(bHead->getOutput(0, &above, &bOut), FMOD_OK);
    Mix(s, 5);
    if (bOut != nullptr)
        bOut->setMix(0.4f);
    b->setVolume(1.3f);
    Mix(s, 5);
    a->setVolume(1.0f);
    Mix(s, 6);
}

// Low-pass, high-pass and reverb units, an oscillator played as a channel, bypass and active.
void BuiltinUnits(FMOD::System* s)
{
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* g = nullptr;
    s->getMasterChannelGroup(&master);
    s->createChannelGroup("G", &g);
    FMOD::DSP* lowpass = nullptr;
    FMOD::DSP* highpass = nullptr;
    FMOD::DSP* reverb = nullptr;
    FMOD::DSP* oscillator = nullptr;
    s->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &lowpass);
    s->createDSPByType(FMOD_DSP_TYPE_HIGHPASS, &highpass);
    s->createDSPByType(FMOD_DSP_TYPE_SFXREVERB, &reverb);
    s->createDSPByType(FMOD_DSP_TYPE_OSCILLATOR, &oscillator);
    lowpass->setParameter(0, 2000.0f);
    highpass->setParameter(0, 300.0f);
    reverb->setParameter(0, 0.4f);
    oscillator->setParameter(1, 330.0f);
    EXPECT_EQ(master->addDSP(lowpass, nullptr), FMOD_OK);
    // Each unit added becomes the head of its group, so the sound passes the high-pass first and
    // the reverb after it, then the low-pass on the master. Adding the two in the other order
    // would give other bytes.
    EXPECT_EQ(g->addDSP(highpass, nullptr), FMOD_OK);
    EXPECT_EQ(g->addDSP(reverb, nullptr), FMOD_OK);
    FMOD::Channel* tone = Play(s, Tone(s, 3000, 44100, 2, 0.5, 0.4f, kFloat, kSample | FMOD_LOOP_NORMAL), 0.8f, 0.3f);
    tone->setChannelGroup(g);
    FMOD::Channel* osc = nullptr;
    EXPECT_EQ(s->playDSP(FMOD_CHANNEL_FREE, oscillator, true, &osc), FMOD_OK);
    osc->setVolume(0.3f);
    osc->setPan(-0.4f);
    osc->setPaused(false);
    // The 3000 Hz tone lies above the low-pass cutoff of 2000 Hz, so its bypass is plainly heard.
    // When the unit comes back after four blocks, what it kept of its filter state shows in the
    // hash as well.
    Mix(s, 6);
    lowpass->setBypass(true);
    Mix(s, 4);
    reverb->setActive(false);
    lowpass->setBypass(false);
    Mix(s, 6);
}

// The unit gives 0.5 x + 0.25 x^2, so 0.6 becomes 0.3 + 0.09 = 0.39. Because of the square,
// shaping a sum differs from summing shaped parts, which makes the place of the unit in the graph
// matter. It keeps nothing between blocks.
float g_SceneGain = 0.5f;
FMOD_RESULT SceneUnitRead(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int inch, int outch)
{
    for (unsigned int i = 0; i < length; ++i)
        for (int c = 0; c < outch; ++c)
        {
            const float x = c < inch ? in[i * unsigned(inch) + unsigned(c)] : 0.0f;
            out[i * unsigned(outch) + unsigned(c)] = x * g_SceneGain + x * x * 0.25f;
        }
    return FMOD_OK;
}

// A custom unit on a group, its output a function of its input.
void CustomUnit(FMOD::System* s)
{
    FMOD_DSP_DESCRIPTION desc{};
    std::strcpy(desc.name, "Shape");
    desc.read = &SceneUnitRead;
    FMOD::DSP* dsp = nullptr;
    EXPECT_EQ(s->createDSP(&desc, &dsp), FMOD_OK);
    FMOD::ChannelGroup* g = nullptr;
    s->createChannelGroup("Shaped", &g);
    EXPECT_EQ(g->addDSP(dsp, nullptr), FMOD_OK);
    FMOD::Channel* c = Play(s, Tone(s, 440, 44100, 1, 0.5, 0.7f, kFloat, kSample | FMOD_LOOP_NORMAL), 0.9f, 0.1f);
    c->setChannelGroup(g);
    // This tone stays outside the shaped group. It shows that the unit changes only what goes
    // through its group, and it gives the mixer something to sum with.
    Play(s, Tone(s, 880, kRate, 2, 0.5, 0.2f, kPcm16, kSample | FMOD_LOOP_NORMAL), 0.5f, -0.2f);
    Mix(s, 8);
    dsp->setBypass(true);
    Mix(s, 4);
    dsp->setBypass(false);
    Mix(s, 4);
}

// 3D channels: distance rolloff, a cone, spread, pan level and Doppler from moving sources and a
// moving listener.
void ThreeD(FMOD::System* s)
{
    s->set3DSettings(1.0f, 1.0f, 1.0f);
    FMOD::Sound* sound = Tone(s, 440, 44100, 1, 0.5, 0.6f, kFloat, kSample | FMOD_3D | FMOD_LOOP_NORMAL);
    FMOD::Channel* near = Play(s, sound);
    FMOD::Channel* far = Play(s, Tone(s, 620, kRate, 2, 0.5, 0.5f, kPcm16, kSample | FMOD_3D | FMOD_LOOP_NORMAL), 0.8f);
    near->set3DMinMaxDistance(1.0f, 50.0f);
    far->set3DMinMaxDistance(2.0f, 40.0f);
    far->set3DConeSettings(60.0f, 180.0f, 0.3f);
    FMOD_VECTOR cone{0, 0, -1};
    far->set3DConeOrientation(&cone);
    far->set3DSpread(90.0f);
    far->set3DPanLevel(0.5f);
    near->set3DDopplerLevel(2.0f);
    FMOD_VECTOR forward{0, 0, 1}, up{0, 1, 0};
    for (int i = 0; i < 16; ++i)
    {
        // The velocities are given apart from the positions and roughly match them. A block is 1 /
        // 46.875 s, so the near source's 0.5 a block is about 23 units a second, the far one's 1
        // is about 47, and the listener's 0.1 nearly 4.8.
        const FMOD_VECTOR listener{0.1f * float(i), 0, 0}, listenerVel{4.8f, 0, 0};
        s->set3DListenerAttributes(0, &listener, &listenerVel, &forward, &up);
        // The near source starts on the listener's right and is level with it at the sixth step,
        // where 3 - 2.5 equals the listener's 0.5, then goes on to the left. The far one passes
        // from front to back at the eleventh.
        const FMOD_VECTOR nearPos{3.0f - 0.5f * float(i), 0, 4}, nearVel{-23.0f, 0, 0};
        const FMOD_VECTOR farPos{-6.0f, 1.0f, 10.0f - float(i)}, farVel{0, 0, -47.0f};
        near->set3DAttributes(&nearPos, &nearVel);
        far->set3DAttributes(&farPos, &farVel);
        Mix(s, 1);
    }
}

// Start, pause and end delays on the mixer clock, inside blocks.
void ClockDelays(FMOD::System* s)
{
    std::vector<float> click(64, 0.0f);
    click[0] = 0.9f;
    click[1] = -0.45f;
    FMOD::Sound* clickSound = Load(s, Encode(click, 44100, 1, kFloat), kSample | FMOD_LOOP_OFF);
    // Inside blocks 0, 4 and 8, at offsets 777, 904 and 809. The click is at 44.1 kHz, so unlike
    // in the test of exact starts it is resampled, and its few samples show the resampler's first
    // steps. The clock is new, so the low half is enough.
    const uint64_t starts[] = {777, 5000, 9001};
    for (uint64_t t : starts)
    {
        FMOD::Channel* c = nullptr;
        s->playSound(FMOD_CHANNEL_FREE, clickSound, true, &c);
        c->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, unsigned(t));
        c->setPaused(false);
    }
    FMOD::Sound* tone = Tone(s, 330, kRate, 2, 0.25, 0.4f, kFloat, kSample | FMOD_LOOP_NORMAL);
    FMOD::Channel* ended = Play(s, tone, 0.6f, 0.4f);
    // The end lies 609 frames into block 7 and the pause 261 frames into block 3, so both take
    // effect within the first eight blocks. The paused channel keeps its place and goes on from
    // there when it is let go.
    ended->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 7777);
    FMOD::Channel* paused = Play(s, tone, 0.5f, -0.4f);
    paused->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, 0, 3333);
    Mix(s, 8);
    paused->setPaused(false);
    Mix(s, 8);
}

// Four voices for two real ones: the quieter two are virtual and silent until the volumes change.
void VirtualVoices(FMOD::System* s)
{
    FMOD::Channel* c[4];
    const float volumes[4] = {0.9f, 0.2f, 0.6f, 0.1f};
    for (int i = 0; i < 4; ++i)
        c[i] = Play(s, Tone(s, 300.0 + 150.0 * i, 44100, 1, 0.5, 0.4f, kFloat, kSample | FMOD_LOOP_NORMAL), volumes[i],
                    -0.6f + 0.4f * float(i));
    // The table gives this scene two real voices, so 0.9 and 0.6 are heard first. After the
    // changes below they are the fourth and the third channel; the first is now the loudest but
    // one, yet last by priority. Once the fourth stops, the second is heard at last, at 0.2.
    Mix(s, 6);
    c[3]->setVolume(1.0f);
    c[0]->setPriority(200);
    Mix(s, 6);
    c[3]->stop();
    Mix(s, 4);
}

// Streams: a looping FLAC stream at 44.1 kHz, seeked, and a stereo 16-bit WAV stream that ends.
void Streams(FMOD::System* s)
{
    FMOD::Channel* flac = Play(s, Tone(s, 440, 44100, 1, 0.2, 0.5f, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kStream | FMOD_LOOP_NORMAL),
                               0.8f, -0.2f);
    // 0.15 s are 7200 frames, so this stream ends 32 frames into the eighth block, while the other
    // one loops on.
    Play(s, Tone(s, 250, kRate, 2, 0.15, 0.4f, kPcm16, kStream | FMOD_LOOP_OFF), 0.7f, 0.3f);
    Mix(s, 8);
    // The seek throws away what was decoded ahead and has the stream thread begin again at frame
    // 3000. As the bytes must be the same on each run, the mixer may not record a gap when that
    // thread is slow.
    EXPECT_EQ(flac->setPosition(3000, FMOD_TIMEUNIT_PCM), FMOD_OK);
    flac->setFrequency(50000.0f);
    Mix(s, 12);
}

// The test tracker module, rendered by libopenmpt and mixed.
void Tracker(FMOD::System* s)
{
    Play(s, Load(s, TrackerModule(), kSample), 0.7f, 0.2f);
    // Twelve blocks are 0.256 s, a little over two of the module's rows of 0.12 s.
    Mix(s, 12);
}

// Loud voices summed past full scale: the 16-bit writer clamps.
void LoudSum(FMOD::System* s)
{
    // The peaks of 0.9 and 0.9 can add up to far more than 1.0. The table runs this scene with the
    // 16-bit writer, in mono and in stereo, as the float format would have no need to clamp.
    Play(s, Tone(s, 220, 44100, 2, 0.5, 0.9f, kFloat, kSample | FMOD_LOOP_NORMAL), 1.0f, 0.1f);
    Play(s, Tone(s, 330, kRate, 1, 0.5, 0.9f, kPcm16, kSample | FMOD_LOOP_NORMAL), 1.0f, -0.1f);
    Mix(s, 10);
}

// Surround output: stereo and mono sounds, a 3D one and an oscillator through a low-pass unit.
void Surround(FMOD::System* s)
{
    Play(s, Tone(s, 440, 44100, 2, 0.5, 0.4f, kFloat, kSample | FMOD_LOOP_NORMAL), 0.8f, 0.5f);
    Play(s, Tone(s, 550, kRate, 1, 0.5, 0.4f, kPcm16, kSample | FMOD_LOOP_NORMAL), 0.6f, -0.5f);
    FMOD::Channel* moving = Play(s, Tone(s, 660, 44100, 1, 0.5, 0.4f, kFloat, kSample | FMOD_3D | FMOD_LOOP_NORMAL));
    const FMOD_VECTOR at{2, 0, 1}, vel{0, 0, 0};
    moving->set3DAttributes(&at, &vel);
    FMOD::DSP* oscillator = nullptr;
    FMOD::DSP* lowpass = nullptr;
    s->createDSPByType(FMOD_DSP_TYPE_OSCILLATOR, &oscillator);
    s->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &lowpass);
    FMOD::ChannelGroup* master = nullptr;
    s->getMasterChannelGroup(&master);
    // Placed on the master, the low-pass has to handle six channels here, where in the other
    // scenes it sees two. Each channel needs a filter state of its own.
    master->addDSP(lowpass, nullptr);
    FMOD::Channel* osc = nullptr;
    s->playDSP(FMOD_CHANNEL_FREE, oscillator, false, &osc);
    osc->setVolume(0.2f);
    Mix(s, 12);
}

// One row of the table: the scene to run, how the system and the writer are set up for it, and the
// hash that its file must have. The same scene may appear in several rows, as each output layout
// and sample format takes its own path through the mixer.
struct Scene
{
    const char* name;
    void (*run)(FMOD::System*);
    FMOD_SPEAKERMODE speakers;
    bool floatSamples;
    int softwareChannels;
    uint64_t hash;
};

// Goes over the header as well as the samples, so a change of the format shows even when the sound
// is the same. A file that is missing gives 0, which none of the expected values is.
uint64_t FileHash(const std::string& path)
{
    uint64_t h = 1469598103934665603ull;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return 0;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        h = (h ^ uint64_t(uint8_t(c))) * 1099511628211ull;
    std::fclose(f);
    return h;
}
}  // namespace scenes

TEST_F(KitTest, MixedScenesRecordTheSameBytesAsWhenTheyWereWritten)
{
    using namespace scenes;
    const Scene table[] = {
        {"resampled samples, float", &ResampledSamples, FMOD_SPEAKERMODE_STEREO, true, 32, 0x5fe072a325dbd0e5ull},
        {"resampled samples, 16-bit", &ResampledSamples, FMOD_SPEAKERMODE_STEREO, false, 32, 0x0929acdf05ab25e6ull},
        {"loops and positions", &LoopsAndPositions, FMOD_SPEAKERMODE_STEREO, true, 32, 0xa54a860afd783c1bull},
        {"groups and connections", &GroupsAndConnections, FMOD_SPEAKERMODE_STEREO, true, 32, 0xf287eaadbfc602a1ull},
        {"built-in units", &BuiltinUnits, FMOD_SPEAKERMODE_STEREO, true, 32, 0x2fd23dda8068e195ull},
        {"custom unit", &CustomUnit, FMOD_SPEAKERMODE_STEREO, true, 32, 0x7b15373c2bee961eull},
        {"3D", &ThreeD, FMOD_SPEAKERMODE_STEREO, true, 32, 0x39bda4f7aef9b915ull},
        {"clock delays", &ClockDelays, FMOD_SPEAKERMODE_STEREO, true, 32, 0x0be6a492aef98852ull},
        {"virtual voices", &VirtualVoices, FMOD_SPEAKERMODE_STEREO, true, 2, 0xab577397368b8a94ull},
        {"streams", &Streams, FMOD_SPEAKERMODE_STEREO, true, 32, 0xced60e48dbd44163ull},
        {"tracker module", &Tracker, FMOD_SPEAKERMODE_STEREO, true, 32, 0x84cfd79ab172fae4ull},
        {"loud sum, mono 16-bit", &LoudSum, FMOD_SPEAKERMODE_MONO, false, 32, 0xae36988ae147a833ull},
        {"loud sum, stereo 16-bit", &LoudSum, FMOD_SPEAKERMODE_STEREO, false, 32, 0xc6c55d2d59b543afull},
        {"resampled samples, mono", &ResampledSamples, FMOD_SPEAKERMODE_MONO, true, 32, 0xbe841b1e260fc72aull},
        {"surround", &Surround, FMOD_SPEAKERMODE_5POINT1, true, 32, 0x5f579745da83ac9cull},
    };
    // Each scene gets a fresh system, whose clock starts at 0, and writes over the same file. The
    // system is set up here and not through Start because the speaker mode has to be chosen before
    // init.
    for (const Scene& scene : table)
    {
        SCOPED_TRACE(scene.name);
        FMOD_WAVWRITER_DEVICE device;
        device.path = m_Wav.c_str();
        device.floatSamples = scene.floatSamples;
        FMOD::SetWavWriterDevice(device);
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT), FMOD_OK);
        ASSERT_EQ(system->setSpeakerMode(scene.speakers), FMOD_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR), FMOD_OK);
        ASSERT_EQ(system->setDSPBufferSize(kBlock, 4), FMOD_OK);
        ASSERT_EQ(system->setSoftwareChannels(scene.softwareChannels), FMOD_OK);
        ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
        scene.run(system);
        // The release finishes the file, so it must come before the hash is taken. The pointer is
        // cleared for the next round and for TearDown.
        system->release();
        system = nullptr;
        char hex[32];
        // Both numbers are turned into text in the very form of the table's entries, so a failed
        // comparison prints a value that can be read against the row directly.
        std::snprintf(hex, sizeof(hex), "0x%016llxull", static_cast<unsigned long long>(FileHash(m_Wav)));
        char expected[32];
        std::snprintf(expected, sizeof(expected), "0x%016llxull", static_cast<unsigned long long>(scene.hash));
        EXPECT_STREQ(hex, expected);
    }
}

TEST(KitSoundBank, HeaderAndEntriesAreCheckedAgainstTheSize)
{
    std::vector<uint8_t> bank = fmodkit::WriteBank({{1, 2, 3}, {4, 5}}, {0, 1});
    uint32_t count = 0;
    ASSERT_TRUE(fmodkit::ReadBankHeader(bank.data(), bank.size(), &count));
    EXPECT_EQ(count, 2u);
    fmodkit::BankEntry e;
    // The second entry starts at 16 + 24. The data follows the two entries, at 16 + 48 = 64; the
    // first blob has 3 bytes, so the second begins at 67 and ends at 69, which is also the size of
    // the whole bank.
    ASSERT_TRUE(fmodkit::ReadBankEntry(bank.data() + 16 + 24, count, bank.size(), &e));
    EXPECT_EQ(e.size, 2u);
    EXPECT_EQ(e.kind, 1u);
    EXPECT_EQ(e.offset, 16u + 48u + 3u);
    // One byte less and the second blob's end at 69 lies past the size of 68. The header has its
    // own limit: two entries need 64 bytes, so 63 must be refused even though the count itself can
    // be read.
    EXPECT_FALSE(fmodkit::ReadBankEntry(bank.data() + 16 + 24, count, bank.size() - 1, &e));
    EXPECT_FALSE(fmodkit::ReadBankHeader(bank.data(), 16 + 47, &count));
}
}  // namespace
