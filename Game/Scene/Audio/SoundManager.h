#pragma once
// The game's one player of sound effects, voices and music: the behaviour on the sound object
// (tagged SoundNames::kSoundTag, which the popup manager finds). Awake takes the object's own
// audio source as the music source, reads the three volumes from the preferences (0.5 when
// unset), makes four effect channels (child objects with an audio source each) and applies the
// music volume. One play operation per fixed cue (the clips the scene assigns), plus the generic
// plays for clips callers bring:
//
//     Sound                       (tagged "SoundManager", with an AudioSource: the music)
//     + Game.SoundManager cueClip20=&"resources/UI/click.tone" ...
//
//     sounds->PlayEffect(clip, false, false);      // round robin, the effect volume
//
// Channels (GetChannel by kind): FirstFree the first of channels 0-3 not playing; RoundRobin
// advances its index before use (the first play goes to channel 1) and takes that channel even
// while it plays; First channel 0; LastIfFree the last when it is not playing; None and any
// other kind none. A channel handed out is reset (pitch 1, no loop, time 0). PlayOneShot mixes
// into channel 0 without a reset. SetMusicVolume applies at once, the other two apply to later
// plays. PlayRandomVariant plays one of the four variant clips at most once per 0.2 s (a call in
// the cool-down is dropped). With fewer than four channels (before Awake) FirstFree gives none,
// and with fewer than four variant clips the variant play plays nothing, each with one warning
// through the engine's log (per manager). The click and popup cues log "SoundManager: click on
// channel N" ("popup open", "popup close"), or "SoundManager: click, no free channel" when none is
// free. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Scene/Audio/SoundNames.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/AudioClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
enum class SoundChannelKind : int32_t
{
    FirstFree = 0,
    None = 1,
    RoundRobin = 2,
    First = 3,
    LastIfFree = 4,
};

class SoundManager final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char* kSoundTag = SoundNames::kSoundTag;
    static constexpr int32_t kChannelCount = 4;
    static constexpr int32_t kVariantCount = 4;
    static constexpr float kVariantCooldown = 0.2f;
    static constexpr float kDefaultVolume = 0.5f;

    VexraEngine::AudioClip* cueClip01 = nullptr;
    // The four variant clips (a cv::Array<AudioClip*>, four empty entries until set): collections
    // of engine objects are held as objects, so that the class registers in programs without the
    // engine's classes; VariantClips and Channels give them typed.
    System::Object* variantClips = nullptr;
    VexraEngine::AudioClip* cueClip02 = nullptr;
    VexraEngine::AudioClip* cueClip03 = nullptr;
    VexraEngine::AudioClip* cueClip04 = nullptr;
    VexraEngine::AudioClip* cueClip05 = nullptr;
    VexraEngine::AudioClip* cueClip06 = nullptr;
    VexraEngine::AudioClip* cueClip07 = nullptr;
    VexraEngine::AudioClip* cueClip08 = nullptr;
    VexraEngine::AudioClip* cueClip09 = nullptr;
    VexraEngine::AudioClip* cueClip10 = nullptr;
    VexraEngine::AudioClip* cueClip11 = nullptr;
    VexraEngine::AudioClip* cueClip12 = nullptr;
    VexraEngine::AudioClip* cueClip13 = nullptr;
    VexraEngine::AudioClip* cueClip14 = nullptr;
    VexraEngine::AudioClip* cueClip15 = nullptr;
    VexraEngine::AudioClip* cueClip16 = nullptr;
    VexraEngine::AudioClip* cueClip17 = nullptr;
    VexraEngine::AudioClip* cueClip18 = nullptr;
    VexraEngine::AudioClip* cueClip19 = nullptr;
    // The click, the popup opening and closing, and two more cues.
    VexraEngine::AudioClip* cueClip20 = nullptr;
    VexraEngine::AudioClip* cueClip21 = nullptr;
    VexraEngine::AudioClip* cueClip22 = nullptr;
    VexraEngine::AudioClip* cueClip23 = nullptr;
    VexraEngine::AudioClip* cueClip24 = nullptr;
    // The four effect channels (a cv::List<AudioSource*>, empty until Awake).
    System::Object* channels = nullptr;
    VexraEngine::AudioSource* musicSource = nullptr;
    float effectVolume = 1.0f;
    float voiceVolume = 1.0f;
    float musicVolume = 1.0f;
    int32_t roundRobinIndex = 0;
    VexraEngine::WaitForSeconds* variantWait = nullptr;
    bool variantBusy = false;
    // The two warnings were given (once per manager).
    bool warnedChannels = false;
    bool warnedVariants = false;

    void Awake();
    cv::Array<VexraEngine::AudioClip*>* VariantClips();
    void SetVariantClips(cv::Array<VexraEngine::AudioClip*>* clips) { variantClips = clips; }
    cv::List<VexraEngine::AudioSource*>* Channels();

    void SetEffectVolume(float volume) { effectVolume = volume; }
    void SetVoiceVolume(float volume) { voiceVolume = volume; }
    void SetMusicVolume(float volume);

    // The channel for the kind (a SoundChannelKind value), reset; null when none.
    VexraEngine::AudioSource* GetChannel(int32_t kind);
    VexraEngine::AudioSource* GetChannel(SoundChannelKind kind) { return GetChannel(static_cast<int32_t>(kind)); }
    void PlayEffectClip(VexraEngine::AudioSource* channel, VexraEngine::AudioClip* clip);
    void PlayVoiceClip(VexraEngine::AudioSource* channel, VexraEngine::AudioClip* clip);
    void PlayOnChannel(VexraEngine::AudioClip* clip, bool loop, bool useVoiceVolume, SoundChannelKind kind);
    void PlayEffect(VexraEngine::AudioClip* clip, bool loop, bool useVoiceVolume)
    {
        PlayOnChannel(clip, loop, useVoiceVolume, SoundChannelKind::RoundRobin);
    }
    // The clip at SoundNames::kSoundFolder + name, on the first free channel.
    void PlayByName(cv::Str name, bool loop);
    void PlayOneShot(VexraEngine::AudioClip* clip);
    void PlayMusic(VexraEngine::AudioClip* clip);
    void ReplayMusic();
    void PlayRandomVariant();

    void PlayClick();
    void PlayPopupOpen();
    void PlayPopupClose();
    void PlayCue23() { PlayCue(cueClip23, SoundChannelKind::FirstFree); }
    void PlayCue10() { PlayCue(cueClip10, SoundChannelKind::RoundRobin); }
    void PlayCue19() { PlayCue(cueClip19, SoundChannelKind::RoundRobin); }
    void PlayCue01() { PlayCue(cueClip01, SoundChannelKind::RoundRobin); }
    void PlayCue02() { PlayCue(cueClip02, SoundChannelKind::RoundRobin); }
    void PlayCue03() { PlayCue(cueClip03, SoundChannelKind::RoundRobin); }
    void PlayCue04() { PlayCue(cueClip04, SoundChannelKind::RoundRobin); }
    void PlayCue11() { PlayCue(cueClip11, SoundChannelKind::RoundRobin); }
    void PlayCue12() { PlayCue(cueClip12, SoundChannelKind::RoundRobin); }
    void PlayCue13() { PlayCue(cueClip13, SoundChannelKind::RoundRobin); }
    void PlayCue14() { PlayCue(cueClip14, SoundChannelKind::RoundRobin); }
    void PlayCue15() { PlayCue(cueClip15, SoundChannelKind::RoundRobin); }
    void PlayCue16() { PlayCue(cueClip16, SoundChannelKind::FirstFree); }
    void PlayCue18() { PlayCue(cueClip18, SoundChannelKind::RoundRobin); }
    void PlayCue17() { PlayCue(cueClip17, SoundChannelKind::RoundRobin); }
    void PlayCue06() { PlayCue(cueClip06, SoundChannelKind::RoundRobin); }
    void PlayCue07() { PlayCue(cueClip07, SoundChannelKind::RoundRobin); }
    void PlayCue08() { PlayCue(cueClip08, SoundChannelKind::RoundRobin); }
    void PlayCue05() { PlayCue(cueClip05, SoundChannelKind::RoundRobin); }
    void PlayCue24() { PlayCue(cueClip24, SoundChannelKind::RoundRobin); }
    void PlayCue09() { PlayCue(cueClip09, SoundChannelKind::RoundRobin); }

    // The battle's named cues, as the play controller asks them: a battle's start and end, a
    // hazard's impact and the party's exit. Least form until the battle's sounds are assigned
    // clips (the sound manager's own work on them replaces this): each cue asked is recorded in
    // battleCues (its BattleCue number, in order) and nothing plays.
    enum BattleCue : int32_t
    {
        kBattleStartCue = 1,
        kBattleEndCue = 2,
        kImpactCue = 3,
        kExitCue = 4,
    };
    // The battle cues asked, in order (a cv::List<int32_t>, made at the first).
    cv::List<int32_t>* battleCues = nullptr;
    void PlayBattleStartCue() { RecordBattleCue(kBattleStartCue); }
    void PlayBattleEndCue() { RecordBattleCue(kBattleEndCue); }
    void PlayImpactCue() { RecordBattleCue(kImpactCue); }
    void PlayExitCue() { RecordBattleCue(kExitCue); }
    // The sound manager of the scene: the tagged sound object's; null when there is none.
    static SoundManager* FindInScene();

    CV_CLASS(SoundManager, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(cueClip01, cueClip02, cueClip03, cueClip04, cueClip05, cueClip06, cueClip07,
                           cueClip08, cueClip09, cueClip10, cueClip11, cueClip12, cueClip13, cueClip14, cueClip15,
                           cueClip16, cueClip17, cueClip18, cueClip19, cueClip20, cueClip21, cueClip22, cueClip23,
                           cueClip24),
             CV_NONSERIALIZED(variantClips, channels, musicSource, effectVolume, voiceVolume, musicVolume, roundRobinIndex, variantWait,
                              variantBusy, warnedChannels, warnedVariants, battleCues),
             CV_METHODS(Awake, SetEffectVolume, SetVoiceVolume, SetMusicVolume, PlayEffect, PlayByName, PlayOneShot,
                        PlayMusic, ReplayMusic, PlayRandomVariant, PlayClick, PlayPopupOpen, PlayPopupClose, PlayCue23,
                        PlayCue10, PlayCue19, PlayCue01, PlayCue02, PlayCue03, PlayCue04, PlayCue11, PlayCue12,
                        PlayCue13, PlayCue14, PlayCue15, PlayCue16, PlayCue18, PlayCue17, PlayCue06, PlayCue07,
                        PlayCue08, PlayCue05, PlayCue24, PlayCue09, PlayBattleStartCue, PlayBattleEndCue,
                        PlayImpactCue, PlayExitCue));

private:
    // The cue on the kind's channel at the effect volume; the channel's index, or -1 for none.
    int32_t PlayCue(VexraEngine::AudioClip* clip, SoundChannelKind kind);
    void PlayTraced(VexraEngine::AudioClip* clip, const char* what);
    cv::Coroutine VariantCooldown();
    void WarnOnce(bool& warned, const char* text);
    void RecordBattleCue(int32_t cue);
};
}  // namespace Game
