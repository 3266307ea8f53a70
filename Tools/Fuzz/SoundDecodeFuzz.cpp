// Fuzz target of the audio kit's decoders and its sound bank container: the first byte picks how
// the rest is opened from memory (bit 0: decoded whole as a sample or streamed; bits 1-3 the
// suggested type: none, the bank, WAV, Ogg Vorbis, FLAC, MPEG, a tracker module, AIFF; bit 4
// looping). What opens is played (every sub-sound of a bank, up to four) through a few mixer blocks
// of the non-real-time output with no sound, its position moved, then stopped and released.
//
// The seeds are short tones encoded by libsndfile (PCM and IMA ADPCM WAV, AIFF, FLAC, Ogg Vorbis
// and Opus, MPEG layer III), the audio tests' tracker module and banks of them written by the
// kit's own writer (fmodkit::WriteBank).
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Kits/FMOD/FMOD.h"
#include "Kits/FMOD/SoundBank.h"
#include "Kits/FMOD/Tests/AudioFixtures.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
FMOD::System* s_System = nullptr;

constexpr FMOD_SOUND_TYPE kSuggested[] = {FMOD_SOUND_TYPE_UNKNOWN,   FMOD_SOUND_TYPE_BANK, FMOD_SOUND_TYPE_WAV,
                                          FMOD_SOUND_TYPE_OGGVORBIS, FMOD_SOUND_TYPE_FLAC, FMOD_SOUND_TYPE_MPEG,
                                          FMOD_SOUND_TYPE_TRACKER,   FMOD_SOUND_TYPE_AIFF};
constexpr int kBlocks = 4;

void Start()
{
    if (s_System != nullptr)
        return;
    FMOD::System_Create(&s_System);
    s_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT);
    s_System->setDSPBufferSize(256, 2);
    s_System->init(8, FMOD_INIT_NORMAL, nullptr);
}

void Play(FMOD::Sound* sound)
{
    FMOD::Channel* channel = nullptr;
    if (s_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) != FMOD_OK)
        return;
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    for (int block = 0; block < kBlocks; ++block)
    {
        if (block == kBlocks / 2)
            channel->setPosition(length / 2, FMOD_TIMEUNIT_PCM);
        s_System->update();
    }
    channel->stop();
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    if (size < 2)
        return;
    const uint8_t selector = data[0];
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(size - 1);
    info.suggestedsoundtype = kSuggested[(selector >> 1) & 7];
    const FMOD_MODE mode = FMOD_SOFTWARE | FMOD_OPENMEMORY | ((selector & 1) != 0 ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE) |
                           ((selector & 16) != 0 ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    FMOD::Sound* sound = nullptr;
    if (s_System->createSound(reinterpret_cast<const char*>(data + 1), mode, &info, &sound) != FMOD_OK || sound == nullptr)
        return;
    int subsounds = 0;
    sound->getNumSubSounds(&subsounds);
    if (subsounds == 0)
        Play(sound);
    for (int i = 0; i < subsounds && i < 4; ++i)
    {
        FMOD::Sound* sub = nullptr;
        if (sound->getSubSound(i, &sub) == FMOD_OK && sub != nullptr)
            Play(sub);
    }
    sound->release();
    s_System->update();
}

std::string Seed(uint8_t selector, const std::vector<uint8_t>& bytes)
{
    return std::string(1, static_cast<char>(selector)) + std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Seeds()
{
    using audiotest::Encode;
    using audiotest::Sine;
    const std::vector<float> mono = Sine(440, 8000, 1, 0.03, 0.5f);
    const std::vector<float> stereo = Sine(660, 8000, 2, 0.02, 0.4f);
    const std::vector<uint8_t> wav = Encode(mono, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::vector<uint8_t> tracker = audiotest::TrackerModule();
    const struct
    {
        uint8_t selector;
        std::vector<uint8_t> bytes;
    } files[] = {
        {0, wav},
        {2 << 1, Encode(stereo, 8000, 2, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM)},
        {7 << 1, Encode(mono, 8000, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8)},
        {(4 << 1) | 1, Encode(stereo, 8000, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16)},
        {(3 << 1) | 16, Encode(Sine(440, 8000, 1, 0.1, 0.5f), 8000, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS)},
        {1, Encode(Sine(440, 8000, 1, 0.1, 0.5f), 8000, 1, SF_FORMAT_OGG | SF_FORMAT_OPUS)},
        {5 << 1, Encode(Sine(440, 8000, 1, 0.1, 0.5f), 8000, 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)},
        {(6 << 1) | 1, tracker},
        {1 << 1, fmodkit::WriteBank({wav, tracker}, {fmodkit::kBankEntryEncoded, fmodkit::kBankEntryTracker})},
    };
    std::vector<std::string> seeds;
    for (const auto& file : files)
        if (!file.bytes.empty())
            seeds.push_back(Seed(file.selector, file.bytes));
    return seeds;
}

void Stop()
{
    if (s_System != nullptr)
        s_System->release();
    s_System = nullptr;
}

const FuzzTarget kTarget{"sound decode", &Run, &Seeds, 300, &MutateAfterSelector, &Stop};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
