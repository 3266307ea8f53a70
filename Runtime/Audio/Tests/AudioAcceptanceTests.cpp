// Clips played through the manager into the WAV writer: a tone's frequency and level, scheduled
// clicks, many voices in real time, damaged banks; and the effect bridge.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "Runtime/Audio/Tests/AudioTestFixture.h"

namespace
{
using namespace audiotest;

class AcceptanceTest : public AudioTest
{
protected:
    // Packs the files into a bank with vexra-soundbank and answers its path.
    std::string PackBank(const std::vector<std::string>& files)
    {
        // The name is the same on each call, so a test that packs twice writes to one path.
        const std::string bank = Path("sounds.vxsb");
        std::string command = VEXRA_SOUNDBANK_TOOL;
        // The single quotes keep a path with spaces as one shell argument; a path that itself
        // holds a single quote would end the quoting early.
        command.append(" pack '").append(bank).append("'");
        for (const std::string& f : files)
            command.append(" '").append(f).append("'");
        // EXPECT rather than ASSERT, because gtest's fatal macros return without a value and
        // cannot be used in a function that answers a string.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return bank;
    }
    uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

    void UseFloatOutput(bool realTime)
    {
        AudioOutputSettings output;
        output.wavPath = Path("out.wav").c_str();
        output.floatSamples = true;
        output.realTime = realTime;
        AudioManager::SetOutputSettings(output);
    }
};

// The source is mono at 44100 and the recording runs at kRate, so the frequency check also covers
// the rate conversion, and the two level checks cover the spread of one channel to both outputs.
TEST_F(AcceptanceTest, AVorbisToneFromABankRecordsAtItsFrequencyAndLevel)
{
    UseFloatOutput(false);
    const std::string ogg = Path("tone.ogg");
    ASSERT_TRUE(WriteFile(ogg, Encode(Sine(440, 44100, 1, 2.0, 0.5f), 44100, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS)));
    const std::string bank = PackBank({ogg});
    Start();
    AudioClip* clip = MakeClip(bank, 0, FileSize(bank), 1, 44100, 2.0f);
    clip->m_SubsoundIndex = 0;
    ASSERT_TRUE(clip->LoadAudioData());
    SoundChannel channel = clip->CreateChannel(true, 0);
    ASSERT_TRUE(channel);
    channel->SetPaused(false);
    channel->UpdatePauseState();
    // The division rounds down, so the extra frame makes sure that at least kRate sample frames
    // are mixed, the full second measured below.
    for (int i = 0; i < kRate / kBlock + 1; ++i)
        Frame();
    Recording r = StopAndRecord();
    ASSERT_EQ(r.rate, kRate);
    ASSERT_GE(r.Frames(), size_t(kRate));
    // One second is searched, so a miscounted cycle shifts the answer by about 1 Hz, the tolerance
    // given.
    EXPECT_NEAR(ZeroCrossingHz(r, 0, 0, kRate), 440.0, 1.0);
    // A sine's RMS is its peak divided by the square root of two: 0.5 / 1.414 = 0.354, or about
    // -9.03 dB.
    EXPECT_NEAR(RmsDb(r, 0, 0, kRate), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
    EXPECT_NEAR(RmsDb(r, 1, 0, kRate), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
}

// Compares where two scheduled starts appear in the recording with the clock values asked for:
// each may be off by a block, but their distance must be exact.
TEST_F(AcceptanceTest, ScheduledClicksLandWithinOneBlockOfTheirTimes)
{
    UseFloatOutput(false);
    // A single loud sample at index 0 followed by silence makes the first recorded sample above
    // 0.5 mark the start of the clip itself.
    std::vector<float> click(256, 0.0f);
    click[0] = 0.9f;
    const std::string wav = Path("click.wav");
    ASSERT_TRUE(WriteFile(wav, Encode(click, kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT)));
    const std::string bank = PackBank({wav});
    Start();
    AudioClip* clip = MakeClip(bank, 0, FileSize(bank), 1, kRate, 256.0f / kRate);
    ASSERT_TRUE(clip->LoadAudioData());
    Frame();
    // The 5000 ticks of lead put both starts ahead of the clock while the channels are still being
    // made.
    const uint64_t first = manager->GetDSPClock() + 5000;
    const uint64_t times[2] = {first, first + kRate / 2};
    std::vector<SoundChannel> channels;
    for (uint64_t t : times)
    {
        SoundChannel c = clip->CreateChannel(true, t);
        ASSERT_TRUE(c);
        // A looping clip would click again every 256 frames, and the second search below would
        // find a repeat instead of the second channel.
        c->SetLoop(false);
        c->SetPaused(false);
        c->UpdatePauseState();
        channels.push_back(c);
    }
    // One second and more of mixing reaches past the later click, which lies 5000 ticks plus half
    // a second after the clock read above.
    for (int i = 0; i < kRate / kBlock + 2; ++i)
        Frame();
    Recording r = StopAndRecord();
    const size_t a = FirstAbove(r, 0, 0, 0.5f);
    ASSERT_NE(a, SIZE_MAX);
    // Searching from a + 300 steps over the rest of the 256-frame clip, so the first click cannot
    // be found twice.
    const size_t b = FirstAbove(r, 0, a + 300, 0.5f);
    ASSERT_NE(b, SIZE_MAX);
    // The values are made signed before subtracting; a click that came early would otherwise wrap
    // to a huge unsigned distance.
    EXPECT_LE(std::llabs(int64_t(a) - int64_t(times[0])), kBlock);
    EXPECT_LE(std::llabs(int64_t(b) - int64_t(times[1])), kBlock);
    // Any offset between clock and recording shifts both clicks alike and cancels out here, so no
    // tolerance is needed.
    EXPECT_EQ(b - a, size_t(kRate / 2));
}

// Keeps restarting voices from the game thread for five seconds of wall-clock time while the
// output runs, then asks the output whether the mixer ever fell behind.
TEST_F(AcceptanceTest, ThirtyTwoVoicesInRealTimeStartAndStopWithoutUnderruns)
{
    UseFloatOutput(true);
    const std::string wav = Path("voice.wav");
    ASSERT_TRUE(WriteFile(wav, Encode(Sine(330, kRate, 2, 0.5, 0.05f), kRate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16)));
    // Voice count and buffer size are settings the kit starts with, so they are set before Start.
    manager->m_RealVoiceCount = 32;
    // Four buffers of 8192 frames (the largest setting): the device tolerates a mixer about two
    // thirds of a second late, as a real device with that buffer would; the sanitizer builds on a
    // loaded machine need that slack.
    manager->m_DSPBufferSize = 8192;
    Start();
    AudioClip* clip = MakeClip(wav, 0, 0, 2, kRate, 0.5f);
    ASSERT_TRUE(clip->LoadAudioData());
    // Empty channels test false, so the first 32 rounds start voices without stopping one.
    std::vector<SoundChannel> voices(32);
    const auto start = std::chrono::steady_clock::now();
    int frame = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    {
        // Every frame one voice stops and starts again.
        SoundChannel& v = voices[size_t(frame % 32)];
        if (v)
            v->Stop();
        v = clip->CreateChannel(true, 0);
        // A start that yields no channel is passed over; the test judges the output's statistics,
        // not each single start.
        if (v)
        {
            v->SetPaused(false);
            v->UpdatePauseState();
        }
        Frame();
        ++frame;
        // The sleep holds the loop to at most about 100 restarts a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Both start at values that fail the checks below, so a statistics call that writes nothing
    // cannot pass.
    uint64_t underruns = 99, frames = 0;
    manager->GetFMODSystem()->getOutputStatistics(&underruns, &frames);
    EXPECT_EQ(underruns, 0u);
    // Four of the five seconds must have been put out, which leaves one second of slack for
    // start-up and buffering.
    EXPECT_GE(frames, uint64_t(kRate * 4));
    Recording r = StopAndRecord();
    EXPECT_GE(r.Frames(), size_t(kRate * 4));
}

// Packs one good bank, derives four damaged ones from its bytes and expects each to fail in
// LoadAudioData with the same logged error, naming its own path.
TEST_F(AcceptanceTest, DamagedBanksGiveTheFormatErrorAndNoSound)
{
    const std::string ogg = Path("tone.ogg");
    std::vector<uint8_t> vorbis = Encode(Sine(440, 44100, 1, 0.5, 0.5f), 44100, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    ASSERT_TRUE(WriteFile(ogg, vorbis));
    const std::string bank = PackBank({ogg});
    std::vector<uint8_t> good;
    {
        FILE* f = std::fopen(bank.c_str(), "rb");
        // An int, not a char, so that a byte of 0xFF is not taken for EOF and the copy does not
        // stop early.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            good.push_back(uint8_t(c));
        std::fclose(f);
    }
    // Overwrites four bytes in the machine's own byte order; memcpy allows any alignment, and a
    // write that would pass the end is dropped.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        if (at + 4 <= b.size())
            std::memcpy(b.data() + at, &v, 4);
    };
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    // Twelve bytes end before the fields at 16 and 24 that the later cases change.
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    {
        std::vector<uint8_t> b = good;
        // The bank was packed from one file but now claims 5000 entries.
        put32(b, 8, 5000);
        cases.push_back({"count past the file", b});
    }
    {
        std::vector<uint8_t> b = good;
        // The offset now points 16 bytes beyond the last byte of the file.
        put32(b, 16, uint32_t(b.size()) + 16);
        cases.push_back({"offset past the end", b});
    }
    {
        // Keeps 40 bytes and the first half of the stream. The size at byte 24 is lowered to that
        // half as well, so the entry agrees with the shortened file and the damage is left to the
        // Vorbis data.
        std::vector<uint8_t> b(good.begin(), good.begin() + 40 + long(vorbis.size()) / 2);
        put32(b, 24, uint32_t(vorbis.size() / 2));
        cases.push_back({"truncated vorbis page", b});
    }
    Start();
    int index = 0;
    for (const Case& c : cases)
    {
        // A path of its own for each case keeps one case's message from satisfying another's
        // check.
        const std::string path = Path("bad-" + std::to_string(index++) + ".vxsb");
        ASSERT_TRUE(WriteFile(path, c.bytes));
        LogCapture log;
        AudioClip* clip = MakeClip(path, 0, c.bytes.size(), 1, 44100, 0.5f);
        // EXPECT lets the remaining cases run after a failure, and the name tells which one
        // failed.
        EXPECT_FALSE(clip->LoadAudioData()) << c.name;
        EXPECT_TRUE(log.Contains(std::string("Error: Cannot create FMOD::Sound instance for resource ") + path + ", (" +
                                 FMOD_ErrorString(FMOD_ERR_FORMAT) + ")"))
            << c.name;
    }
}

// --- The effect bridge ---------------------------------------------------------------------------

struct Probe
{
    // The definition's callbacks are plain function pointers without an object, so their results
    // go into statics. These outlive a test; one that counts calls has to zero them first.
    static inline int creates = 0, releases = 0, processes = 0;
    static inline float sideChainSeen = -1;
    static int32_t Create(AudioEffectState*) { return ++creates, 0; }
    static int32_t Release(AudioEffectState*) { return ++releases, 0; }
    // Records the first side-chain sample before overwriting it with 5, so a test can see both
    // what the effect was given and whether the bridge clears the buffer afterwards.
    static int32_t Process(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inch, int32_t)
    {
        ++processes;
        if (state->sidechainbuffer != nullptr)
        {
            sideChainSeen = state->sidechainbuffer[0];
            state->sidechainbuffer[0] = 5.0f;
        }
        // Copies length * inch samples, so out must have room for as many channels as in.
        std::memcpy(out, in, sizeof(float) * length * size_t(inch));
        return 0;
    }
    static int32_t Refuse(AudioEffectState*, int32_t, float) { return 1; }
};

AudioEffectDefinition MakeDefinition(uint64_t flags)
{
    // Value initialization leaves the callbacks not set below null, which the missing-callback
    // check relies on.
    AudioEffectDefinition d{};
    d.structsize = 136;
    d.paramstructsize = 64;
    d.flags = flags;
    std::strcpy(d.name, "Probe");
    d.create = &Probe::Create;
    d.release = &Probe::Release;
    d.process = &Probe::Process;
    d.setfloatparameter = &Probe::Refuse;
    return d;
}

// Calls go from the kit's description into the definition and the answers come back as kit
// results. The first half uses a definition with callbacks, the second one that has none.
TEST_F(AcceptanceTest, TheBridgeTranslatesCallbacksBothWays)
{
    Start();
    static AudioEffectParameterDefinition params[1] = {};
    std::strcpy(params[0].name, "Gain");
    std::strcpy(params[0].unit, "dB");
    params[0].description = "The gain";
    params[0].min = -10;
    params[0].max = 10;
    AudioEffectDefinition d = MakeDefinition(0);
    d.numparameters = 1;
    d.paramdefs = params;
    AudioEffectDefinitionRef ref(&d);
    FMOD_DSP_DESCRIPTION& desc = ref.GetWrapper()->GetDescription();
    EXPECT_STREQ(desc.name, "Probe");
    // Fatal, because the next lines index paramdesc[0].
    ASSERT_EQ(desc.numparameters, 1);
    EXPECT_STREQ(desc.paramdesc[0].label, "dB");
    EXPECT_STREQ(desc.paramdesc[0].description, "The gain");
    // The text is equal but the pointer differs: the wrapper holds its own copy of the
    // description.
    EXPECT_NE(desc.paramdesc[0].description, params[0].description);
    Probe::creates = Probe::releases = 0;
    FMOD::DSP* dsp = ref.CreateDSP(manager->GetFMODSystem(), nullptr, nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(Probe::creates, 1);
    // A definition callback answering 1 makes the kit call answer 80.
    EXPECT_EQ(dsp->setParameter(0, 1.0f), FMOD_ERR_UNSUPPORTED);
    // A missing callback answers 0.
    float value = 3;
    EXPECT_EQ(dsp->getParameter(0, &value, nullptr, 0), FMOD_OK);
    EXPECT_EQ(dsp->release(), FMOD_OK);
    EXPECT_EQ(Probe::releases, 1);

    AudioEffectDefinition none{};
    std::strcpy(none.name, "Empty");
    AudioEffectDefinitionRef emptyRef(&none);
    EXPECT_EQ(emptyRef.GetWrapper()->GetDescription().numparameters, 0);
    EXPECT_EQ(emptyRef.GetWrapper()->GetDescription().paramdesc, nullptr);
    FMOD::DSP* quiet = emptyRef.CreateDSP(manager->GetFMODSystem(), nullptr, nullptr, nullptr);
    ASSERT_NE(quiet, nullptr);
    // The read callback is called directly instead of through the mixer, so the test builds the
    // state itself and passes the unit as its C handle.
    FMOD_DSP_STATE state{reinterpret_cast<FMOD_DSP*>(quiet), nullptr, 0};
    // Eight floats are four frames of two channels, matching the 4, 2, 2 passed to read.
    float in[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8] = {};
    EXPECT_EQ(emptyRef.GetWrapper()->GetDescription().read(&state, in, out, 4, 2, 2), FMOD_OK);
    quiet->release();
}

// Drives the read callback by hand with chosen clock values, since the bridge decides from the
// tick whether a block follows the last one directly.
TEST_F(AcceptanceTest, ASideChainTargetSeesAClearedBufferAfterAGap)
{
    Start();
    AudioEffectDefinition d = MakeDefinition(kAudioEffectSideChainTarget);
    AudioEffectDefinitionRef ref(&d);
    // The unit works on this buffer in place, so it has to live until the release at the end.
    float sideChain[8] = {};
    FMOD::DSP* dsp = ref.CreateDSP(manager->GetFMODSystem(), nullptr, sideChain, nullptr);
    ASSERT_NE(dsp, nullptr);
    FMOD_DSP_STATE state{reinterpret_cast<FMOD_DSP*>(dsp), nullptr, 0};
    FMOD_DSP_READCALLBACK read = ref.GetWrapper()->GetDescription().read;
    float in[8] = {}, out[8] = {};
    // This is the shared clock itself, not a copy. No Frame runs in this test, so the ticks change
    // just where they are written below.
    DSPClockInfo& clock = GetDSPClockInfo();
    const uint64_t base = clock.dspTick;
    // Back-to-back blocks: the buffer is cleared after processing, so each sees zeros.
    clock.dspTick = base + 4;
    read(&state, in, out, 4, 2, 2);
    clock.dspTick = base + 8;
    sideChain[0] = 7.0f;  // written between blocks by the source feeding the side chain
    read(&state, in, out, 4, 2, 2);
    EXPECT_EQ(Probe::sideChainSeen, 7.0f);
    // The probe left 5 here, so a zero proves that the bridge cleared the buffer after the effect
    // ran.
    EXPECT_EQ(sideChain[0], 0.0f);
    // A gap: stale contents are cleared before processing.
    sideChain[0] = 9.0f;
    // The tick moves from base + 8 to base + 100, 92 ticks for a block of 4, so the 9 counts as
    // stale.
    clock.dspTick = base + 100;
    read(&state, in, out, 4, 2, 2);
    EXPECT_EQ(Probe::sideChainSeen, 0.0f);
    dsp->release();
}
}  // namespace
