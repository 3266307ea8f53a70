// Script filters: a behaviour with "OnAudioFilterRead" gets a kit DSP whose read callback, run on
// a thread standing in for the mixer, hands the block to the script and copies its answer out.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "Bindings/Tests/AudioBindingsFixture.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace Filters
{
CV_NAMESPACE("Filters");

// Negates the block; counts its calls and keeps what it was handed.
class Inverter final : public VexraEngine::MonoBehaviour
{
public:
    // Static because the script instance is made by the runtime and the tests have no direct hold
    // on it; the counts therefore outlive a test unless SetUp clears them.
    static inline int calls = 0;
    // SetUp does not reset this or lastChannels, so they mean something only after a read made in
    // the same test.
    static inline int lastLength = -1;
    static inline int lastChannels = -1;
    // Stays set across calls until SetUp clears it.
    static inline bool throwNext = false;

    // Works in place: the array passed in is also the answer, so there is no return value. It runs
    // on the thread that Read starts, not on the test's own.
    void OnAudioFilterRead(cv::Array<float>* data, int32_t channels)
    {
        ++calls;
        lastLength = data->Length();
        lastChannels = channels;
        for (int32_t i = 0; i < data->Length(); ++i)
            (*data)[i] = -(*data)[i];
        // Raised after the count and the negation, so a failing call still raises calls and leaves
        // a changed array behind, which must not show up in the output.
        if (throwNext)
            cv::ThrowByName("System", "InvalidOperationException", "filter broke");
    }
    CV_CLASS(Inverter, VexraEngine::MonoBehaviour);
};
}  // namespace Filters

void RegisterAudioFilterTestScripts(cv::Image* image)
{
    cv::RegisterClass<Filters::Inverter>(image);
}

namespace
{
class AudioScriptFilterTest : public AudioBindingsTest
{
protected:
    void SetUp() override
    {
        // Cleared before the base set-up, so that no block counted by an earlier test is left
        // over.
        Filters::Inverter::calls = 0;
        Filters::Inverter::throwNext = false;
        AudioBindingsTest::SetUp();
    }
    ::MonoBehaviour& AddInverter(GameObject& gameObject)
    {
        ::MonoBehaviour* behaviour = Object::Produce<::MonoBehaviour>();
        // The same order as BindingsTest::AddScript, but this enables the behaviour and returns
        // the native object, which the filter functions take.
        behaviour->Reset();
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetScriptClass(Filters::Inverter::StaticClass());
        behaviour->SetEnabled(true);
        return *behaviour;
    }
    // One block through the filter's callback on another thread, as the mixer runs it.
    static std::vector<float> Read(AudioCustomFilter& filter, const std::vector<float>& in, int channels)
    {
        // 7 is a marker: Ramp gives 0 to 0.99 and its negation 0 to -0.99, so a 7 in the result
        // means the callback did not write that sample.
        std::vector<float> out(in.size(), 7.0f);
        FMOD_DSP_STATE state{};
        // The callback receives no filter argument; the DSP in the otherwise zeroed state is what
        // leads it to this one.
        state.instance = reinterpret_cast<FMOD_DSP*>(filter.GetDSP());
        std::thread mixer([&] {
            // The length is in frames, not samples: 2048 floats in stereo are 1024 frames. The
            // size of the input must be a multiple of channels.
            AudioCustomFilter::ReadCallback(&state, const_cast<float*>(in.data()), out.data(),
                                            unsigned(in.size() / size_t(channels)), channels, channels);
        });
        // Joined before returning, so the output and the script's static counters can be read
        // without a lock.
        mixer.join();
        return out;
    }
    static std::vector<float> Ramp(size_t n)
    {
        std::vector<float> v(n);
        // Repeats every 100 samples, so sample 511 is 0.11 and its negation differs from it.
        for (size_t i = 0; i < n; ++i)
            v[i] = float(i % 100) / 100.0f;
        return v;
    }
};

TEST_F(AudioScriptFilterTest, AStereoBlockReachesTheScriptAndItsAnswerIsTheOutput)
{
    GameObject* go = MakeGameObject("Filtered");
    ::MonoBehaviour& behaviour = AddInverter(*go);
    AudioCustomFilter* filter = GetAudioCustomFilter(behaviour, true);
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->GetDSP(), nullptr);
    const std::vector<float> in = Ramp(2048);
    const std::vector<float> out = Read(*filter, in, 2);
    EXPECT_EQ(Filters::Inverter::calls, 1);
    EXPECT_EQ(Filters::Inverter::lastLength, 2048);
    EXPECT_EQ(Filters::Inverter::lastChannels, 2);
    // Negating a float is exact, so the samples are compared without a tolerance.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], -in[i]) << i;
    // The same length again reuses the block; another length still answers in full.
    EXPECT_EQ(Read(*filter, Ramp(512), 1)[511], -Ramp(512)[511]);
    EXPECT_EQ(Filters::Inverter::lastLength, 512);
}

TEST_F(AudioScriptFilterTest, DisabledOrThrowingFiltersLeaveTheBlockUntouched)
{
    GameObject* go = MakeGameObject("Filtered");
    ::MonoBehaviour& behaviour = AddInverter(*go);
    AudioCustomFilter* filter = GetAudioCustomFilter(behaviour, true);
    ASSERT_NE(filter, nullptr);
    const std::vector<float> in = Ramp(256);

    // Disabling must act twice: the DSP is bypassed, and a callback run anyway, as Read does,
    // neither calls the script nor writes the output.
    behaviour.SetEnabled(false);
    // Starts at the opposite of the expected value, so the check passes only if getBypass writes
    // it.
    bool bypass = false;
    filter->GetDSP()->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    EXPECT_EQ(Read(*filter, in, 2), std::vector<float>(in.size(), 7.0f));
    EXPECT_EQ(Filters::Inverter::calls, 0);

    behaviour.SetEnabled(true);
    filter->GetDSP()->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    Filters::Inverter::throwNext = true;
    LogCapture log;
    // The script had already negated its array when it raised, so the markers left here show that
    // a failed call's data is not copied out.
    EXPECT_EQ(Read(*filter, in, 2), std::vector<float>(in.size(), 7.0f));
    EXPECT_EQ(Filters::Inverter::calls, 1);
    // The exception ends as a log entry; one that escaped the mixer thread's function would
    // terminate the process.
    EXPECT_TRUE(log.Contains("InvalidOperationException: filter broke"));
}

TEST_F(AudioScriptFilterTest, OnlyScriptsThatReadAudioOnActiveObjectsGetFilters)
{
    GameObject* go = MakeGameObject("Inactive");
    ::MonoBehaviour& behaviour = AddInverter(*go);
    // The script does read audio, so the inactive object is the only thing that can refuse the
    // filter here.
    go->Deactivate();
    EXPECT_EQ(GetAudioCustomFilter(behaviour, true), nullptr);
    GameObject* other = MakeGameObject("Plain");
    ::MonoBehaviour* plain = Object::Produce<::MonoBehaviour>();
    plain->Reset();
    other->AddComponentInternal(plain);
    // The object is active this time, so it is the script's class that is tested.
    plain->SetScriptClass(Sample::Spinner::StaticClass());
    EXPECT_EQ(GetAudioCustomFilter(*plain, true), nullptr);
}

TEST_F(AudioScriptFilterTest, AFilterSharedByASourceAndAListenerStaysWithTheFirst)
{
    GameObject* go = MakeGameObject("Both");
    AddInverter(*go);
    // Added before the listener: the order decides who owns the filter. Adding the component is
    // enough to claim it, as the check of m_Source shows without a call to ApplyFilters.
    AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, AudioSource::GetClassTypeStatic()));
    ASSERT_NE(source, nullptr);
    dynamic_array<AudioCustomFilter*> filters(MemLabel::TempAlloc);
    GatherAudioCustomFilters(*go, false, filters);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0]->m_Source, source);
    // Opened before the listener is added, so the warning is caught whether adding it or
    // ApplyFilters logs it.
    LogCapture log;
    AudioListener* listener = static_cast<AudioListener*>(AddComponent(*go, AudioListener::GetClassTypeStatic()));
    ASSERT_NE(listener, nullptr);
    listener->ApplyFilters();
    EXPECT_TRUE(log.Contains(kSharedScriptFilterWarning));
    EXPECT_EQ(filters[0]->m_Listener, nullptr);

    // A listener alone takes the filter into the listener's group.
    GameObject* ear = MakeGameObject("Ear");
    AddInverter(*ear);
    AudioListener* alone = static_cast<AudioListener*>(AddComponent(*ear, AudioListener::GetClassTypeStatic()));
    ASSERT_NE(alone, nullptr);
    // Emptied so that the size check counts the filter of this object alone.
    filters.clear();
    GatherAudioCustomFilters(*ear, false, filters);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0]->m_Listener, alone);
}
// An inverting filter on the listener against the same sine, in phase, once through the
// listener's effects and once past them: silence. With both past them: twice the sine.
TEST_F(AudioScriptFilterTest, AnInvertingListenerFilterCancelsTheSameSoundPlayedPastIt)
{
    struct Case
    {
        bool bothPast;
        // Compared only when both sources go past the effects; the cancelling case is judged by
        // its peak instead.
        double rmsDb;   // over the second half second, against the sine of amplitude 0.5
    };
    // Two sines of 0.5 in phase add up to amplitude 1.0, whose RMS is 0.707, about -3.01 dB.
    const Case cases[] = {{false, -200.0}, {true, 20.0 * std::log10(2.0 * 0.5 / std::sqrt(2.0))}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bothPast);
        if (c.bothPast)
        {
            // The first case closed the audio manager to read its recording, so the second needs a
            // fresh fixture to play and record with.
            TearDown();
            SetUp();
        }
        Filters::Inverter::calls = 0;
        GameObject* ear = MakeGameObject("Ear");
        AddInverter(*ear);
        ASSERT_NE(AddComponent(*ear, AudioListener::GetClassTypeStatic()), nullptr);
        AudioClip* clip = SineClip();
        AudioSource& heard = AddSource("Heard", clip, c.bothPast);
        AudioSource& past = AddSource("Past", clip, true);
        Frame();
        // Both sources get one start time 0.05 s ahead, 2400 samples or a little over two blocks.
        // Started separately they could be offset, and sines out of step would not cancel.
        const double at = double(m_Audio->GetDSPClock()) / 48000.0 + 0.05;
        heard.Play(at);
        past.Play(at);
        // 48000 / 1024 is 46 in whole numbers, so 48 blocks run, 49 with the one above: 50176
        // samples, enough for the 48000 required below.
        for (int i = 0; i < 48000 / 1024 + 2; ++i)
            Frame();
        // The manager is closed before the file is read, so the recording is complete.
        m_Audio->CleanupBeforeDestroy();
        const audiotest::Recording r = audiotest::ReadWav(m_Folder + "/out.wav");
        ASSERT_GE(r.Frames(), size_t(48000));
        // Shows that the script really ran, so silence is not taken for cancellation when the
        // filter was never reached. It holds in both cases: the filter runs even when neither
        // source passes through it.
        EXPECT_GT(Filters::Inverter::calls, 0);
        // The half second from 24000 lies well after the scheduled start, and the one-second clip
        // has not ended by 48000, so only steady tone is measured.
        const size_t from = 24000, to = 48000;
        if (c.bothPast)
        {
            EXPECT_NEAR(audiotest::RmsDb(r, 0, from, to), c.rmsDb, 0.5);
            continue;
        }
        // The peak over all channels, not an average, so even one sample that fails to cancel is
        // noticed.
        float peak = 0.0f;
        for (size_t f = from; f < to; ++f)
            for (int ch = 0; ch < r.channels; ++ch)
                peak = std::max(peak, std::fabs(r.samples[f * size_t(r.channels) + size_t(ch)]));
        // -80 dB is an amplitude of 0.0001. The floor keeps log10 away from zero: a fully silent
        // window gives -240 dB.
        EXPECT_LT(20.0 * std::log10(std::max(peak, 1e-12f)), -80.0);
    }
}
}  // namespace
