/*
 * Plays effects, voices and music through a small pool of audio sources plus one separate music
 * source. Most plays follow one path: GetChannel picks a source and resets it, then a play method
 * sets volume and clip and starts it; a null channel means the sound is dropped. Awake fills the
 * pool and reads the volumes, so it has to run before sounds can be heard. Effect and voice
 * volumes are read at each play, while the music volume is also pushed to its source when it
 * changes.
 */
#include "Game/Scene/Audio/SoundManager.h"

#include <string>

#include "Game/Common/Utf8Text.h"
#include "Game/Scene/SceneObjects.h"

namespace Game
{
// The field is untyped and the cast unchecked, so it must hold nothing but this array type. The
// array made here has four null entries, which is enough to pass the length check in
// PlayRandomVariant.
cv::Array<VexraEngine::AudioClip*>* SoundManager::VariantClips()
{
    if (variantClips == nullptr)
        variantClips = cv::Array<VexraEngine::AudioClip*>::New(kVariantCount);
    return static_cast<cv::Array<VexraEngine::AudioClip*>*>(variantClips);
}

// Made on first use, so that code running before Awake finds an empty list instead of null.
cv::List<VexraEngine::AudioSource*>* SoundManager::Channels()
{
    if (channels == nullptr)
        channels = cv::New<cv::List<VexraEngine::AudioSource*>>();
    return static_cast<cv::List<VexraEngine::AudioSource*>*>(channels);
}

void SoundManager::Awake()
{
    VexraEngine::Transform* own = get_transform();
    musicSource = GetComponent<VexraEngine::AudioSource>();
    effectVolume = VexraEngine::PlayerPrefs::GetFloat(cv::Str(SoundNames::kEffectVolumeKey), kDefaultVolume);
    voiceVolume = VexraEngine::PlayerPrefs::GetFloat(cv::Str(SoundNames::kVoiceVolumeKey), kDefaultVolume);
    musicVolume = VexraEngine::PlayerPrefs::GetFloat(cv::Str(SoundNames::kMusicVolumeKey), kDefaultVolume);
    for (int32_t i = 0; i < kChannelCount; ++i)
    {
        auto* channelObject = cv::New<VexraEngine::GameObject>();
        VexraEngine::GameObject::Internal_CreateGameObject(channelObject, cv::Str(SoundNames::kChannelObjectName));
        channelObject->get_transform()->set_parent(own);
        // The order of adding is the channel number that GetChannel and the log lines use.
        Channels()->Add(channelObject->AddComponent<VexraEngine::AudioSource>());
    }
    SetMusicVolume(musicVolume);
    // One wait object serves every cool-down of this manager.
    variantWait = cv::New<VexraEngine::WaitForSeconds>(kVariantCooldown);
}

// The value is kept even without a live music source, and PlayMusic applies it again.
void SoundManager::SetMusicVolume(float volume)
{
    musicVolume = volume;
    if (IsLiveObject(musicSource))
        musicSource->set_volume(volume);
}

// Repeats are kept: start, impact, impact records 1, 3, 3.
void SoundManager::RecordBattleCue(int32_t cue)
{
    if (battleCues == nullptr)
        battleCues = cv::New<cv::List<int32_t>>();
    battleCues->Add(cue);
}

SoundManager* SoundManager::FindInScene()
{
    // A scene whose project has no sound tag has no sound manager either (the lookup raises).
    VexraEngine::GameObject* object = nullptr;
    try
    {
        object = VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(kSoundTag));
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
    if (!IsLiveObject(object))
        return nullptr;
    SoundManager* sounds = object->GetComponent<SoundManager>();
    return IsLiveObject(sounds) ? sounds : nullptr;
}

// The caller passes the flag by reference, so each kind of warning is silenced on its own.
void SoundManager::WarnOnce(bool& warned, const char* text)
{
    if (warned)
        return;
    warned = true;
    VexraEngine::Debug::LogWarning(cv::Str(text), this);
}

// Callers must expect null. Every kind that finds a channel goes through the same liveness check
// and reset at the end.
VexraEngine::AudioSource* SoundManager::GetChannel(int32_t kind)
{
    cv::List<VexraEngine::AudioSource*>* pool = Channels();
    const int32_t count = pool->get_Count();
    VexraEngine::AudioSource* channel = nullptr;
    switch (static_cast<SoundChannelKind>(kind))
    {
        case SoundChannelKind::FirstFree:
            // Exactly channels 0 to 3; fewer (before Awake) give none.
            if (count < kChannelCount)
            {
                WarnOnce(warnedChannels, "SoundManager: no free channel, the channels are not made yet (Awake has not run)");
                return nullptr;
            }
            // Stops at the first idle source: with channels 0 and 1 playing it takes 2. With all
            // four playing the result is null, without a warning.
            for (int32_t i = 0; i < kChannelCount && channel == nullptr; ++i)
                if (VexraEngine::AudioSource* candidate = (*pool)[i]; IsLiveObject(candidate) && !candidate->get_isPlaying())
                    channel = candidate;
            break;
        case SoundChannelKind::RoundRobin:
            // An empty pool has to leave here, as the count is the divisor below.
            if (count == 0)
                return nullptr;
            // With four channels and the index starting at 0, successive plays use 1, 2, 3, 0.
            roundRobinIndex = (roundRobinIndex + 1) % count;
            channel = (*pool)[roundRobinIndex];
            break;
        case SoundChannelKind::First:
            channel = count > 0 ? (*pool)[0] : nullptr;
            break;
        case SoundChannelKind::LastIfFree:
            // With four channels this is channel 3; while it plays, channel stays null and the
            // sound is dropped.
            if (count > 0 && !(*pool)[count - 1]->get_isPlaying())
                channel = (*pool)[count - 1];
            break;
        default:
            return nullptr;
    }
    if (!IsLiveObject(channel))
        return nullptr;
    // Undoes what the last play left behind. PlayOnChannel may have set looping, and
    // PlayEffectClip never sets it, so without the reset a short cue could repeat forever.
    channel->set_pitch(1.0f);
    channel->set_loop(false);
    channel->set_time(0.0f);
    return channel;
}

void SoundManager::PlayEffectClip(VexraEngine::AudioSource* channel, VexraEngine::AudioClip* clip)
{
    if (!IsLiveObject(channel))
        return;
    // Set at the moment of playing, so a later SetEffectVolume does not change a sound already
    // started.
    channel->set_volume(effectVolume);
    channel->set_clip(clip);
    channel->Play();
}

void SoundManager::PlayVoiceClip(VexraEngine::AudioSource* channel, VexraEngine::AudioClip* clip)
{
    if (!IsLiveObject(channel))
        return;
    channel->set_volume(voiceVolume);
    channel->set_clip(clip);
    channel->Play();
}

void SoundManager::PlayOnChannel(VexraEngine::AudioClip* clip, bool loop, bool useVoiceVolume, SoundChannelKind kind)
{
    VexraEngine::AudioSource* channel = GetChannel(kind);
    if (!IsLiveObject(channel))
        return;
    channel->set_clip(clip);
    // Has to follow GetChannel, which turns looping off.
    channel->set_loop(loop);
    channel->set_volume(useVoiceVolume ? voiceVolume : effectVolume);
    channel->Play();
}

void SoundManager::PlayByName(cv::Str name, bool loop)
{
    std::string path = SoundNames::kSoundFolder;
    // The name is appended to the folder as UTF-8; a null or empty name leaves the bare folder as
    // the path to load.
    if (!cv::Str::IsNullOrEmpty(name))
        AppendUTF8(path, name.Get()->Chars(), name.Get()->Length());
    auto* clip = cv::As<VexraEngine::AudioClip>(VexraEngine::Resources::Load(cv::Str(path.c_str())));
    // A resource that is missing or is not an audio clip ends here, before a channel is taken and
    // reset.
    if (!IsLiveObject(clip))
        return;
    PlayOnChannel(clip, loop, false, SoundChannelKind::FirstFree);
}

// Uses the voice volume, and does not go through GetChannel, so whatever channel 0 is playing
// keeps its clip and settings.
void SoundManager::PlayOneShot(VexraEngine::AudioClip* clip)
{
    cv::List<VexraEngine::AudioSource*>* pool = Channels();
    if (pool->get_Count() == 0 || !IsLiveObject((*pool)[0]))
        return;
    (*pool)[0]->PlayOneShot(clip, voiceVolume);
}

void SoundManager::PlayMusic(VexraEngine::AudioClip* clip)
{
    if (!IsLiveObject(musicSource))
        return;
    musicSource->set_clip(clip);
    musicSource->set_loop(true);
    musicSource->set_volume(musicVolume);
    musicSource->Play();
}

// Starts the source again with the clip, loop and volume it already has.
void SoundManager::ReplayMusic()
{
    if (IsLiveObject(musicSource))
        musicSource->Play();
}

// variantBusy holds from the coroutine's first step until it resumes after the wait;
// PlayRandomVariant drops calls in between.
cv::Coroutine SoundManager::VariantCooldown()
{
    variantBusy = true;
    co_yield variantWait;
    variantBusy = false;
}

void SoundManager::PlayRandomVariant()
{
    if (variantBusy)
        return;
    cv::Array<VexraEngine::AudioClip*>* clips = VariantClips();
    // SetVariantClips can put in a shorter array; three clips would let the index below run past
    // the end, so the play is refused.
    if (clips->Length() < kVariantCount)
    {
        WarnOnce(warnedVariants, "SoundManager: the variant play needs four variant clips; nothing played");
        return;
    }
    // Started before a channel is sought, so the cool-down runs even when all channels are busy
    // and nothing is heard.
    StartCoroutine(VariantCooldown());
    VexraEngine::AudioSource* channel = GetChannel(SoundChannelKind::FirstFree);
    const int32_t index = VexraEngine::Random::Range(0, kVariantCount);
    PlayEffectClip(channel, (*clips)[index]);
}

// GetChannel gives only the source, so its number is looked up in the pool afterwards; PlayTraced
// needs it for the log.
int32_t SoundManager::PlayCue(VexraEngine::AudioClip* clip, SoundChannelKind kind)
{
    VexraEngine::AudioSource* channel = GetChannel(kind);
    if (!IsLiveObject(channel))
        return -1;
    PlayEffectClip(channel, clip);
    return Channels()->IndexOf(channel);
}

// Logs whether or not the clip found a channel, so a dropped sound also leaves a line.
void SoundManager::PlayTraced(VexraEngine::AudioClip* clip, const char* what)
{
    const int32_t index = PlayCue(clip, SoundChannelKind::FirstFree);
    VexraEngine::Debug::Log(cv::Str(("SoundManager: " + std::string(what) +
                                     (index >= 0 ? " on channel " + std::to_string(index) : std::string(", no free channel")))
                                        .c_str()));
}

// These three take a free channel only, so they never cut off a playing sound, but are dropped
// when all four are busy.
void SoundManager::PlayClick() { PlayTraced(cueClip20, "click"); }
void SoundManager::PlayPopupOpen() { PlayTraced(cueClip21, "popup open"); }
void SoundManager::PlayPopupClose() { PlayTraced(cueClip22, "popup close"); }
}  // namespace Game
