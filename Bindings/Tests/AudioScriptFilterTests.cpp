// Script filters: a behaviour with "OnAudioFilterRead" gets a kit DSP whose read callback, run on
// a thread standing in for the mixer, hands the block to the script and copies its answer out.
#include <cmath>
#include <thread>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ManagerContext.h"

namespace Filters
{
CV_NAMESPACE("Filters");

// Negates the block; counts its calls and keeps what it was handed.
class Inverter final : public VexraEngine::MonoBehaviour
{
public:
    static inline int calls = 0;
    static inline int lastLength = -1;
    static inline int lastChannels = -1;
    static inline bool throwNext = false;

    void OnAudioFilterRead(cv::Array<float>* data, int32_t channels)
    {
        ++calls;
        lastLength = data->Length();
        lastChannels = channels;
        for (int32_t i = 0; i < data->Length(); ++i)
            (*data)[i] = -(*data)[i];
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
class AudioScriptFilterTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        Filters::Inverter::calls = 0;
        Filters::Inverter::throwNext = false;
        InitializeAudioModule();
        AudioOutputSettings output;   // no file: the writer mixes without writing
        output.realTime = false;
        AudioManager::SetOutputSettings(output);
        m_Audio = Object::Produce<AudioManager>();
        m_Audio->Reset();
        SetGameManager(kAudioManager, m_Audio);
        m_Audio->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_NE(m_Audio->GetFMODSystem(), nullptr);
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        m_Audio->CleanupBeforeDestroy();
        SetGameManager(kAudioManager, nullptr);
        Object::Delete(m_Audio);
        CleanupAudioModule();
    }
    ::MonoBehaviour& AddInverter(GameObject& gameObject)
    {
        ::MonoBehaviour* behaviour = Object::Produce<::MonoBehaviour>();
        behaviour->Reset();
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetScriptClass(Filters::Inverter::StaticClass());
        behaviour->SetEnabled(true);
        return *behaviour;
    }
    // One block through the filter's callback on another thread, as the mixer runs it.
    static std::vector<float> Read(AudioCustomFilter& filter, const std::vector<float>& in, int channels)
    {
        std::vector<float> out(in.size(), 7.0f);
        FMOD_DSP_STATE state{};
        state.instance = reinterpret_cast<FMOD_DSP*>(filter.GetDSP());
        std::thread mixer([&] {
            AudioCustomFilter::ReadCallback(&state, const_cast<float*>(in.data()), out.data(),
                                            unsigned(in.size() / size_t(channels)), channels, channels);
        });
        mixer.join();
        return out;
    }
    static std::vector<float> Ramp(size_t n)
    {
        std::vector<float> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = float(i % 100) / 100.0f;
        return v;
    }

    AudioManager* m_Audio = nullptr;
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

    behaviour.SetEnabled(false);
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
    EXPECT_EQ(Read(*filter, in, 2), std::vector<float>(in.size(), 7.0f));
    EXPECT_EQ(Filters::Inverter::calls, 1);
    EXPECT_TRUE(log.Contains("InvalidOperationException: filter broke"));
}

TEST_F(AudioScriptFilterTest, OnlyScriptsThatReadAudioOnActiveObjectsGetFilters)
{
    GameObject* go = MakeGameObject("Inactive");
    ::MonoBehaviour& behaviour = AddInverter(*go);
    go->Deactivate();
    EXPECT_EQ(GetAudioCustomFilter(behaviour, true), nullptr);
    GameObject* other = MakeGameObject("Plain");
    ::MonoBehaviour* plain = Object::Produce<::MonoBehaviour>();
    plain->Reset();
    other->AddComponentInternal(plain);
    plain->SetScriptClass(Sample::Spinner::StaticClass());
    EXPECT_EQ(GetAudioCustomFilter(*plain, true), nullptr);
}

TEST_F(AudioScriptFilterTest, AFilterSharedByASourceAndAListenerStaysWithTheFirst)
{
    GameObject* go = MakeGameObject("Both");
    AddInverter(*go);
    AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, AudioSource::GetClassTypeStatic()));
    ASSERT_NE(source, nullptr);
    dynamic_array<AudioCustomFilter*> filters(MemLabel::TempAlloc);
    GatherAudioCustomFilters(*go, false, filters);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0]->m_Source, source);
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
    filters.clear();
    GatherAudioCustomFilters(*ear, false, filters);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0]->m_Listener, alone);
}
}  // namespace
