#pragma once
// The audio bindings' tests' fixture: the audio module with a manager that mixes on the kit's own
// thread, block by block, into a WAV file of the test's folder (48 kHz, blocks of 1024), sine clips
// written into that folder, sources on new game objects, and one frame of the manager and the sound
// manager.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/FMOD/Tests/AudioFixtures.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/ManagerContext.h"

class AudioBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_OwnsFileSystem = GetFileSystem() == nullptr;
        if (m_OwnsFileSystem)
            CreateFileSystem();
        InitializeAudioModule();
        std::string folder = (std::filesystem::temp_directory_path() / "vexra-audio-bindings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_Folder = folder;
        AudioOutputSettings output;   // mixed on the kit's own thread, block by block, into a file
        output.wavPath = (m_Folder + "/out.wav").c_str();
        output.floatSamples = true;
        output.realTime = false;
        AudioManager::SetOutputSettings(output);
        m_Audio = Object::Produce<AudioManager>();
        m_Audio->Reset();
        m_Audio->m_SampleRate = 48000;
        m_Audio->m_DSPBufferSize = 1024;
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
        for (AudioClip* clip : m_Clips)
            Object::Delete(clip);
        m_Clips.clear();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
        if (m_OwnsFileSystem)
            DestroyFileSystem();
    }
    // A one-second mono sine of amplitude 0.5, decompressed on load.
    AudioClip* SineClip(int hz = 440)
    {
        const std::string wav = m_Folder + "/sine" + std::to_string(hz) + ".wav";
        const int rate = 48000;
        EXPECT_TRUE(audiotest::WriteFile(
            wav, audiotest::Encode(audiotest::Sine(hz, rate, 1, 1.0, 0.5f), rate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT)));
        AudioClip* clip = Object::Produce<AudioClip>();
        clip->m_Resource.m_Source = wav.c_str();
        clip->m_Resource.m_Size = std::filesystem::file_size(wav);
        clip->m_Channels = 1;
        clip->m_Frequency = rate;
        clip->m_Length = 1.0f;
        clip->m_LoadType = SampleClip::kDecompressOnLoad;
        clip->m_CompressionFormat = 0;
        EXPECT_TRUE(clip->LoadAudioData());
        m_Clips.push_back(clip);
        return clip;
    }
    AudioSource& AddSource(const char* name, AudioClip* clip, bool bypassListenerEffects)
    {
        AudioSource* source = static_cast<AudioSource*>(AddComponent(*MakeGameObject(name), AudioSource::GetClassTypeStatic()));
        source->SetClip(clip);
        source->SetLoop(true);
        source->SetBypassListenerEffects(bypassListenerEffects);
        return *source;
    }
    void Frame()
    {
        m_Audio->Update();
        if (SoundManager* sounds = GetSoundManager())
            sounds->Update();
    }

    AudioManager* m_Audio = nullptr;
    std::string m_Folder;
    std::vector<AudioClip*> m_Clips;
    bool m_OwnsFileSystem = false;
};
