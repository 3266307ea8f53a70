/*
 * Builds and takes down the world that the audio tests run in: registered types, the object model,
 * a file system, a temporary folder and an audio manager in its global slot. SetUp leaves the
 * manager configured but not started, so a test can still change its fields before calling Start.
 * Frame then drives updates, and StopAndRecord closes the output and reads back the WAV file.
 * Clips from MakeClip are owned by the fixture, and TearDown undoes the setup, with objects
 * deleted before the type registry goes.
 */
#pragma once
// The audio manager in its slot over the kit's non-real-time WAV writer, with the audio classes
// registered and a temporary folder for fixtures and the recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Kits/FMOD/Tests/AudioFixtures.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"

class AudioTest : public testing::Test
{
protected:
    static constexpr int kRate = 48000;
    static constexpr int kBlock = 1024;

    // The order matters: classes are registered before InitializeTypes, and both come before
    // Object::Produce can make the manager.
    void SetUp() override
    {
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterAudioClasses(*GetTypeRegistry());
        RegisterClass(*GetTypeRegistry(), TimeManager::MakeRegistration(5));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        CreateFileSystem();
        std::string pattern = (std::filesystem::temp_directory_path() / "vexra-audio-tests-XXXXXX").string();
        // mkdtemp replaces the X characters inside pattern itself, so pattern holds the real
        // folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
        FMOD::SetWavWriterDevice(FMOD_WAVWRITER_DEVICE());
        AudioOutputSettings output;
        output.wavPath = Path("out.wav").c_str();
        output.realTime = false;
        AudioManager::SetOutputSettings(output);
        manager = Object::Produce<AudioManager>();
        manager->Reset();
        manager->m_SampleRate = kRate;
        manager->m_DSPBufferSize = kBlock;
        SetGameManager(kAudioManager, manager);
    }

    void TearDown() override
    {
        for (AudioClip* clip : m_Clips)
            Object::Delete(clip);
        m_Clips.clear();
        // The slot is emptied before the manager is deleted, so a lookup during destruction cannot
        // find it.
        SetGameManager(kAudioManager, nullptr);
        Object::Delete(manager);
        // The hook and the writer device are shared by the whole process, so they are reset to
        // keep one test from affecting the next.
        AudioManager::SetScriptConfigurationChangedHook(nullptr);
        FMOD::SetWavWriterDevice(FMOD_WAVWRITER_DEVICE());
        DestroyFileSystem();
        TypeRegistryCleanup();
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing out of TearDown.
        std::filesystem::remove_all(m_Root, ignored);
    }

    std::string Path(const std::string& name) const { return m_Root + "/" + name; }

    void Start() { manager->AwakeFromLoad(kDidLoadFromDisk); }

    // One frame of audio: the manager's update, then the sound manager's.
    void Frame()
    {
        manager->Update();
        // There may be no sound manager, for instance before Start, so the pointer is tested.
        if (SoundManager* sounds = GetSoundManager())
            sounds->Update();
    }

    audiotest::Recording StopAndRecord()
    {
        // Cleanup runs before the read so that the recording is finished when it is opened.
        manager->CleanupBeforeDestroy();
        return audiotest::ReadWav(Path("out.wav"));
    }

    // Fills in the fields directly and loads nothing. Tests pass offset 0 and size 0 to mean the
    // whole file. TearDown deletes the clip, so a test must not.
    AudioClip* MakeClip(const std::string& file, uint64_t offset, uint64_t size, int channels, int frequency, float length,
                        int loadType = SampleClip::kDecompressOnLoad)
    {
        AudioClip* clip = Object::Produce<AudioClip>();
        clip->m_Resource.m_Source = file.c_str();
        clip->m_Resource.m_Offset = offset;
        clip->m_Resource.m_Size = size;
        clip->m_Channels = channels;
        clip->m_Frequency = frequency;
        clip->m_Length = length;
        clip->m_LoadType = loadType;
        clip->m_CompressionFormat = 1;
        m_Clips.push_back(clip);
        return clip;
    }

    AudioManager* manager = nullptr;
    std::string m_Root;
    std::vector<AudioClip*> m_Clips;
};
