// The audio module: the interface published and withdrawn, the answers without a manager, the
// stages against the player's frame state, and the empty video-player registry.
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"

namespace
{
// A global, because the stage query is a plain function pointer and can carry no test object.
bool s_Playing = true;
bool FramePlaying() { return s_Playing; }
// Answers true for any object and leaves the vector argument unwritten.
bool AlwaysBody(GameObject&, bool, Vector3f*) { return true; }

class AudioModuleTest : public AudioTest
{
protected:
    // The module is set up on top of the base fixture and taken down before it, so its hooks are
    // gone when the base cleans up.
    void SetUp() override
    {
        AudioTest::SetUp();
        InitializeAudioModule();
        SetAudioStageQueries(&FramePlaying, nullptr);
        // Set for each test, since a test may end with another value.
        s_Playing = true;
    }
    void TearDown() override
    {
        SetAudioStageQueries(nullptr, nullptr);
        AudioSource::SetRigidbodyQuery(nullptr);
        CleanupAudioModule();
        AudioManager::SetSourceRolloffCallback(nullptr);
        AudioTest::TearDown();
    }
};

TEST_F(AudioModuleTest, PublishedOnceAndAnsweringWithoutAManager)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    // A second initialization must keep the published object, as callers may hold its pointer.
    InitializeAudioModule();
    EXPECT_EQ(GetIAudio(), audio);
    EXPECT_FALSE(audio->IsAudioDisabled());
    manager->m_DisableAudio = true;
    EXPECT_TRUE(audio->IsAudioDisabled());
    manager->m_DisableAudio = false;
    // With the manager slot empty, each call below has to answer for itself: disabled, zero, false
    // or nothing.
    SetGameManager(kAudioManager, nullptr);
    EXPECT_TRUE(audio->IsAudioDisabled());
    EXPECT_EQ(audio->GetNumOutputDrivers(), 0);
    EXPECT_FALSE(audio->SetOutputDriverByGUID(nullptr));
    audio->SetPause(true);     // nothing to forward to
    audio->Update();
    audio->DestroyCustomFilter(nullptr);
    EXPECT_EQ(audio->GetExistingCustomFilterDSP(nullptr), nullptr);
    audio->NotifyVideoPlayersQuit();
    audio->UpdateVideoPlayers();
    audio->NotifyVideoPlayersSceneLoaded();
    // Put back so that the fixture's own clean-up finds the manager again.
    SetGameManager(kAudioManager, manager);
    // TearDown calls this once more, so a second clean-up has to be harmless.
    CleanupAudioModule();
    EXPECT_EQ(GetIAudio(), nullptr);
    AudioUpdateStage();   // no module: nothing
}

// With the player paused, the fixed stage must leave the listener alone while the frame stage
// still starts queued sounds.
TEST_F(AudioModuleTest, TheFrameStageRunsWhilePausedAndTheFixedStageDoesNot)
{
    Start();
    GameObject* go = CreateGameObjectWithComponents("Ear", {"Transform", "AudioListener"});
    AudioListener& listener = *go->QueryComponent<AudioListener>();
    AudioSource::SetRigidbodyQuery(&AlwaysBody);   // a listener under a rigid body: fixed steps
    Transform& transform = *static_cast<Transform*>(go->GetTransform());
    s_Playing = false;
    // Moved while paused: the listener keeps its old position until a fixed stage runs with the
    // player playing.
    transform.SetPosition(Vector3f(3, 0, 0));
    AudioFixedUpdateStage();
    EXPECT_EQ(listener.GetLastPosition(), Vector3f(0, 0, 0));
    GameObject* sourceObject = CreateGameObjectWithComponents("S", {"Transform", "AudioSource"});
    AudioSource& source = *sourceObject->QueryComponent<AudioSource>();
    std::vector<uint8_t> tone = audiotest::Encode(audiotest::Sine(440, kRate, 1, 0.5, 0.5f), kRate, 1,
                                                  SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_TRUE(audiotest::WriteFile(Path("t.wav"), tone));
    AudioClip* clip = MakeClip(Path("t.wav"), 0, tone.size(), 1, kRate, 0.5f);
    ASSERT_TRUE(clip->LoadAudioData());
    source.SetClip(clip);
    // Play just queues the start; the channel exists but stays paused until a stage releases the
    // queue.
    source.Play();
    ASSERT_TRUE(source.GetMainChannel());
    AudioUpdateStage();   // paused player: the frame stage still releases the start queue
    EXPECT_FALSE(source.GetMainChannel()->m_Paused);
    s_Playing = true;
    AudioFixedUpdateStage();
    // The fixed stage has now run, chosen mode 1 for the listener because of the body, and caught
    // up with the move made earlier.
    EXPECT_EQ(listener.GetUpdateMode(), 1);
    EXPECT_EQ(listener.GetLastPosition(), Vector3f(3, 0, 0));
    DestroyGameObjectHierarchy(*sourceObject);
    DestroyGameObjectHierarchy(*go);
}
}  // namespace
