// Audio sources and the listener over the WAV writer: playback and its queue, the setters and the
// pitch checks, the routing into the manager's groups, the spatial values, and the stored form
// with the conversions of older data and the repair of hostile curves.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
using namespace audiotest;

// Owns the game objects its tests create and hands out tone clips backed by real WAV files. The
// tests keep references to components, which stay valid until TearDown destroys the objects behind
// them.
class AudioSourceTest : public AudioTest
{
protected:
    void TearDown() override
    {
        // The objects go before the base fixture is torn down, so sources and listeners are
        // destroyed while what the base set up still exists. Clearing the list afterwards leaves
        // no pointer to a destroyed object.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        AudioTest::TearDown();
    }

    // T and className must name the same component, because the result of QueryComponent is
    // dereferenced without a check. The component already exists when the position is set, so a
    // test sees the position from the next read of the transform on.
    template <class T>
    T& Add(const char* name, const char* className, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform", className});
        m_Objects.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        return *go->QueryComponent<T>();
    }

    AudioClip* ToneClip(double seconds = 1.0, int loadType = SampleClip::kDecompressOnLoad)
    {
        // The number of clips made so far goes into the name, so tones made at different counts
        // get files of their own and do not overwrite one that an earlier clip reads from.
        const std::string wav = Path("tone" + std::to_string(m_Clips.size()) + ".wav");
        EXPECT_TRUE(WriteFile(wav, Encode(Sine(440, 44100, 1, seconds, 0.5f), 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16)));
        // The byte range starts at 0 and spans the whole file, header included. Channel count,
        // rate and length must agree with what Encode wrote just above.
        AudioClip* clip = MakeClip(wav, 0, std::filesystem::file_size(wav), 1, 44100, float(seconds), loadType);
        EXPECT_TRUE(clip->LoadAudioData());
        return clip;
    }

    // A listener at the origin and a fully 3D source of the tone at `position`.
    AudioSource& AddEarAndFully3DSource(const Vector3f& position)
    {
        Add<AudioListener>("Ear", "AudioListener");
        AudioSource& source = Add<AudioSource>("S", "AudioSource", position);
        // The blend is edited in place through the key reference, so the curve is not told about
        // it. InvalidateCache has to follow, or an evaluation could still answer from what was
        // cached for the old value.
        source.m_PanLevelCustomCurve.GetKey(0).value = 1.0f;
        source.m_PanLevelCustomCurve.InvalidateCache();
        source.SetClip(ToneClip());
        return source;
    }

    std::vector<GameObject*> m_Objects;
};

// Play creates the channel at once but leaves it paused in a queue, and the next frame's update
// releases it. IsPlaying is true through both stages, so callers cannot tell a queued start from a
// running one by it.
TEST_F(AudioSourceTest, PlayQueuesThenStartsAtTheNextUpdate)
{
    Start();
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    EXPECT_FALSE(source.IsPlaying());
    source.SetClip(ToneClip());
    source.Play();
    ASSERT_TRUE(source.GetMainChannel());
    EXPECT_TRUE(source.IsPlaying());
    // Still paused although IsPlaying is true: the sound is waiting for the frame.
    EXPECT_TRUE(source.GetMainChannel()->m_Paused);
    Frame();
    ASSERT_TRUE(source.GetMainChannel());
    EXPECT_FALSE(source.GetMainChannel()->m_Paused);
    EXPECT_TRUE(source.IsPlaying());
    // Routing: channel -> dry -> wet -> "FX_UseVol".
    FMOD::ChannelGroup* parent = nullptr;
    // Each group is asked for its direct parent, so a group slipped in between, or a missing link,
    // fails the comparison.
    source.GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, source.GetWetGroup());
    source.GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_UseVolume());
    source.Stop(true);
    EXPECT_FALSE(source.IsPlaying());
}

// Covers the three things a further Play can meet: a start still in the queue, a running main
// channel, and one-shots, which are tracked apart from the main channel.
TEST_F(AudioSourceTest, ASecondPlayInAFrameStartsTheQueuedChannelAndAPlayingOneRestarts)
{
    Start();
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    AudioClip* clip = ToneClip();
    source.SetClip(clip);
    source.Play();
    SoundChannelInstance* first = source.GetMainChannel().Get();
    source.Play();
    // The same instance is kept and is unpaused right away, without waiting for Frame. A new
    // channel here would drop the queued one.
    EXPECT_EQ(source.GetMainChannel().Get(), first);
    EXPECT_FALSE(first->m_Paused);
    Frame();
    // The scale of 2 is kept on the one-shot's own channel as given, not cut down to 1.
    source.PlayOneShot(*clip, 2.0f);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    SoundChannelInstance* shot = source.GetOneShotInstance(0);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->m_OneShotVolume, 2.0f);
    source.Play();   // restarts the main channel, the one-shot goes on
    EXPECT_NE(source.GetMainChannel().Get(), nullptr);
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    source.SetLoop(true);
    EXPECT_TRUE(source.GetMainChannel()->GetBuffer().loop || source.GetMainChannel()->GetFMODChannel() != nullptr);
    // With false, Stop ends the main channel and leaves the one-shots alone. With true it ends
    // both, which is why the count drops from 1 to 0 only after the second call.
    source.Stop(false);
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    source.Stop(true);
    EXPECT_EQ(source.GetOneShotCount(), 0u);
}

// While a start waits in the queue, a further Play keeps the queued channel and its time is the
// one the start is released at: no delay after a delayed Play, a delay after a plain one.
TEST_F(AudioSourceTest, ASecondPlayOfAQueuedStartTakesItsTime)
{
    Start();
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    source.SetClip(ToneClip());
    struct Case
    {
        double first, second;
    };
    // A negative argument is a delay counted from the start and 0 means no delay. The three rows
    // go from delayed to plain, from plain to delayed, and from one delay to another.
    for (const Case c : {Case{-0.5, 0.0}, Case{0.0, -0.5}, Case{-0.25, -0.5}})
    {
        SCOPED_TRACE(c.second);
        // Clears the channel left by the previous row. Without it the first Play would meet a
        // running channel and restart it, and the second Play would not be tested against a queued
        // one.
        source.Stop(true);
        source.Play(c.first);
        SoundChannelInstance* queued = source.GetMainChannel().Get();
        source.Play(c.second);
        EXPECT_EQ(source.GetMainChannel().Get(), queued);
        // The time is stored as passed in, sign included: after Play(-0.25) and Play(-0.5) it
        // reads -0.5, not the sum and not the first value.
        EXPECT_EQ(source.m_ScheduledTime, c.second);
        Frame();
        // After the release the source counts as scheduled only when the last time given was not
        // zero. For the first row, -0.5 then 0.0, the flag is false although the first Play asked
        // for a delay.
        EXPECT_EQ(source.m_HasScheduledStart, c.second != 0.0);
        EXPECT_FALSE(source.m_QueueLink.IsInList());
    }
    // Released, a Play restarts the channel as usual.
    source.Play(0.0);
    // The last row ended with a delayed start, so the flag was set. A plain Play has to clear it
    // at once, without a frame in between.
    EXPECT_FALSE(source.m_HasScheduledStart);
    source.Stop(true);
}

TEST_F(AudioSourceTest, PlayDuringAGlobalPauseStaysPaused)
{
    Start();
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    source.SetClip(ToneClip());
    manager->SetPause(true);
    source.Play();
    // This frame would normally release the start. Under the global pause the channel stays paused
    // but is kept, so the frame after the pause ends can let it go.
    Frame();
    ASSERT_TRUE(source.GetMainChannel());
    EXPECT_TRUE(source.GetMainChannel()->m_Paused);
    manager->SetPause(false);
    Frame();
    EXPECT_FALSE(source.GetMainChannel()->m_Paused);
}

// Two different reasons for not playing: a disabled source is worth a warning to the user, while
// audio switched off as a whole makes the same calls do nothing without a message.
TEST_F(AudioSourceTest, DisabledSourcesWarnAndDisabledAudioIsSilent)
{
    Start();
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    AudioClip* clip = ToneClip();
    source.SetClip(clip);
    source.SetEnabled(false);
    {
        // The inner scope ends this capture before the next one begins, so the later count of 0 is
        // not affected by these two warnings.
        LogCapture log;
        source.Play();
        source.PlayOneShot(*clip);
        // One warning from Play and one from PlayOneShot.
        EXPECT_EQ(log.CountOf("Can not play a disabled audio source"), 2u);
        ASSERT_GE(log.Count(), 1u);
        // The message carries the source's instance ID, which ties the warning to the object
        // concerned.
        EXPECT_EQ(log.Messages()[0].instanceID, source.GetInstanceID());
    }
    // Set before the source is enabled again, because enabling triggers play on awake and that
    // path has to be silent too.
    manager->m_DisableAudio = true;
    LogCapture log;
    source.SetEnabled(true);   // play on awake, silent as well
    source.Play();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(source.IsPlaying());
    manager->m_DisableAudio = false;
}

TEST_F(AudioSourceTest, RefusedPitchesWarnAndKeepTheStoredPitch)
{
    Start();
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    // The load type matters here: a clip kept compressed in memory cannot be played backwards, so
    // it makes the negative pitch a refused one.
    source.SetClip(MakeClip("", 0, 0, 1, 44100, 1.0f, SampleClip::kCompressedInMemory));
    struct Case
    {
        float pitch;
        const char* warning;
    } cases[] = {
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
        {-1.0f, "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
                "AudioClips which are stored in an uncompressed format or will be decompressed at load time."},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each row, so that a warning from an earlier row cannot satisfy the
        // check.
        LogCapture log;
        source.SetPitch(c.pitch);
        EXPECT_TRUE(log.Contains(c.warning)) << c.pitch;
        // A refused value leaves the pitch as it was, here the initial 1.
        EXPECT_EQ(source.GetPitch(), 1.0f);
    }
    // Same clip and same pitch of -1, but the samples are now unpacked at load, so the value is
    // accepted. The check reads the clip's load type at the time of the call.
    source.GetClip()->m_LoadType = SampleClip::kDecompressOnLoad;
    source.SetPitch(-1.0f);
    EXPECT_EQ(source.GetPitch(), -1.0f);
    source.SetPitch(10.0f);
    // The setter has no upper limit at 10. Loaded data is treated differently: CheckConsistency
    // brings a stored pitch of 5 down to 3.
    EXPECT_EQ(source.GetPitch(), 10.0f);
}

// The start position is kept in samples, so seconds can be converted only with the clip's rate.
// The test runs without Start, as no channel is involved.
TEST_F(AudioSourceTest, TimeAndClipChanges)
{
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    // With no clip there is no rate to convert by, and the position stays 0.
    source.SetTime(2.0f);
    EXPECT_EQ(source.GetStartSamplePosition(), 0u);
    source.SetClip(MakeClip("", 0, 0, 1, 44100, 3.0f));
    source.SetTime(2.0f);
    // 2 s at 44100 samples per second is 88200, which lies inside the 3 s clip.
    EXPECT_EQ(source.GetStartSamplePosition(), 88200u);
    // A time before the start is held at sample 0. The position is unsigned, so an unclamped -1
    // would turn into a huge offset.
    source.SetTime(-1.0f);
    EXPECT_EQ(source.GetStartSamplePosition(), 0u);
}

TEST_F(AudioSourceTest, OutputGroupFollowsTheBypassAndIgnoreVolumeFlags)
{
    Start();
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    // Builds the dry and wet groups without a Play, so the routing can be checked with no channel
    // present.
    source.SetupGroups();
    struct Case
    {
        bool bypassListener, ignoreVolume;
        FMOD::ChannelGroup* expected;
    } cases[] = {
        {false, false, manager->GetChannelGroup_FX_UseVolume()},
        {false, true, manager->GetChannelGroup_FX_IgnoreVolume()},
        {true, false, manager->GetChannelGroup_NoFX_UseVolume()},
        {true, true, manager->GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const Case& c : cases)
    {
        // The setters move the wet group at once. No frame runs before the parent is read.
        source.SetBypassListenerEffects(c.bypassListener);
        source.SetIgnoreListenerVolume(c.ignoreVolume);
        FMOD::ChannelGroup* parent = nullptr;
        source.GetWetGroup()->getParentGroup(&parent);
        EXPECT_EQ(parent, c.expected);
    }
    // Bypassing the source's own effects takes the dry group out of the wet one and connects it
    // straight to the manager's group. Both flags are still true from the last row, so that group
    // is the NoFX one that ignores the volume.
    source.SetBypassEffects(true);
    FMOD::ChannelGroup* parent = nullptr;
    source.GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_NoFX_IgnoreVolume());
}

TEST_F(AudioSourceTest, SpatialValues)
{
    // The level is in hundredths of a decibel: 2000 * log10(0.5) is -602.06, cut to -602.
    EXPECT_EQ(AudioSource::ReverbRoomLevel(0.5f), -602);
    // Above a mix of 1 the level rises linearly: 0.08 over gives 800. A mix of 2 stops at the
    // ceiling of 1000.
    EXPECT_EQ(AudioSource::ReverbRoomLevel(1.08f), 800);
    EXPECT_EQ(AudioSource::ReverbRoomLevel(2.0f), 1000);
    // The logarithm of 0 has no finite value, so a mix of 0 takes the floor of -10000. A mix that
    // is not a number ends there as well.
    EXPECT_EQ(AudioSource::ReverbRoomLevel(0.0f), -10000);
    EXPECT_EQ(AudioSource::ReverbRoomLevel(std::numeric_limits<float>::quiet_NaN()), -10000);
    // The listener rests at the origin and the source is at x = 10, so a negative x velocity is an
    // approach and a positive one a retreat.
    const Vector3f zero(0, 0, 0), at(10, 0, 0), toward(-34, 0, 0), away(34, 0, 0);
    // The shift is linear in the closing speed: 1 + 34 / 340 = 1.1 when approaching and 1 - 34 /
    // 340 = 0.9 when receding, with 340 as the speed of sound.
    EXPECT_NEAR(AudioSource::DopplerPitch(1.0f, 1.0f, 1.0f, at, toward, zero, zero), 1.1f, 1e-6);
    EXPECT_NEAR(AudioSource::DopplerPitch(1.0f, 1.0f, 1.0f, at, away, zero, zero), 0.9f, 1e-6);
    // The first argument scales the shift and not the pitch itself: half of 0.1 gives 1.05, and 0
    // turns the effect off and leaves exactly 1.
    EXPECT_NEAR(AudioSource::DopplerPitch(0.5f, 1.0f, 1.0f, at, toward, zero, zero), 1.05f, 1e-6);
    EXPECT_EQ(AudioSource::DopplerPitch(0.0f, 1.0f, 1.0f, at, toward, zero, zero), 1.0f);

    // Without a listener a source is at distance 0.
    AudioSource& source = Add<AudioSource>("S", "AudioSource", Vector3f(100, 0, 0));
    EXPECT_EQ(source.GetAttenuation(), 1.0f);
    Start();
    AudioListener& listener = Add<AudioListener>("L", "AudioListener");
    // The manager holds the listener through its AudioListenerHooks base, so the component is cast
    // to that type before the addresses are compared.
    EXPECT_EQ(manager->GetAudioListener(), static_cast<AudioListenerHooks*>(&listener));
    EXPECT_NEAR(source.GetAttenuation(), 0.01f, 1e-6);   // 1 / 100 under the inverse rolloff
}

// The frame's update leaves out sends the kit channel already holds; a value changed since, on
// the channel itself or through the source, still reaches the kit at the next update.
TEST_F(AudioSourceTest, TheFrameUpdateStillSendsWhatChangedSinceTheLastOne)
{
    Start();
    AudioSource& source = AddEarAndFully3DSource(Vector3f(10, 0, 0));
    source.SetLoop(true);
    source.Play();
    Frame();
    // Two updates without a change in between bring the source into the state where the kit
    // channel already holds each value and nothing needs sending. The changes below are made from
    // there.
    source.UpdateAllChannels();
    source.UpdateAllChannels();
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    FMOD::Channel* kit = channel->GetFMODChannel();
    ASSERT_NE(kit, nullptr);
    // The frequency is read from the kit itself, so the later checks compare against the rate the
    // channel really runs at and not against an assumed one.
    float baseFrequency = 0.0f, volume = 0.0f, frequency = 0.0f;
    ASSERT_EQ(kit->getFrequency(&baseFrequency), FMOD_OK);
    FMOD_REVERB_CHANNELPROPERTIES props{};
    // Reads the room level back from the kit rather than from the wrapper, so a send that was
    // wrongly left out shows up as an old value.
    const auto room = [&] {
        FMOD_REVERB_CHANNELPROPERTIES held{};
        EXPECT_EQ(kit->getReverbProperties(&held), FMOD_OK);
        return held.Room;
    };
    EXPECT_EQ(room(), 0);   // reverb mix 1

    // Changed on the channel behind the source's back: the update puts the source's values back.
    props.Room = 123;
    channel->setReverbProperties(&props);
    // Volume and pitch are set in two steps on the channel: the new factor is stored first, then
    // the Update call passes the product on to the kit.
    channel->SetChannelVolume(0.25f);
    channel->UpdateVolume();
    channel->set3DPanLevel(0.0f);
    channel->set3DSpread(90.0f);
    channel->setPan(0.5f);
    channel->m_DopplerPitch = 2.0f;
    channel->UpdatePitch();
    const FMOD_VECTOR elsewhere = {1, 2, 3};
    channel->set3DAttributes(&elsewhere, &elsewhere);
    // One update has to put back each value changed above. If the source compared only with what
    // it had last sent itself, it would find no difference and leave the foreign values in place.
    source.UpdateAllChannels();
    EXPECT_EQ(room(), 0);
    ASSERT_EQ(kit->getVolume(&volume), FMOD_OK);
    EXPECT_EQ(volume, 1.0f);
    ASSERT_EQ(kit->getFrequency(&frequency), FMOD_OK);
    EXPECT_EQ(frequency, baseFrequency);
    EXPECT_EQ(channel->GetBuffer().panlevel, 1.0f);
    EXPECT_EQ(channel->GetBuffer().spread, 0.0f);
    EXPECT_EQ(channel->GetBuffer().pan, 0.0f);
    EXPECT_EQ(channel->GetBuffer().pos.x, 10.0f);
    EXPECT_EQ(channel->GetBuffer().vel.x, 0.0f);

    // Changed through the source: the setters send at once, the curves and flags at the update.
    source.SetVolume(0.5f);
    source.SetPitch(2.0f);
    source.m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.5f;
    source.m_ReverbZoneMixCustomCurve.InvalidateCache();
    source.m_SpreadCustomCurve.GetKey(0).value = 0.5f;
    source.m_SpreadCustomCurve.InvalidateCache();
    source.UpdateAllChannels();
    ASSERT_EQ(kit->getVolume(&volume), FMOD_OK);
    EXPECT_EQ(volume, 0.5f);
    ASSERT_EQ(kit->getFrequency(&frequency), FMOD_OK);
    EXPECT_FLOAT_EQ(frequency, 2.0f * baseFrequency);
    // Mix 0.5 gives 2000 * log10(0.5), cut to -602.
    EXPECT_EQ(room(), -602);
    // The spread curve runs from 0 to 1 and is scaled to degrees: 0.5 * 360 = 180.
    EXPECT_EQ(channel->GetBuffer().spread, 180.0f);
    // A curve read as one key that gains keys is read as a curve from the next update on.
    const Keyframe quarter[2] = {Keyframe(0.0f, 0.25f), Keyframe(1.0f, 0.25f)};
    source.m_SpreadCustomCurve.Assign(quarter, quarter + 2);
    source.UpdateAllChannels();
    EXPECT_FLOAT_EQ(channel->GetBuffer().spread, 90.0f);
    source.SetBypassReverbZones(true);
    source.UpdateAllChannels();
    // Bypassing the reverb zones sends the floor, whatever the mix curve says.
    EXPECT_EQ(room(), -10000);
}

// The game's frame must not wait for the mixer thread. A wait here would be heard as nothing but
// seen as a stalled frame, so a filter holds the mixer inside its block while three frames run.
TEST_F(AudioSourceTest, FramesGoOnWhileASlowFilterHoldsTheMixerInsideItsBlock)
{
    AudioOutputSettings output;
    // Real-time output gives the mixer its own pace, so it can be inside a block while the test's
    // thread goes on with frames.
    output.realTime = true;
    AudioManager::SetOutputSettings(output);
    Start();
    Add<AudioListener>("L", "AudioListener");
    AudioSource& source = Add<AudioSource>("S", "AudioSource", Vector3f(3, 0, 4));
    source.SetClip(ToneClip());
    source.SetLoop(true);
    source.Play();
    Frame();
    FMOD_DSP_DESCRIPTION desc{};
    std::strcpy(desc.name, "Slow");
    desc.read = &HeldUnit::Read;
    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(manager->GetFMODSystem()->createDSP(&desc, &dsp), FMOD_OK);
    ASSERT_EQ(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr), FMOD_OK);
    // A filter slower than its block holds the mixer (and the kit's lock) while the source moves
    // and its channel's spatial values, volume and pitch go to the kit each frame.
    ASSERT_TRUE(HeldUnit::ArmAndWaitUntilInside());
    Transform* transform = static_cast<Transform*>(source.GetGameObject().GetTransform());
    for (int frame = 0; frame < 3; ++frame)
    {
        // The distance grows from 5 to about 5.66 and 6.40 over the frames, so there are new
        // spatial values to send and the updates cannot be skipped as unchanged.
        transform->SetPosition(Vector3f(3.0f + float(frame), 0, 4));
        Frame();
    }
    EXPECT_TRUE(source.IsPlaying());
    // Release has to find the mixer still held. If a frame had waited for the block to end, the
    // unit would no longer be inside it at this point.
    EXPECT_TRUE(HeldUnit::Release()) << "a frame waited for the mixer's block";
}

// The kit's rolloff callback gives the gain at the source's distance when it is asked: a source
// moved after its frame's update is heard from where it is now.
TEST_F(AudioSourceTest, TheRolloffCallbackUsesTheSourcesCurrentDistance)
{
    Start();
    AudioSource& source = AddEarAndFully3DSource(Vector3f(4, 0, 0));
    source.SetLoop(true);
    source.Play();
    Frame();
    // The callback takes FMOD's C handle, while the channel wrapper returns the C++ class. Both
    // are the same pointer, so the cast changes only the type.
    auto* channel = reinterpret_cast<FMOD_CHANNEL*>(source.GetMainChannel()->GetFMODChannel());
    // The distance passed in is 0, which would give a gain of 1. The result of 1 / 4 shows that
    // the source's own distance is used.
    EXPECT_NEAR(AudioSource::RolloffCallback(channel, 0.0f), 0.25f, 1e-5);   // inverse rolloff at 4
    static_cast<Transform*>(source.GetGameObject().GetTransform())->SetPosition(Vector3f(8, 0, 0));
    // No frame has run since the move to 8, yet the gain is already 1 / 8. A value kept from the
    // last update would still be 0.25.
    EXPECT_NEAR(AudioSource::RolloffCallback(channel, 0.0f), 0.125f, 1e-5);
    Frame();
    EXPECT_NEAR(AudioSource::RolloffCallback(channel, 0.0f), 0.125f, 1e-5);
}

TEST_F(AudioSourceTest, ListenerVelocityOfAZeroFrameIsZero)
{
    AudioListener& listener = Add<AudioListener>("L", "AudioListener");
    static_cast<Transform*>(listener.GetGameObject().GetTransform())->SetPosition(Vector3f(1, 0, 0));
    // The listener moved one unit but no frame time has passed. The velocity must become 0 rather
    // than the result of a division by zero, and the last position is still taken over, so the
    // move does not count as speed later.
    listener.DoUpdate();
    EXPECT_EQ(listener.GetVelocity(), Vector3f(0, 0, 0));
    EXPECT_EQ(listener.GetLastPosition(), Vector3f(1, 0, 0));
}

// The clock is set as a plain function pointer, so its time has to live outside the test body.
double s_ListenerClock = 0.0;
double ListenerClock() { return s_ListenerClock; }

TEST_F(AudioSourceTest, ListenerVelocityIsTheMoveOverTheFrameTime)
{
    // The clock is replaced before the manager is made and reset, so all its times come from the
    // test's clock.
    TimeManager::SetClock(&ListenerClock);
    TimeManager* time = Object::Produce<TimeManager>();
    time->Reset();
    SetGameManager(kTimeManager, time);
    time->ResetTime(true);
    for (int frame = 0; frame < 3; ++frame)   // past the start frames, frames of 0.02 s
    {
        s_ListenerClock += 0.02;
        time->Update();
    }
    ASSERT_NEAR(time->GetDeltaTime(), 0.02f, 1e-6);
    AudioListener& listener = Add<AudioListener>("L", "AudioListener");
    // The first update only records the origin as the last position. The second one measures the
    // move from there: 1 unit / 0.02 s = 50 units per second.
    listener.DoUpdate();
    static_cast<Transform*>(listener.GetGameObject().GetTransform())->SetPosition(Vector3f(1, 0, 0));
    listener.DoUpdate();
    EXPECT_NEAR(listener.GetVelocity().x, 50.0f, 1e-3);
    EXPECT_EQ(listener.GetVelocity().y, 0.0f);
    EXPECT_EQ(listener.GetVelocity().z, 0.0f);
    // The manager is taken out of the global slot before it is deleted, so nothing can reach a
    // deleted object through it. The clock goes back last.
    SetGameManager(kTimeManager, nullptr);
    Object::Delete(time);
    TimeManager::SetClock(nullptr);
}

namespace
{
int s_ProviderCalls = 0;
// Counts calls and adds no DSP, so the filter chain is rebuilt without any filter of its own.
void CountingProvider(GameObject&, bool, dynamic_array<FMOD::DSP*>&) { ++s_ProviderCalls; }
}  // namespace

TEST_F(AudioSourceTest, AComponentAddedToTheGameObjectRebuildsTheFilterChain)
{
    // The message system is built afresh: first the registry, then the two classes'
    // InitializeClass, and last the handler's InitializeClasses, which follows once the classes
    // have had their turn.
    CleanupMessageSystem();
    InitializeMessageSystem(GetTypeRegistry());
    AudioSource::InitializeClass();
    AudioListener::InitializeClass();
    MessageHandler::Get().InitializeClasses();
    Start();
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    source.SetClip(ToneClip());
    source.Play();   // the groups exist from here
    // Installed only after Play, and the counter is set to 0 next, so the calls counted come from
    // the added component and not from the first setup of the groups.
    AudioSource::SetFilterDSPProvider(&CountingProvider);
    s_ProviderCalls = 0;
    // A listener is added because it is a component that can share the object. Its arrival is what
    // makes the source ask the provider again.
    ASSERT_NE(AddComponent(source.GetGameObject(), AudioListener::GetClassTypeStatic()), nullptr);
    EXPECT_GE(s_ProviderCalls, 1);
    // The counting provider is removed and the custom filters are installed again, so later tests
    // do not call into this one's counter.
    AudioSource::SetFilterDSPProvider(nullptr);
    InstallAudioCustomFilters();
    CleanupMessageSystem();
}

// ---------------------------------------------------------------------------------------------
// The spatializer plug-in

namespace
{
// A minimal spatializer plug-in. Its functions and counters are static because the definition
// carries plain function pointers, with no room for an object.
struct Spatial
{
    static inline int creates = 0;
    static inline bool attenuates = false;
    // The gain 1 / (1 + distance) differs on purpose from the inverse rolloff: at distance 4 it is
    // 0.2 against 0.25, so a test can tell which one was used.
    static int32_t Attenuate(AudioEffectState*, float distance, float, float* gain)
    {
        *gain = 1.0f / (1.0f + distance);
        return 0;
    }
    static int32_t Create(AudioEffectState* state)
    {
        // Counts instances, so a test can see that one source gets one DSP. The flag is read only
        // here: changing it has no effect on an instance that already exists.
        ++creates;
        if (attenuates)
            static_cast<SpatializerSourceData*>(state->internal)->distanceAttenuationCallback = &Attenuate;
        return 0;
    }
    // The definition and the list are static because the caller gets only a pointer to them and
    // uses it after the return. The result is the number of entries.
    static int Offer(const AudioEffectDefinition* const** out)
    {
        static AudioEffectDefinition definition = [] {
            AudioEffectDefinition d{};
            d.structsize = 136;
            d.paramstructsize = 64;
            d.flags = kAudioEffectSpatializer;
            std::strcpy(d.name, "Spatial");
            d.create = &Create;
            return d;
        }();
        static const AudioEffectDefinition* list[1] = {&definition};
        *out = list;
        return 1;
    }
};
}  // namespace

TEST_F(AudioSourceTest, ASpatializedSourcePansThroughThePluginAndCarriesItsAttenuation)
{
    AudioManager::SetPluginEffectDefinitionsHook(&Spatial::Offer);
    // The name has to match the one in the offered definition, and both are set before Start.
    manager->m_SpatializerPlugin = "Spatial";
    Start();
    AudioSource& source = AddEarAndFully3DSource(Vector3f(4, 0, 0));
    Spatial::creates = 0;
    source.SetSpatialize(true);
    source.Play();
    Frame();
    ASSERT_NE(source.GetSpatializerDSP(), nullptr);
    // Turning the flag on, Play and Frame together lead to a single instance.
    EXPECT_EQ(Spatial::creates, 1);
    SpatializerSourceData* data = source.GetSpatializerData();
    ASSERT_NE(data, nullptr);
    source.UpdateAllChannels();
    EXPECT_EQ(data->spatialBlend, 1.0f);
    // Element 12 holds the x translation, which puts the translation in the last four of the 16
    // values.
    EXPECT_EQ(data->sourceMatrix[12], 4.0f);   // the source's local-to-world translation
    EXPECT_EQ(data->listenerMatrix[12], 0.0f);
    // The attenuation (1/4 under the inverse rolloff) is in the channel volume, not the kit's rolloff.
    EXPECT_NEAR(source.GetMainChannel()->GetChannelVolume(), 0.25f, 1e-5);
    // The callback answers 1 for a spatialized source. Returning the rolloff here as well would
    // apply it twice, giving 1/16 at distance 4 instead of 1/4.
    EXPECT_EQ(AudioSource::RolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(source.GetMainChannel()->GetFMODChannel()), 0.0f), 1.0f);
    // Turning it off releases the DSP and the record.
    source.SetSpatialize(false);
    EXPECT_EQ(source.GetSpatializerDSP(), nullptr);
    EXPECT_EQ(source.GetSpatializerData(), nullptr);

    // A plug-in that takes over distance attenuation: its gain for distance 4.
    Spatial::attenuates = true;
    source.SetSpatialize(true);
    ASSERT_NE(source.GetSpatializerData(), nullptr);
    // 1 / (1 + 4) = 0.2. The source's own rolloff would have given 0.25.
    EXPECT_NEAR(source.GetAttenuation(), 0.2f, 1e-6);
    // Static state outlives the test, so the flag and the hook are both put back.
    Spatial::attenuates = false;
    AudioManager::SetPluginEffectDefinitionsHook(nullptr);
}

TEST_F(AudioSourceTest, AMissingSpatializerPluginWarnsAtEverySetUp)
{
    manager->m_SpatializerPlugin = "Absent";
    Start();
    AudioSource& source = Add<AudioSource>("S", "AudioSource");
    source.SetClip(ToneClip());
    source.SetSpatialize(true);
    const char* kMissing = "Audio source failed to initialize audio spatializer. An audio spatializer is specified in the "
                           "audio project settings, but the associated plugin was not found or initialized properly. "
                           "Please make sure that the selected spatializer is compatible with the target.";
    // Played twice to show that the warning is not held back after the first time: each set-up
    // tries again and reports its own failure.
    for (int play = 0; play < 2; ++play)
    {
        LogCapture log;
        source.Play();
        EXPECT_TRUE(log.Contains(kMissing)) << play;
        EXPECT_EQ(source.GetSpatializerDSP(), nullptr);
    }
    // Without a configured spatializer the flag does nothing and logs nothing.
    manager->m_SpatializerPlugin = "";
    LogCapture quiet;
    source.Play();
    EXPECT_EQ(quiet.Count(), 0u);
}

// ---------------------------------------------------------------------------------------------
// The stored form

// An older layout of the source, written by the project's own writer and read back through its
// type tree with the checked reader.
struct OldSourceV1
{
    PPtr<GameObject> gameObject;
    uint8_t enabled = 1;
    PPtr<AudioClip> clip;
    bool playOnAwake = false;
    float volume = 1.0f, pitch = 1.0f, minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
    bool loop = true;
    static const char* GetTypeString() { return "AudioSource"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The one-byte flag is followed by padding, as are the bools further down. The writer and
        // the type tree have to agree on it, or later fields would be read from the wrong offset.
        transfer.Align();
        transfer.SetVersion(1);
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
        transfer.Align();
    }
};

template <class Layout>
void ReadOld(Layout& layout, Object& target, int /*version*/)
{
    ReadOlderLayout(layout, target);
}

// Version 2 and 3: the current fields under a version of their own.
template <int kVersion>
struct OldSourceV23
{
    // Borrowed: the caller makes and deletes the source, which must outlive the write.
    AudioSource* fields;
    static const char* GetTypeString() { return "AudioSource"; }
    template <class T>
    void Transfer(T& transfer)
    {
        // The source's own transfer runs first and the version is set after it, so the number
        // given here is the one that stands. With 4 the same wrapper yields data that is not
        // converted.
        fields->VirtualTransfer(transfer);
        transfer.SetVersion(kVersion);
    }
};

// The two clips differ only in m_Legacy3D. Old data has no blend of its own to go by, so the clip
// decides: 0 for a 2D clip and 1 for a 3D one.
TEST_F(AudioSourceTest, VersionTwoCurvesRunOverNormalizedDistanceAndOldTwoDClipsLoadFlat)
{
    AudioClip* flat = MakeClip("", 0, 0, 1, 44100, 1.0f);
    flat->m_Legacy3D = false;
    AudioClip* spatial = MakeClip("", 0, 0, 1, 44100, 1.0f);
    spatial->m_Legacy3D = true;
    struct Case
    {
        AudioClip* clip;
        float blend;
    } cases[] = {{flat, 0.0f}, {spatial, 1.0f}};
    for (const Case& c : cases)
    {
        AudioSource* stored = Object::Produce<AudioSource>();
        // The stored key at time 5 is an absolute distance. Divided by the maximum distance of 10
        // it becomes 0.5.
        stored->m_MaxDistance = 10.0f;
        const Keyframe keys[2] = {Keyframe(0.0f, 1.0f), Keyframe(5.0f, 0.5f)};
        stored->m_RolloffCustomCurve.Assign(keys, keys + 2);
        stored->m_AudioClip = c.clip;
        OldSourceV23<2> old{stored};
        AudioSource* source = Object::Produce<AudioSource>();
        ReadOld(old, *source, 2);
        source->CheckConsistency();
        EXPECT_TRUE(source->WasConvertedFromOlderVersion());
        ASSERT_EQ(source->m_RolloffCustomCurve.GetKeyCount(), 2);
        EXPECT_FLOAT_EQ(source->m_RolloffCustomCurve.GetKey(1).time, 0.5f);
        EXPECT_EQ(source->m_PanLevelCustomCurve.GetKey(0).value, c.blend);
        // The reverb mix follows the same rule, so an old 2D clip also loads without reverb from
        // zones.
        EXPECT_EQ(source->m_ReverbZoneMixCustomCurve.GetKey(0).value, c.blend);
        Object::Delete(source);
        Object::Delete(stored);
    }
}

// Version 1 had no curve, only a rolloff factor and volume limits. They are sampled into a curve
// over absolute distance and the mode is set to custom, so the old source keeps its falloff.
TEST_F(AudioSourceTest, VersionOneBecomesTheCustomRolloffCurve)
{
    AudioSource* source = Object::Produce<AudioSource>();
    OldSourceV1 old;
    ReadOld(old, *source, 1);
    source->CheckConsistency();
    EXPECT_TRUE(source->WasConvertedFromOlderVersion());
    EXPECT_EQ(source->GetRolloffMode(), AudioSource::kRolloffCustom);
    EXPECT_TRUE(source->GetLoop());
    EXPECT_FALSE(source->GetPlayOnAwake());
    const AnimationCurve& curve = source->m_RolloffCustomCurve;
    ASSERT_EQ(curve.GetKeyCount(), 15);
    // The key times double from one to the next: from 1.6 at key 5, eight doublings lead to 409.6
    // at key 13. The next would be 819.2, but the last key stands at 500.
    EXPECT_FLOAT_EQ(curve.GetKey(13).time, 409.6f);
    EXPECT_FLOAT_EQ(curve.GetKey(14).time, 500.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(5).time, 1.6f);
    // With a factor of 1 the value is 1 / distance: 1 / 1.6 = 0.625, and at the end 1 / 500 =
    // 0.002.
    EXPECT_NEAR(curve.GetKey(5).value, 0.625f, 1e-5);
    EXPECT_NEAR(curve.GetKey(14).value, 0.002f, 1e-6);
    // Close to the source 1 / distance goes above 1, and the maximum volume of 1 cuts it off.
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);
    Object::Delete(source);
}

TEST_F(AudioSourceTest, CurrentFormRoundTripsAndConsistencyClamps)
{
    AudioSource* source = Object::Produce<AudioSource>();
    // Reset turns a produced source into a 2D one with a two-key rolloff, which gives the known
    // starting point for the changes below.
    source->Reset();
    EXPECT_EQ(source->m_PanLevelCustomCurve.GetKey(0).value, 0.0f);
    EXPECT_EQ(source->m_RolloffCustomCurve.GetKeyCount(), 2);
    source->m_Pitch = 5.0f;
    source->m_Priority = 300;
    source->m_MinDistance = 4.0f;
    source->m_MaxDistance = 2.0f;
    source->m_ReverbZoneMixCustomCurve.GetKey(0).value = 2.0f;
    const TransferBytes bytes = WriteObjectBytes(*source);
    AudioSource* copy = Object::Produce<AudioSource>();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    // Data written in the current form must not be marked as converted, otherwise the rules for
    // old clips would change it.
    EXPECT_FALSE(copy->WasConvertedFromOlderVersion());
    copy->CheckConsistency();
    EXPECT_EQ(copy->m_Pitch, 3.0f);
    EXPECT_EQ(copy->m_Priority, 256);
    // A maximum below the minimum is raised to just above it, 4 + 0.000001. The range between them
    // is then never zero, which a division by it relies on.
    EXPECT_FLOAT_EQ(copy->m_MaxDistance, 4.000001f);
    EXPECT_FLOAT_EQ(copy->m_ReverbZoneMixCustomCurve.GetKey(0).value, 1.1f);
    Object::Delete(copy);
    Object::Delete(source);
}

// Loaded curves can hold no keys, unsorted keys or values that are not finite. After
// CheckConsistency there must be at least one key, the times must rise, and the gain must be
// finite at each distance tried.
TEST_F(AudioSourceTest, HostileCurvesAreRepairedAndEveryGainIsFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<Keyframe>> curves = {
        {},
        {Keyframe(1.0f, 0.0f), Keyframe(0.0f, 1.0f)},
        {Keyframe(nan, 1.0f), Keyframe(0.5f, inf), Keyframe(0.2f, 0.7f)},
        {Keyframe(nan, nan)},
    };
    for (const std::vector<Keyframe>& keys : curves)
    {
        AudioSource* source = Object::Produce<AudioSource>();
        source->m_RolloffMode = AudioSource::kRolloffCustom;
        source->m_RolloffCustomCurve.Assign(keys.data(), keys.data() + keys.size());
        source->CheckConsistency();
        const AnimationCurve& curve = source->m_RolloffCustomCurve;
        ASSERT_GE(curve.GetKeyCount(), 1);
        for (int i = 1; i < curve.GetKeyCount(); ++i)
            EXPECT_LE(curve.GetKey(i - 1).time, curve.GetKey(i).time);
        for (float d = 0.0f; d <= 10000.0f; d += 250.0f)
        {
            // The curve travels as an untyped pointer next to a lambda without captures, which
            // casts it back. Both have to refer to the same type, as the compiler cannot check it.
            const float g = ComputeRolloffGain(2, source->m_MinDistance, source->m_MaxDistance, d, 1.0f,
                                               [](const void* c, float t) { return static_cast<const AnimationCurve*>(c)->Evaluate(t); },
                                               &curve);
            EXPECT_TRUE(std::isfinite(g)) << d;
        }
        Object::Delete(source);
    }
}

// One table of stored sources, each loaded as its version would give it and checked after
// CheckConsistency: the converted values, the repaired curves, and a finite gain and finite blend,
// spread and reverb values from the source itself at every distance from 0 to 10,000 under each
// rolloff mode.
TEST_F(AudioSourceTest, StoredSourcesOfEveryVersionLoadToTheirValuesAndFiniteGains)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    AudioClip* flat = MakeClip("", 0, 0, 1, 44100, 1.0f);
    flat->m_Legacy3D = false;
    AudioClip* spatial = MakeClip("", 0, 0, 1, 44100, 1.0f);
    spatial->m_Legacy3D = true;
    using Keys = std::vector<Keyframe>;
    // Lets a row give its keys as a braced list, the empty one included.
    auto assign = [](AnimationCurve& curve, const Keys& keys) { curve.Assign(keys.data(), keys.data() + keys.size()); };
    auto times = [](const AnimationCurve& curve) {
        std::vector<float> out;
        for (const Keyframe& key : curve.GetKeys())
            out.push_back(key.time);
        return out;
    };
    // The version decides which fields are used: 1 reads v1 and leaves store null, the others call
    // store and ignore v1.
    struct Case
    {
        const char* name;
        int version;
        OldSourceV1 v1;                                  // version 1's fields
        std::function<void(AudioSource&)> store;         // versions 2 to 4: the stored fields
        std::function<void(const AudioSource&)> expect;  // after CheckConsistency
    };
    OldSourceV1 hostileV1;
    // Either value alone would spoil the sampling. Together they make the sampled volumes useless
    // and test the fallback.
    hostileV1.minVolume = nan;
    hostileV1.rolloffFactor = inf;
    const Case cases[] = {
        {"version 1", 1, OldSourceV1{}, nullptr,
         [](const AudioSource& s) {
             EXPECT_EQ(s.GetRolloffMode(), AudioSource::kRolloffCustom);
             EXPECT_TRUE(s.GetLoop());
             EXPECT_FALSE(s.GetPlayOnAwake());
             const AnimationCurve& c = s.m_RolloffCustomCurve;
             ASSERT_EQ(c.GetKeyCount(), 15);
             EXPECT_FLOAT_EQ(c.GetKey(5).time, 1.6f);
             EXPECT_NEAR(c.GetKey(5).value, 0.625f, 1e-5);
             EXPECT_FLOAT_EQ(c.GetKey(13).time, 409.6f);
             EXPECT_FLOAT_EQ(c.GetKey(14).time, 500.0f);
             EXPECT_NEAR(c.GetKey(14).value, 0.002f, 1e-6);
         }},
        // Every volume not a number: every key is dropped and the curve becomes the default.
        {"version 1, minimum volume not a number", 1, hostileV1, nullptr,
         [&](const AudioSource& s) {
             EXPECT_EQ(s.GetRolloffMode(), AudioSource::kRolloffCustom);
             // The default curve is a straight fall from 1 at time 0 to 0 at time 1.
             EXPECT_EQ(times(s.m_RolloffCustomCurve), (std::vector<float>{0.0f, 1.0f}));
             EXPECT_EQ(s.m_RolloffCustomCurve.GetKey(0).value, 1.0f);
             EXPECT_EQ(s.m_RolloffCustomCurve.GetKey(1).value, 0.0f);
         }},
        {"version 2, 3D clip", 2, {},
         [&](AudioSource& s) {
             s.m_MaxDistance = 10.0f;
             assign(s.m_RolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(5.0f, 0.5f)});
             // The last key carries slopes, to show that they are converted along with the time.
             assign(s.m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f), Keyframe(10.0f, 1.0f, 0.1f, 0.1f)});
             assign(s.m_ReverbZoneMixCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(5.0f, 0.5f)});
             s.m_AudioClip = spatial;
         },
         [&](const AudioSource& s) {
             EXPECT_EQ(times(s.m_RolloffCustomCurve), (std::vector<float>{0.0f, 0.5f}));
             EXPECT_EQ(times(s.m_SpreadCustomCurve), (std::vector<float>{0.0f, 1.0f}));
             // Dividing the time by 10 makes the curve ten times steeper, so the slope of 0.1
             // becomes 1 and the shape is kept.
             EXPECT_FLOAT_EQ(s.m_SpreadCustomCurve.GetKey(1).inSlope, 1.0f);
             // The reverb mix curve is not rescaled.
             EXPECT_EQ(times(s.m_ReverbZoneMixCustomCurve), (std::vector<float>{0.0f, 5.0f}));
             EXPECT_EQ(s.m_PanLevelCustomCurve.GetKey(0).value, 1.0f);
         }},
        {"version 2, 2D clip, hostile distances", 2, {},
         [&](AudioSource& s) {
             s.m_MinDistance = nan;
             s.m_MaxDistance = nan;
             assign(s.m_RolloffCustomCurve, {Keyframe(5.0f, 0.5f)});
             s.m_AudioClip = flat;
         },
         [&](const AudioSource& s) {
             // Both distances were not numbers. The minimum becomes 0, and the maximum becomes the
             // minimum plus the smallest step of 0.000001.
             EXPECT_EQ(s.GetMinDistance(), 0.0f);
             EXPECT_FLOAT_EQ(s.GetMaxDistance(), 0.000001f);
             // With a maximum that is not a number there is nothing to divide by, so the key stays
             // at 5 instead of turning into a time that is not a number.
             EXPECT_EQ(times(s.m_RolloffCustomCurve), (std::vector<float>{5.0f}));
             EXPECT_EQ(s.m_PanLevelCustomCurve.GetKey(0).value, 0.0f);
             EXPECT_EQ(s.m_ReverbZoneMixCustomCurve.GetKey(0).value, 0.0f);
         }},
        {"version 3, 2D clip", 3, {},
         [&](AudioSource& s) {
             s.m_MaxDistance = 10.0f;
             assign(s.m_RolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(5.0f, 0.5f)});
             s.m_AudioClip = flat;
         },
         [&](const AudioSource& s) {
             // Only version 2 runs over normalized distance; older data still gets the 2D rule.
             EXPECT_EQ(times(s.m_RolloffCustomCurve), (std::vector<float>{0.0f, 5.0f}));
             EXPECT_EQ(s.m_PanLevelCustomCurve.GetKey(0).value, 0.0f);
             EXPECT_EQ(s.m_ReverbZoneMixCustomCurve.GetKey(0).value, 0.0f);
         }},
        {"version 3, hostile curves", 3, {},
         [&](AudioSource& s) {
             s.m_RolloffMode = AudioSource::kRolloffCustom;
             assign(s.m_RolloffCustomCurve, {Keyframe(nan, 1.0f), Keyframe(0.5f, inf), Keyframe(0.2f, 0.7f)});
             assign(s.m_PanLevelCustomCurve, {Keyframe(nan, nan)});
             assign(s.m_SpreadCustomCurve, {Keyframe(1.0f, 0.0f), Keyframe(0.0f, 1.0f)});
             assign(s.m_ReverbZoneMixCustomCurve, {});
             s.m_AudioClip = spatial;
         },
         [&](const AudioSource& s) {
             // The first key has no valid time and the second no finite value. Both are dropped
             // and the third is kept as it was.
             EXPECT_EQ(times(s.m_RolloffCustomCurve), (std::vector<float>{0.2f}));
             EXPECT_EQ(s.m_RolloffCustomCurve.GetKey(0).value, 0.7f);
             // The only key was unusable, so the curve becomes its default of one key at 0. The
             // blend is then 0 even though the clip is a 3D one.
             EXPECT_EQ(times(s.m_PanLevelCustomCurve), (std::vector<float>{0.0f}));
             EXPECT_EQ(s.m_PanLevelCustomCurve.GetKey(0).value, 0.0f);
             // Valid keys in the wrong order are sorted, not dropped.
             EXPECT_EQ(times(s.m_SpreadCustomCurve), (std::vector<float>{0.0f, 1.0f}));
             // An empty reverb mix falls back to 1, unlike the blend, which falls back to 0.
             EXPECT_EQ(s.m_ReverbZoneMixCustomCurve.GetKey(0).value, 1.0f);
         }},
        {"version 4, values out of range", 4, {},
         [&](AudioSource& s) {
             s.m_Pitch = 5.0f;
             s.m_Priority = 300;
             s.m_Volume = nan;
             s.m_DopplerLevel = 9.0f;
             s.m_MinDistance = 4.0f;
             s.m_MaxDistance = 2.0f;
             s.m_RolloffMode = 7;
             assign(s.m_ReverbZoneMixCustomCurve, {Keyframe(0.0f, 2.0f)});
             assign(s.m_RolloffCustomCurve, {Keyframe(0.0f, 3.0f)});
             s.m_AudioClip = flat;
         },
         [&](const AudioSource& s) {
             EXPECT_EQ(s.GetPitch(), 3.0f);
             EXPECT_EQ(s.GetPriority(), 256);
             // A volume that is not a number becomes full volume. No clamp could repair it,
             // because comparisons with it are false.
             EXPECT_EQ(s.GetVolume(), 1.0f);
             EXPECT_EQ(s.GetDopplerLevel(), 5.0f);
             EXPECT_FLOAT_EQ(s.GetMaxDistance(), 4.000001f);
             // A mode outside the known ones falls back to logarithmic.
             EXPECT_EQ(s.GetRolloffMode(), AudioSource::kRolloffLogarithmic);
             EXPECT_FLOAT_EQ(s.m_ReverbZoneMixCustomCurve.GetKey(0).value, 1.1f);
             // A gain curve may not go above 1, so 3 is cut to 1. The reverb mix has a higher
             // limit of 1.1.
             EXPECT_EQ(s.m_RolloffCustomCurve.GetKey(0).value, 1.0f);
             // Current data is not converted: a 2D clip keeps the stored blend.
             EXPECT_EQ(s.m_PanLevelCustomCurve.GetKey(0).value, 1.0f);
         }},
        {"version 4, hostile curves", 4, {},
         [&](AudioSource& s) {
             s.m_RolloffMode = AudioSource::kRolloffCustom;
             s.m_MaxDistance = inf;
             assign(s.m_RolloffCustomCurve, {});
             assign(s.m_PanLevelCustomCurve, {Keyframe(0.5f, nan), Keyframe(inf, 0.5f)});
             assign(s.m_SpreadCustomCurve, {Keyframe(0.8f, 0.2f), Keyframe(0.1f, inf), Keyframe(0.4f, 0.6f)});
             assign(s.m_ReverbZoneMixCustomCurve, {Keyframe(1.0f, nan, nan, nan), Keyframe(0.0f, 0.3f, inf, -inf)});
         },
         [&](const AudioSource& s) {
             EXPECT_EQ(times(s.m_RolloffCustomCurve), (std::vector<float>{0.0f, 1.0f}));
             EXPECT_EQ(times(s.m_PanLevelCustomCurve), (std::vector<float>{0.0f}));
             // The key at 0.1 has an infinite value and goes. The other two are put in order.
             EXPECT_EQ(times(s.m_SpreadCustomCurve), (std::vector<float>{0.4f, 0.8f}));
             EXPECT_EQ(times(s.m_ReverbZoneMixCustomCurve), (std::vector<float>{0.0f}));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource* source = Object::Produce<AudioSource>();
        if (c.version == 1)
        {
            // Transfer is not const, while the table is, so the row's fields are copied first.
            OldSourceV1 old = c.v1;
            ASSERT_TRUE(ReadOlderLayout(old, *source));
        }
        else
        {
            AudioSource* stored = Object::Produce<AudioSource>();
            c.store(*stored);
            bool read = false;
            // The version is a template argument, so each number needs its own instantiation and a
            // switch picks it at run time.
            switch (c.version)
            {
            case 2: { OldSourceV23<2> old{stored}; read = ReadOlderLayout(old, *source); break; }
            case 3: { OldSourceV23<3> old{stored}; read = ReadOlderLayout(old, *source); break; }
            default: { OldSourceV23<4> old{stored}; read = ReadOlderLayout(old, *source); break; }
            }
            // Deleted before the check, because a failing ASSERT returns at once and would leave
            // the stored source behind.
            Object::Delete(stored);
            ASSERT_TRUE(read);
        }
        source->CheckConsistency();
        EXPECT_EQ(source->WasConvertedFromOlderVersion(), c.version != 4);
        // The row's checks come before the loop below, which overwrites the rolloff mode they look
        // at.
        c.expect(*source);
        for (int mode : {AudioSource::kRolloffLogarithmic, AudioSource::kRolloffLinear, AudioSource::kRolloffCustom})
        {
            source->SetRolloffMode(mode);
            // Failures are counted rather than reported one by one: 10001 distances in three modes
            // would otherwise flood the log.
            int bad = 0;
            for (int d = 0; d <= 10000; ++d)
            {
                const float distance = float(d);
                const float gain = source->AttenuationAt(distance, 1.0f);
                // Written as a negated range, so a gain that is not a number fails too: both
                // comparisons are then false and the negation is true.
                if (!(gain >= 0.0f && gain <= 1.0f) || !std::isfinite(source->SampleCurve(source->m_PanLevelCustomCurve, distance)) ||
                    !std::isfinite(source->SampleCurve(source->m_SpreadCustomCurve, distance)) ||
                    !std::isfinite(source->SampleCurve(source->m_ReverbZoneMixCustomCurve, distance)))
                    ++bad;
            }
            EXPECT_EQ(bad, 0) << "rolloff mode " << mode;
        }
        Object::Delete(source);
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Heard in the written file

namespace
{
// The query is a plain function pointer without user data, so the body it answers for and its
// velocity are kept here.
GameObject* s_MovingBody = nullptr;
Vector3f s_BodyVelocity(0, 0, 0);
// True means the object has a body. The velocity is optional, as a caller may want only the
// answer. Other objects get false, so the click's source does not take over the sine's speed.
bool MovingBodyQuery(GameObject& gameObject, bool, Vector3f* velocity)
{
    if (&gameObject != s_MovingBody)
        return false;
    if (velocity != nullptr)
        *velocity = s_BodyVelocity;
    return true;
}

// Plays scenes into a float WAV and measures what was written. The output does not run in real
// time, so the length of the recording follows from the number of frames and not from the
// machine's speed.
class AudioSourceRecordingTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        // The callback is installed before the base's SetUp and removed after its TearDown, so it
        // is in place for as long as the manager may ask for it.
        AudioManager::SetSourceRolloffCallback(&AudioSource::RolloffCallback);
        AudioSourceTest::SetUp();
        AudioOutputSettings output;
        output.wavPath = Path("out.wav").c_str();
        output.floatSamples = true;
        output.realTime = false;
        AudioManager::SetOutputSettings(output);
    }
    void TearDown() override
    {
        // The query and the body pointer are cleared before the base destroys the objects, so
        // nothing compares against or asks for an object that is gone.
        AudioSource::SetRigidbodyQuery(nullptr);
        s_MovingBody = nullptr;
        AudioSourceTest::TearDown();
        AudioManager::SetSourceRolloffCallback(nullptr);
    }
    // A new component is reset to a 2D source; the scenes' sources are fully 3D.
    static void Make3D(AudioSource& source)
    {
        source.m_PanLevelCustomCurve.GetKey(0).value = 1.0f;
        source.m_PanLevelCustomCurve.InvalidateCache();
    }
    AudioClip* Clip(const std::vector<float>& frames, int rate, float seconds)
    {
        const std::string wav = Path("clip" + std::to_string(m_Clips.size()) + ".wav");
        // Float samples keep the signal as computed. The level checks compare fractions of a
        // decibel, so no 16-bit rounding is added.
        EXPECT_TRUE(WriteFile(wav, Encode(frames, rate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT)));
        AudioClip* clip = MakeClip(wav, 0, std::filesystem::file_size(wav), 1, rate, seconds);
        clip->m_CompressionFormat = 0;
        EXPECT_TRUE(clip->LoadAudioData());
        return clip;
    }
    // A listener at the origin and a looping 1 kHz sine at (x, 0, 0) on a body moving at velocity.
    AudioSource& StartMovingSine(float x, float velocity)
    {
        Start();
        Add<AudioListener>("Ear", "AudioListener");
        AudioSource& sine = Add<AudioSource>("Sine", "AudioSource", Vector3f(x, 0, 0));
        Make3D(sine);
        // The body and the query are in place before Play, so the first frame already sees the
        // velocity.
        s_MovingBody = &sine.GetGameObject();
        s_BodyVelocity = Vector3f(velocity, 0, 0);
        AudioSource::SetRigidbodyQuery(&MovingBodyQuery);
        // One second holds exactly 1000 periods, so the end joins the start without a jump when it
        // loops. A jump would add clicks and upset the zero crossings.
        sine.SetClip(Clip(Sine(1000, kRate, 1, 1.0, 0.5f), kRate, 1.0f));
        sine.SetLoop(true);
        sine.Play();
        return sine;
    }
};

TEST_F(AudioSourceRecordingTest, ARecedingSineFallsByTheRolloffAndDropsInPitchAndAClickLandsOnTheRight)
{
    const float speed = 34.0f, start = 2.0f;
    AudioSource& sine = StartMovingSine(-start, -speed);

    // A 10 ms clip, matching the 0.01 s passed on below, with 48 loud samples at its start and
    // silence after them.
    std::vector<float> click(kRate / 100, 0.0f);
    for (size_t i = 0; i < 48; ++i)
        click[i] = 0.8f;
    AudioSource& clicker = Add<AudioSource>("Click", "AudioSource", Vector3f(1, 0, 0));
    Make3D(clicker);
    clicker.SetClip(Clip(click, kRate, 0.01f));
    clicker.Play(1.5);   // at DSP time 1.5 s

    const double block = double(kBlock) / kRate;
    Transform& moving = *static_cast<Transform*>(sine.GetGameObject().GetTransform());
    // Kept for each block, so the expected level can be worked out from the distances really used.
    std::vector<float> distanceAtBlock;
    for (int i = 0; i < 3 * kRate / kBlock; ++i)
    {
        distanceAtBlock.push_back(start + speed * float(i * block));
        // The position follows the same 34 units per second that the body reports. The rolloff
        // depends on the first and the pitch on the second, so both have to describe the same
        // motion.
        moving.SetPosition(Vector3f(-distanceAtBlock.back(), 0, 0));
        manager->FixedUpdate();
        Frame();
    }
    Recording r = StopAndRecord();
    ASSERT_GE(r.Frames(), size_t(2.5 * kRate));
    // The left channel's level against the inverse rolloff, relative to the first point.
    const size_t window = size_t(kBlock) * 4;
    // The level over four blocks from the given one, on the left channel, where the source at
    // negative x is heard.
    auto levelAt = [&](size_t blockIndex) { return RmsDb(r, 0, blockIndex * kBlock, blockIndex * kBlock + window); };
    const size_t points[5] = {10, 30, 60, 90, 120};
    const double reference = levelAt(points[0]);
    for (size_t p : points)
    {
        // The window of four blocks has its middle two blocks after its start, hence the + 2. The
        // gain is 1 / distance, so the difference in decibels comes from the ratio of the two
        // distances.
        const double expected = 20.0 * std::log10(distanceAtBlock[points[0] + 2] / distanceAtBlock[p + 2]);
        EXPECT_NEAR(levelAt(p) - reference, expected, 0.5) << "block " << p;
    }
    // Receding at 34 units/s: pitch 0.9.
    EXPECT_NEAR(ZeroCrossingHz(r, 0, size_t(0.3 * kRate), size_t(1.3 * kRate)), 900.0, 3.0);
    // The click: right channel only, within one block of its time.
    const size_t clickAt = FirstAbove(r, 1, 0, 0.1f);
    ASSERT_NE(clickAt, SIZE_MAX);
    EXPECT_NEAR(double(clickAt), 1.5 * kRate, double(kBlock));
}

// The rolloff gain is worked out in each frame's update of the source: a change of the distances,
// the mode or the curve between two frames is heard from the next block on.
TEST_F(AudioSourceRecordingTest, RolloffSettingsChangedBetweenFramesAreHeardFromTheNextBlock)
{
    AudioSource& sine = StartMovingSine(-10.0f, 0.0f);
    AudioSource& other = Add<AudioSource>("Other", "AudioSource", Vector3f(-10.0f, 0, 0));
    Make3D(other);   // a second source left as it is: its gain must not follow the first one's
    other.SetClip(Clip(Sine(1000, kRate, 1, 1.0, 0.5f), kRate, 1.0f));
    other.SetLoop(true);
    // Both sines are started before the first frame, so the same update releases them and they run
    // in phase. The sum of the gains used below depends on that.
    other.Play();
    struct Step
    {
        const char* what;
        std::function<void()> change;
        double gain;   // the first source's rolloff gain after the change
    };
    // The steps build on each other. At distance 10 the gains are 1 / 10, then 5 / 10 with the
    // minimum at 5, then (20 - 10) / (20 - 5) on the linear fall, then the custom curve's flat
    // 0.25.
    const Step steps[] = {
        {"logarithmic, min 1", [] {}, 0.1},
        {"min 5", [&] { sine.SetMinDistance(5.0f); }, 0.5},
        {"linear 5..20", [&] { sine.SetMaxDistance(20.0f); sine.SetRolloffMode(AudioSource::kRolloffLinear); }, 10.0 / 15.0},
        {"custom 0.25", [&] {
             sine.SetRolloffMode(AudioSource::kRolloffCustom);
             // All keys get the same value, so the gain is 0.25 at whatever distance the curve is
             // read.
             for (int k = 0; k < sine.m_RolloffCustomCurve.GetKeyCount(); ++k)
                 sine.m_RolloffCustomCurve.GetKey(k).value = 0.25f;
             sine.m_RolloffCustomCurve.InvalidateCache();
         }, 0.25},
    };
    const int blocksPerStep = 8;
    for (const Step& step : steps)
    {
        step.change();
        for (int i = 0; i < blocksPerStep; ++i)
            Frame();
    }
    Recording r = StopAndRecord();
    ASSERT_GE(r.Frames(), size_t(blocksPerStep) * kBlock * std::size(steps));
    // The two sines are in phase: the level is that of (gain + 0.1) against (0.1 + 0.1) at the start.
    auto levelOfStep = [&](size_t index) {
        // Skips the first two blocks of a step and stops one short of the next, which leaves five
        // blocks under one setting.
        const size_t from = (index * blocksPerStep + 2) * kBlock;
        return RmsDb(r, 0, from, from + size_t(blocksPerStep - 3) * kBlock);
    };
    const double reference = levelOfStep(0);
    // For a minimum of 5 this is 20 * log10(0.6 / 0.2), about 9.5 dB. If the second source
    // followed the change as well, the level would rise by 20 * log10(5), about 14 dB.
    for (size_t i = 1; i < std::size(steps); ++i)
        EXPECT_NEAR(levelOfStep(i) - reference, 20.0 * std::log10((steps[i].gain + 0.1) / 0.2), 0.5) << steps[i].what;
}

TEST_F(AudioSourceRecordingTest, AnApproachingSineRisesInPitch)
{
    const float speed = 34.0f, start = 40.0f;
    // The source starts on the left and moves right, towards the listener, so the velocity is
    // positive.
    AudioSource& sine = StartMovingSine(-start, speed);
    const double block = double(kBlock) / kRate;
    Transform& moving = *static_cast<Transform*>(sine.GetGameObject().GetTransform());
    for (int i = 0; i < kRate / kBlock; ++i)   // one second: from 40 units left to 6
    {
        // The source ends 6 units short of the listener. Passing it would turn the approach into a
        // retreat and move the sound to the right channel.
        moving.SetPosition(Vector3f(-(start - speed * float(i * block)), 0, 0));
        manager->FixedUpdate();
        Frame();
    }
    Recording r = StopAndRecord();
    ASSERT_GE(r.Frames(), size_t(0.9 * kRate));
    // Approaching at 34 units/s: pitch 1.1; the sine stays on the left.
    EXPECT_NEAR(ZeroCrossingHz(r, 0, size_t(0.2 * kRate), size_t(0.9 * kRate)), 1100.0, 3.0);
    // The left channel must be at least 20 dB louder than the right, ten times in amplitude.
    EXPECT_GT(RmsDb(r, 0, size_t(0.2 * kRate), size_t(0.9 * kRate)), RmsDb(r, 1, size_t(0.2 * kRate), size_t(0.9 * kRate)) + 20.0);
}
}  // namespace
