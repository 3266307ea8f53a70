// Scripts drive audio sources through the managed AudioSource and AudioClip: the clip swapped and
// played as the UI kit's popup sounds do (read back from what the kit's mixer wrote), the pitch
// values that are not numbers, the deprecated delay of Play, one-shots with and without a clip,
// the plain settings, the clip's sample callbacks, the clips scripts make (AudioClip.Create: filled
// through their reader callback, sampled or streamed) and the configuration event.
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Bindings/Tests/AudioBindingsFixture.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/ObjectDestruction.h"

namespace
{
using ManagedSource = VexraEngine::AudioSource;
using ManagedClip = VexraEngine::AudioClip;

class AudioSourceBindingsTest : public AudioBindingsTest
{
protected:
    // A 2D source with clip, heard by a listener on the same object; its wrapper.
    ManagedSource* Speaker(AudioClip* clip, AudioSource** native = nullptr)
    {
        AudioSource& source = AddSource("Speaker", clip, false);
        source.SetLoop(false);
        EXPECT_NE(AddComponent(*source.GetGameObjectPtr(), AudioListener::GetClassTypeStatic()), nullptr);
        if (native != nullptr)
            *native = &source;
        return static_cast<ManagedSource*>(Wrap(&source));
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // What the mixer wrote so far (the manager is closed first).
    audiotest::Recording Recorded()
    {
        m_Audio->CleanupBeforeDestroy();
        return audiotest::ReadWav(m_Folder + "/out.wav");
    }
    static constexpr int kBlocksPerHalfSecond = 24000 / 1024;
};

// The UI kit's popup sounds: a script sets a clip and plays it, reads that it plays, stops it. The
// mixer's output holds the new clip's tone at the script's volume while it played and silence
// after the stop.
TEST_F(AudioSourceBindingsTest, AScriptSwapsTheClipPlaysItAndStopsIt)
{
    AudioSource* native = nullptr;
    ManagedSource* source = Speaker(SineClip(440), &native);
    // A null clip takes the clip away; a destroyed one as well.
    source->set_clip(nullptr);
    EXPECT_EQ(source->get_clip(), nullptr);
    AudioClip* gone = SineClip(220);
    auto* goneWrapper = static_cast<ManagedClip*>(Wrap(gone));
    m_Clips.pop_back();
    Object::Delete(gone);
    native->SetClip(m_Clips.front());
    source->set_clip(goneWrapper);
    EXPECT_EQ(native->GetClip(), nullptr);

    auto* high = static_cast<ManagedClip*>(Wrap(SineClip(880)));
    source->set_clip(high);
    EXPECT_EQ(source->get_clip(), high);
    EXPECT_EQ(native->GetClip(), m_Clips.back());
    EXPECT_FLOAT_EQ(high->get_length(), 1.0f);
    source->set_volume(0.5f);
    EXPECT_FLOAT_EQ(source->get_volume(), 0.5f);
    EXPECT_FALSE(source->get_isPlaying());

    source->Play();
    Frame();
    EXPECT_TRUE(source->get_isPlaying());
    Frames(kBlocksPerHalfSecond);
    source->Stop();
    EXPECT_FALSE(source->get_isPlaying());
    Frames(kBlocksPerHalfSecond);

    const audiotest::Recording r = Recorded();
    ASSERT_GE(r.Frames(), size_t(40000));
    const size_t start = audiotest::FirstAbove(r, 0, 0, 0.01f);
    ASSERT_LT(start, size_t(4096));
    EXPECT_NEAR(audiotest::ZeroCrossingHz(r, 0, start + 1024, start + 16384), 880.0, 5.0);
    EXPECT_NEAR(audiotest::RmsDb(r, 0, start + 1024, start + 16384), 20.0 * std::log10(0.25 / std::sqrt(2.0)), 0.5);
    EXPECT_LT(audiotest::RmsDb(r, 0, r.Frames() - 8192, r.Frames()), -80.0);
}

// Infinities and NaNs (any sign, any payload) are refused by the binding with its own warning,
// carrying the source's id (0 for a destroyed source, which does not raise); the pitch stays.
TEST_F(AudioSourceBindingsTest, PitchesThatAreNotFiniteAreRefusedWithTheScriptWarning)
{
    AudioSource* native = nullptr;
    ManagedSource* source = Speaker(SineClip(), &native);
    source->set_pitch(1.5f);
    AudioSource* otherNative = nullptr;
    ManagedSource* destroyed = Speaker(nullptr, &otherNative);
    DestroyObject(otherNative->GetGameObjectPtr());
    const char* kInfinite = "Attempt to set pitch to infinite value from script ignored!";
    const char* kNaN = "Attempt to set pitch to NaN value from script ignored!";
    const float inf = std::numeric_limits<float>::infinity();
    const float payloadNaN = std::bit_cast<float>(0xff800001u);
    struct Case
    {
        float pitch;
        const char* text;
    };
    const Case cases[] = {{inf, kInfinite}, {-inf, kInfinite}, {std::nanf(""), kNaN}, {payloadNaN, kNaN}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pitch);
        for (ManagedSource* target : {source, destroyed})
        {
            LogCapture log;
            target->set_pitch(c.pitch);
            const std::vector<CapturedMessage> messages = log.Messages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].message, c.text);
            EXPECT_EQ(messages[0].mode, uint32_t(kLogModeWarning));
            EXPECT_EQ(messages[0].instanceID, target == source ? native->GetInstanceID() : 0);
        }
        EXPECT_FLOAT_EQ(source->get_pitch(), 1.5f);
    }
    LogCapture log;
    source->set_pitch(0.75f);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FLOAT_EQ(native->GetPitch(), 0.75f);
    EXPECT_MANAGED_THROW(destroyed->set_pitch(0.75f), System::NullReferenceException, "");
}

// Play (44100) is heard a second later: the mixer's output is silent for the first 48,000 samples
// (a block of 1,024 either way), then holds the clip's tone.
TEST_F(AudioSourceBindingsTest, PlayWithADelayOf44100SamplesIsHeardASecondLater)
{
    ManagedSource* source = Speaker(SineClip());
    {
        LogCapture log;
        source->Play(uint64_t{44100});
        EXPECT_EQ(log.Count(), 1u);
    }
    Frames(3 * kBlocksPerHalfSecond);
    const audiotest::Recording r = Recorded();
    const size_t start = audiotest::FirstAbove(r, 0, 0, 0.01f);
    EXPECT_NEAR(static_cast<double>(start), 48000.0, 1024.0);
    EXPECT_NEAR(audiotest::RmsDb(r, 0, start + 1024, start + 16384), 20.0 * std::log10(0.5 / std::sqrt(2.0)), 0.5);
}

// A delay is a count of samples at 44,100 Hz: logged as deprecated, the source asked to start at
// minus the delay in seconds; no delay logs nothing and passes 0.
TEST_F(AudioSourceBindingsTest, PlayWithTheDeprecatedDelayLogsAndPassesMinusTheDelayInSeconds)
{
    AudioSource* native = nullptr;
    ManagedSource* source = Speaker(SineClip(), &native);
    struct Case
    {
        uint64_t delay;
        double time;
    };
    for (const Case& c : {Case{44100, -1.0}, Case{22050, -0.5}, Case{0, 0.0}})
    {
        SCOPED_TRACE(c.delay);
        source->Stop();
        LogCapture log;
        native->m_ScheduledTime = 99.0;
        source->Play(c.delay);
        EXPECT_EQ(native->m_ScheduledTime, c.time);
        EXPECT_FALSE(std::signbit(native->m_ScheduledTime) && c.delay == 0);
        const std::vector<CapturedMessage> messages = log.Messages();
        if (c.delay == 0)
        {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
        EXPECT_EQ(messages[0].mode, uint32_t(kLogModeWarning));
        EXPECT_EQ(messages[0].instanceID, native->GetInstanceID());
    }
}

// A one-shot without a live clip does nothing at all, whatever the source; with a clip it needs a
// live source and is heard over a source that plays nothing of its own.
TEST_F(AudioSourceBindingsTest, OneShotsWithoutAClipAreSkippedSilently)
{
    AudioSource* native = nullptr;
    ManagedSource* source = Speaker(nullptr, &native);
    AudioClip* clip = SineClip(660);
    auto* shot = static_cast<ManagedClip*>(Wrap(clip));
    AudioSource* otherNative = nullptr;
    ManagedSource* destroyedSource = Speaker(nullptr, &otherNative);
    DestroyObject(otherNative->GetGameObjectPtr());
    AudioClip* gone = SineClip(220);
    auto* destroyedClip = static_cast<ManagedClip*>(Wrap(gone));
    m_Clips.pop_back();
    Object::Delete(gone);
    {
        LogCapture log;
        for (ManagedSource* target : {source, destroyedSource})
            for (ManagedClip* none : {destroyedClip, static_cast<ManagedClip*>(nullptr)})
                target->PlayOneShot(none, 1.0f);
        EXPECT_EQ(log.Count(), 0u);
    }
    EXPECT_MANAGED_THROW(destroyedSource->PlayOneShot(shot, 1.0f), System::NullReferenceException, "");

    source->PlayOneShot(shot, 0.5f);
    Frames(kBlocksPerHalfSecond);
    const audiotest::Recording r = Recorded();
    const size_t start = audiotest::FirstAbove(r, 0, 0, 0.01f);
    ASSERT_LT(start, size_t(4096));
    EXPECT_NEAR(audiotest::ZeroCrossingHz(r, 0, start + 1024, start + 16384), 660.0, 5.0);
    EXPECT_NEAR(audiotest::RmsDb(r, 0, start + 1024, start + 16384), 20.0 * std::log10(0.25 / std::sqrt(2.0)), 0.5);
}

TEST_F(AudioSourceBindingsTest, PlainSettingsReachTheSource)
{
    AudioSource* native = nullptr;
    ManagedSource* source = Speaker(SineClip(), &native);
    source->set_priority(7);
    source->set_playOnAwake(false);
    source->set_loop(true);
    source->set_time(0.5f);
    EXPECT_EQ(native->GetPriority(), 7);
    EXPECT_FALSE(native->GetPlayOnAwake());
    EXPECT_TRUE(source->get_loop());
    EXPECT_EQ(native->GetStartSamplePosition(), 24000u);
    source->set_playOnAwake(true);
    EXPECT_TRUE(native->GetPlayOnAwake());
}
}  // namespace

namespace
{
std::vector<std::string> gAudioCalls;
}  // namespace

// The engine reaches a clip's sample callbacks by name, on the main thread or on a thread attached
// to the collector: a clip without callbacks ignores both calls; with them the buffer is the
// script's to fill and the position reaches it; an exception from a callback reaches the caller.
TEST_F(AudioSourceBindingsTest, TheEngineFillsAClipThroughItsSampleCallbacksByName)
{
    auto* clip = static_cast<ManagedClip*>(Wrap(SineClip()));
    cv::Array<float>* buffer = cv::Array<float>::New(4);
    int32_t position = 5;
    auto call = [&](System::Exception** error) {
        void* readArgs[] = {buffer};  // a reference goes as itself, a value by its address
        cv::InvokeByName(clip, "InvokePCMReaderCallback_Internal", readArgs, 1, error);
        if (*error == nullptr)
        {
            void* positionArgs[] = {&position};
            cv::InvokeByName(clip, "InvokePCMSetPositionCallback_Internal", positionArgs, 1, error);
        }
    };
    System::Exception* error = nullptr;
    call(&error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ((*buffer)[0], 0.0f) << "no callback: the buffer is untouched";

    static int32_t lastPosition = -1;
    clip->m_ReadSamplesCallback = ManagedClip::ReadSamplesCallback::FromLambda([](cv::Array<float>* data) {
        for (int32_t i = 0; i < data->Length(); ++i)
            (*data)[i] = 0.25f * static_cast<float>(i);
    });
    clip->m_SetPositionCallback = ManagedClip::SetPositionCallback::FromLambda([](int32_t at) { lastPosition = at; });
    call(&error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ((*buffer)[3], 0.75f);
    EXPECT_EQ(lastPosition, 5);

    cv::EnableThreadAttach();
    position = 9;
    std::thread mixer([&] {
        cv::Thread* thread = cv::AttachThread();
        System::Exception* threadError = nullptr;
        call(&threadError);
        EXPECT_EQ(threadError, nullptr);
        cv::DetachThread(thread);
    });
    mixer.join();
    EXPECT_EQ(lastPosition, 9);

    clip->m_SetPositionCallback = ManagedClip::SetPositionCallback::FromLambda(
        [](int32_t) { cv::ThrowByName("System", "InvalidOperationException", "reader broke"); });
    call(&error);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetClass(), System::InvalidOperationException::StaticClass());
}

// The configuration event's handlers run in the order they were combined, with the same flag;
// without a handler the call does nothing.
TEST_F(AudioSourceBindingsTest, ConfigurationHandlersRunInCombineOrder)
{
    using VexraEngine::AudioSettings;
    gAudioCalls.clear();
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    EXPECT_TRUE(gAudioCalls.empty());
    auto* first = AudioSettings::ConfigurationChangedHandler::FromLambda(
        [](bool changed) { gAudioCalls.push_back(changed ? "first changed" : "first same"); });
    auto* second = AudioSettings::ConfigurationChangedHandler::FromLambda(
        [](bool changed) { gAudioCalls.push_back(changed ? "second changed" : "second same"); });
    AudioSettings::add_OnAudioConfigurationChanged(first);
    AudioSettings::add_OnAudioConfigurationChanged(second);
    System::Exception* error = nullptr;
    bool changed = true;
    void* args[] = {&changed};
    cv::Invoke(cv::FindMethod(AudioSettings::StaticClass(), "InvokeOnAudioConfigurationChanged", 1), nullptr, args, &error);
    EXPECT_EQ(error, nullptr);
    AudioSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ(gAudioCalls, (std::vector<std::string>{"first changed", "second changed", "first same", "second same"}));
    AudioSettings::remove_OnAudioConfigurationChanged(first);
    AudioSettings::remove_OnAudioConfigurationChanged(second);
    gAudioCalls.clear();
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    EXPECT_TRUE(gAudioCalls.empty());
}

// A one-shot without a volume is heard at full volume scale (1.0).
TEST_F(AudioSourceBindingsTest, AOneShotWithoutAVolumePlaysAtFullScale)
{
    ManagedSource* source = Speaker(nullptr);
    source->PlayOneShot(static_cast<ManagedClip*>(Wrap(SineClip(660))));
    Frames(kBlocksPerHalfSecond);
    const audiotest::Recording r = Recorded();
    const size_t start = audiotest::FirstAbove(r, 0, 0, 0.01f);
    ASSERT_LT(start, size_t(4096));
    EXPECT_NEAR(audiotest::RmsDb(r, 0, start + 1024, start + 16384), 20.0 * std::log10(0.5 / std::sqrt(2.0)), 0.5);
}

namespace
{
// The reader of the script clips below: a 440 Hz tone at 0.5 from the clip's position (48 kHz), with
// the frames it gave, whether each call ran where managed code may run, and the positions it was
// told. The stream thread calls it while the main thread runs frames.
struct ToneReader
{
    std::mutex lock;
    int64_t position = 0;
    int64_t frames = 0;
    int32_t calls = 0, offMainThread = 0, unattached = 0;
    std::vector<int32_t> positions;
};
ToneReader gTone;

void ReadTone(cv::Array<float>* data)
{
    std::lock_guard<std::mutex> guard(gTone.lock);
    for (int32_t i = 0; i < data->Length(); ++i, ++gTone.position)
        (*data)[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(gTone.position) / 48000.0));
    gTone.frames += data->Length();
    ++gTone.calls;
    gTone.offMainThread += CurrentThreadIsMainThread() ? 0 : 1;
    gTone.unattached += CurrentThreadIsMainThread() || Scripting::IsThreadAttached() ? 0 : 1;
}

void SeekTone(int32_t position)
{
    std::lock_guard<std::mutex> guard(gTone.lock);
    gTone.position = position;
    gTone.positions.push_back(position);
}

void ResetTone()
{
    std::lock_guard<std::mutex> guard(gTone.lock);
    gTone.position = gTone.frames = 0;
    gTone.calls = gTone.offMainThread = gTone.unattached = 0;
    gTone.positions.clear();
}
}  // namespace

// AudioClip.Create with a reader callback: a clip that does not stream reads all its samples on
// the main thread before Create returns and plays them; one that streams reads them on the kit's
// stream thread, attached to the collector for each call, as it plays, seeking back to 0 at each
// loop. Both are heard at the reader's tone.
TEST_F(AudioSourceBindingsTest, AScriptClipIsFilledThroughItsReaderCallback)
{
    auto* reader = ManagedClip::ReadSamplesCallback::FromLambda(&ReadTone);
    auto* seeker = ManagedClip::SetPositionCallback::FromLambda(&SeekTone);
    ResetTone();
    ManagedClip* sample = ManagedClip::Create(cv::Str("Tone"), 48000, 1, 48000, false, reader, seeker);
    auto* native = static_cast<AudioClip*>(Native(sample));
    ASSERT_NE(native, nullptr);
    m_Clips.push_back(native);
    EXPECT_EQ(native->GetName(), std::string("Tone"));
    EXPECT_FLOAT_EQ(sample->get_length(), 1.0f);
    EXPECT_EQ(native->GetChannels(), 1);
    {
        std::lock_guard<std::mutex> guard(gTone.lock);
        EXPECT_EQ(gTone.frames, 48000) << "every frame read before Create returned";
        EXPECT_GT(gTone.calls, 0);
        EXPECT_EQ(gTone.offMainThread, 0);
    }
    ManagedSource* source = Speaker(nullptr);
    source->set_clip(sample);
    source->Play();
    Frames(2 * kBlocksPerHalfSecond);
    audiotest::Recording r = Recorded();
    size_t start = audiotest::FirstAbove(r, 0, 0, 0.01f);
    ASSERT_LT(start, size_t(4096));
    EXPECT_NEAR(audiotest::ZeroCrossingHz(r, 0, start, start + 24000), 440.0, 1.5);
    EXPECT_NEAR(audiotest::RmsDb(r, 0, start + 1024, start + 16384), 20.0 * std::log10(0.5 / std::sqrt(2.0)), 0.5);
}

TEST_F(AudioSourceBindingsTest, AStreamedScriptClipReadsOnTheStreamThreadAttached)
{
    ResetTone();
    // 0.3 s: 132 whole periods, so the loop keeps the tone's phase.
    ManagedClip* stream = ManagedClip::Create(cv::Str("Stream"), 14400, 1, 48000, true,
                                              ManagedClip::ReadSamplesCallback::FromLambda(&ReadTone),
                                              ManagedClip::SetPositionCallback::FromLambda(&SeekTone));
    m_Clips.push_back(static_cast<AudioClip*>(Native(stream)));
    {
        std::lock_guard<std::mutex> guard(gTone.lock);
        EXPECT_LT(gTone.frames, 14400) << "a stream reads as it plays";
    }
    ManagedSource* source = Speaker(nullptr);
    source->set_clip(stream);
    source->set_loop(true);
    source->Play();
    Frames(2 * kBlocksPerHalfSecond);
    audiotest::Recording r = Recorded();
    {
        std::lock_guard<std::mutex> guard(gTone.lock);
        EXPECT_GT(gTone.frames, 14400) << "looped";
        EXPECT_GT(gTone.offMainThread, 0);
        EXPECT_EQ(gTone.unattached, 0);
        ASSERT_FALSE(gTone.positions.empty());
        for (int32_t position : gTone.positions)
            EXPECT_EQ(position, 0);
    }
    const size_t start = audiotest::FirstAbove(r, 0, 0, 0.01f);
    ASSERT_LT(start, size_t(8192));
    EXPECT_NEAR(audiotest::ZeroCrossingHz(r, 0, start, start + 24000), 440.0, 2.0);
    EXPECT_GT(audiotest::RmsDb(r, 0, start + 20000, start + 30000), -12.0) << "sound past the first 0.3 s";
}

// A streamed script clip destroyed while it plays is read no more: its sound goes with it, the
// stream thread's read in progress finished first.
TEST_F(AudioSourceBindingsTest, AStreamedScriptClipDestroyedWhileItPlaysIsReadNoMore)
{
    ResetTone();
    ManagedClip* stream = ManagedClip::Create(cv::Str("Stream"), 14400, 1, 48000, true,
                                              ManagedClip::ReadSamplesCallback::FromLambda(&ReadTone));
    ManagedSource* source = Speaker(nullptr);
    source->set_clip(stream);
    source->set_loop(true);
    source->Play();
    Frames(kBlocksPerHalfSecond);
    DestroyObject(Native(stream));
    int32_t calls = 0;
    {
        std::lock_guard<std::mutex> guard(gTone.lock);
        EXPECT_GT(gTone.calls, 0);
        calls = gTone.calls;
    }
    Frames(kBlocksPerHalfSecond);
    std::lock_guard<std::mutex> guard(gTone.lock);
    EXPECT_EQ(gTone.calls, calls);
}

// A reader that raises is logged against the clip, once a call, and its blocks stay silent; the
// clip is made. Sizes below 1 and a null name raise before any native clip is made.
TEST_F(AudioSourceBindingsTest, ScriptClipErrorsAreLoggedOrRaisedBeforeTheNativeCall)
{
    LogCapture log;
    ManagedClip* broken = ManagedClip::Create(
        cv::Str("Broken"), 100, 2, 8000, false, ManagedClip::ReadSamplesCallback::FromLambda([](cv::Array<float>*) {
            cv::ThrowByName("System", "InvalidOperationException", "reader broke");
        }));
    auto* native = static_cast<AudioClip*>(Native(broken));
    ASSERT_NE(native, nullptr);
    m_Clips.push_back(native);
    const std::vector<CapturedMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].message.find("reader broke"), std::string::npos) << messages[0].message;
    EXPECT_EQ(messages[0].instanceID, native->GetInstanceID());
    // No reader at all: a silent clip.
    m_Clips.push_back(static_cast<AudioClip*>(Native(ManagedClip::Create(cv::Str("Silent"), 100, 1, 8000, false))));
    EXPECT_EQ(log.Count(), 1u);

    const size_t objects = Object::GetLoadedObjectCount();
    EXPECT_MANAGED_THROW(ManagedClip::Create(cv::Str(), 100, 1, 8000, false), System::NullReferenceException,
                         "Object reference not set to an instance of an object");
    EXPECT_MANAGED_THROW(ManagedClip::Create(cv::Str("A"), 0, 1, 8000, false), System::ArgumentException,
                         "Length of created clip must be larger than 0");
    EXPECT_MANAGED_THROW(ManagedClip::Create(cv::Str("A"), 100, 0, 8000, false), System::ArgumentException,
                         "Number of channels in created clip must be greater than 0");
    EXPECT_MANAGED_THROW(ManagedClip::Create(cv::Str("A"), 100, 1, -1, false), System::ArgumentException,
                         "Frequency in created clip must be greater than 0");
    EXPECT_EQ(Object::GetLoadedObjectCount(), objects);
}
