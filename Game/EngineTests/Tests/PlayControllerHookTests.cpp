// The play controller's hooks in the engine: the stage music and its second clip on the scene's
// sound manager, two heal effects asked in one frame shown one frame apart, the query hook and
// the collection label's refresh.
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace PlayControllerHookTests
{
using Game::PlayController;

// Each test gets its own field scene with one PlayController and calls the hooks mostly through
// the controller's effects member. Results are read back from the controller's public fields, or
// from the audio source that the music lands on. Native objects go through Wrap first, because the
// controller's fields take the managed types. Time moves only where a test calls Frame().
class PlayControllerHookTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
    }
    PlayController* m_Controller = nullptr;
};

TEST_F(PlayControllerHookTest, TheStageMusicAndTheSecondClipPlayOnTheSoundManager)
{
    // The test never hands the sound object to the controller; the tag and the SoundManager script
    // are all that mark it.
    m_Tags->RegisterTag(TagManager::kFirstUserTag + 7, Game::SoundNames::kSoundTag);
    GameObject* sound = MakeGameObject("Sound");
    Tag(sound, Game::SoundNames::kSoundTag);
    auto* music = static_cast<VexraEngine::AudioSource*>(Wrap(AddComponent(*sound, ::AudioSource::GetClassTypeStatic())));
    AddScript<Game::SoundManager>(sound);
    auto* stage = static_cast<VexraEngine::AudioClip*>(Wrap(Object::Produce<::AudioClip>()));
    auto* second = static_cast<VexraEngine::AudioClip*>(Wrap(Object::Produce<::AudioClip>()));
    m_Controller->stageMusic = stage;
    m_Controller->effects.PlayStageMusic();
    EXPECT_EQ(music->get_clip(), stage);
    EXPECT_TRUE(music->get_loop());
    m_Controller->effects.PlayAltMusic();
    EXPECT_EQ(music->get_clip(), stage) << "no second clip: the stage music plays on";
    m_Controller->altMusic = second;
    // Now that altMusic is set, the same source swaps its clip, so the second clip replaces the
    // stage music.
    m_Controller->PlayAltMusicAgain();
    EXPECT_EQ(music->get_clip(), second);
}

TEST_F(PlayControllerHookTest, TwoHealEffectsAskedInOneFrameAreShownOneFrameApart)
{
    LogCapture quiet;  // the controller's start without a stage scene
    m_Controller->healEffect = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Heal"))));
    m_Controller->effects.PlayHealEffectAt(1, 2, 3);
    m_Controller->effects.PlayHealEffectAt(4, 5, 6);
    // The second request must wait without overwriting the first, so the position is still (1, 2,
    // 3) and one play is counted.
    EXPECT_TRUE(m_Controller->healEffect->get_position() == Vector3f(1, 2, 3));
    EXPECT_EQ(m_Controller->healEffectPlays, 1);
    Frame();
    EXPECT_TRUE(m_Controller->healEffect->get_position() == Vector3f(4, 5, 6));
    EXPECT_EQ(m_Controller->healEffectPlays, 2);
    // No request is left, so this frame only clears the busy flag.
    Frame();
    EXPECT_FALSE(m_Controller->healEffectBusy);
}

TEST_F(PlayControllerHookTest, TheQueryHookAnswersNullUntilOneIsSetAndTheLabelRefreshIsCounted)
{
    EXPECT_EQ(m_Controller->effects.InvokeExternalQuery(), nullptr);
    // The controller stands in as the answer, since the check needs only a known object's
    // identity.
    System::Object* answer = m_Controller;
    m_Controller->externalQuery = cv::Delegate<System::Object*()>::FromLambda([answer] { return answer; });
    EXPECT_EQ(m_Controller->effects.InvokeExternalQuery(), answer);
    m_Controller->effects.RefreshCollectionLabel();
    EXPECT_EQ(m_Controller->collectionLabelRefreshes, 1);
    // Nothing is checked after these two calls; they only have to return.
    m_Controller->NotifyEvent(1, 2);
    m_Controller->EmptyHook();
}
}  // namespace PlayControllerHookTests
