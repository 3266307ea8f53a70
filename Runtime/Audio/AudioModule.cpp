/*
 * Forwards the engine's audio calls and frame stages to the audio manager, the sound manager and
 * the registered video players. The stage functions at the end go through the installed IAudio to
 * an AudioModule, which holds no state of its own and looks the managers up on each call, so a
 * missing manager gives a no-op or a fallback result. The video player list, the filter services
 * and the stage queries are file-level state that outlives the module. InitializeAudioModule must
 * run before the stages do anything, and CleanupAudioModule turns them back into no-ops.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// The list is built on the first call, so a player can register before this file's other globals
// are initialised.
AudioList<AudioVideoPlayer>& VideoPlayers()
{
    static AudioList<AudioVideoPlayer> players;
    return players;
}
AudioCustomFilterServices s_FilterServices;
// Optional gates for the fixed-step and video stages; a null query leaves its stage ungated.
bool (*s_FramePlaying)() = nullptr;
bool (*s_DeviceReady)() = nullptr;

template <class F>
void ForEachVideoPlayer(F&& f)
{
    AudioList<AudioVideoPlayer>& players = VideoPlayers();
    for (AudioListNode<AudioVideoPlayer>* node = players.First(); node != nullptr;)
    {
        // The successor is read before the callback runs, so a callback may unregister its own
        // player, which frees this node. It must not unregister the player that comes next,
        // because that node is already held.
        AudioListNode<AudioVideoPlayer>* next = players.After(node);
        f(*node->GetOwner());
        node = next;
    }
}

// The video players' links live beside the registry, one per registered player.
struct VideoPlayerLink
{
    explicit VideoPlayerLink(AudioVideoPlayer* player) : link(player) {}
    AudioListNode<AudioVideoPlayer> link;
};

class AudioModule final : public IAudio
{
public:
    void SetListenerPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->SetListenerPause(pause);
    }
    void SetPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->SetPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->Update();
        // This has its own null check, so the sounds are updated even when there is no audio
        // manager. When both exist the manager goes first.
        if (SoundManager* sounds = GetSoundManager())
            sounds->Update();
    }
    void NotifyVideoPlayersQuit() override { ForEachVideoPlayer([](AudioVideoPlayer& p) { p.OnQuit(); }); }
    void UpdateVideoPlayers() override
    {
        ForEachVideoPlayer([](AudioVideoPlayer& p) {
            // Cleared for every player, with or without a pending frame, and before OnFrame, so a
            // flag that OnFrame sets lasts until the next pass.
            p.m_FrameFlag = false;
            if (p.HasPendingFrame())
                p.OnFrame();
        });
    }
    void NotifyVideoPlayersSceneLoaded() override { ForEachVideoPlayer([](AudioVideoPlayer& p) { p.OnSceneLoaded(); }); }
    void VideoPlayerHook4() override {}
    void VideoPlayerHook5() override {}
    void* CreateStreamedClip() override { return nullptr; }
    bool IsPlayableExtension(const char*) override { return false; }
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override
    {
        // The true flag is the only difference from GetExistingCustomFilterDSP, which passes
        // false.
        return filter != nullptr && s_FilterServices.getDSP != nullptr ? s_FilterServices.getDSP(filter, true) : nullptr;
    }
    AudioCustomFilter* CreateCustomFilter(Behaviour* behaviour) override
    {
        return s_FilterServices.create != nullptr ? s_FilterServices.create(behaviour) : nullptr;
    }
    void DestroyCustomFilter(AudioCustomFilter* filter) override
    {
        if (filter != nullptr && s_FilterServices.destroy != nullptr)
            s_FilterServices.destroy(filter);
    }
    FMOD::DSP* GetExistingCustomFilterDSP(AudioCustomFilter* filter) override
    {
        return filter != nullptr && s_FilterServices.getDSP != nullptr ? s_FilterServices.getDSP(filter, false) : nullptr;
    }
    FMOD_RESULT SetDSPBypass(FMOD::DSP* dsp, bool bypass) override
    {
        return dsp != nullptr ? dsp->setBypass(bypass) : FMOD_ERR_INVALID_PARAM;
    }
    // The mode is cast without a range check, so the caller must pass a valid AwakeFromLoadMode
    // value.
    void AwakeAudioManager(int32_t mode) override
    {
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->AwakeFromLoad(AwakeFromLoadMode(mode));
    }
    bool SetOutputDriverByGUID(const FMOD_GUID* guid) override
    {
        AudioManager* manager = GetAudioManagerIfExists();
        return manager != nullptr && manager->SetOutputDriverByGUID(guid);
    }
    // The manager keeps no pending driver of its own: the next start uses the default device.
    void SetPendingDriverGUID(const FMOD_GUID*) override {}
    int32_t GetNumOutputDrivers() override
    {
        AudioManager* manager = GetAudioManagerIfExists();
        return manager != nullptr ? manager->GetNumOutputDrivers() : 0;
    }
    bool IsAudioDisabled() override
    {
        AudioManager* manager = GetAudioManagerIfExists();
        // No manager counts as disabled, in line with the zero driver count above.
        return manager == nullptr || manager->IsAudioDisabled();
    }
};
}  // namespace

// Allocates a link that holds a plain pointer to the player, so the player must unregister before
// it is destroyed. Duplicates are not checked: a player registered twice is visited twice in each
// pass and needs two unregister calls.
void RegisterAudioVideoPlayer(AudioVideoPlayer& player)
{
    VideoPlayerLink* link = VEXRA_NEW(VideoPlayerLink, MemLabel::Audio)(&player);
    VideoPlayers().PushBack(link->link);
}

void UnregisterAudioVideoPlayer(AudioVideoPlayer& player)
{
    AudioList<AudioVideoPlayer>& players = VideoPlayers();
    for (AudioListNode<AudioVideoPlayer>* node = players.First(); node != nullptr; node = players.After(node))
        if (node->GetOwner() == &player)
        {
            // The node is the first and only member of VideoPlayerLink, so both share one address
            // and the cast recovers the allocation to free. A member or base placed ahead of it
            // would break this.
            VideoPlayerLink* link = reinterpret_cast<VideoPlayerLink*>(node);
            VEXRA_DELETE(link, MemLabel::Audio);
            // Leaves at once because the loop's step would read the freed node. A player that was
            // never registered falls out of the loop with no effect.
            return;
        }
}

void RegisterAudioClasses(TypeRegistry& registry)
{
    RegisterClass(registry, AudioManager::MakeRegistration(11));
    RegisterClass(registry, SampleClip::MakeRegistration(271));
    RegisterClass(registry, AudioClip::MakeRegistration(83));
    RegisterClass(registry, AudioBehaviour::MakeRegistration(180, true));
    RegisterClass(registry, AudioSource::MakeRegistration(82));
    RegisterClass(registry, AudioListener::MakeRegistration(81));
}

// Replaces the whole set by copy; a null entry makes the matching module call return null or do
// nothing.
void SetAudioCustomFilterServices(const AudioCustomFilterServices& services) { s_FilterServices = services; }

void SetAudioStageQueries(bool (*framePlaying)(), bool (*deviceReady)())
{
    s_FramePlaying = framePlaying;
    s_DeviceReady = deviceReady;
}

void InitializeAudioModule()
{
    // A second call is a no-op while an interface is installed.
    if (GetIAudio() != nullptr)
        return;
    // The manager installs this callback when it starts the kit, so it has to be set before the
    // manager awakes.
    AudioManager::SetSourceRolloffCallback(&AudioSource::RolloffCallback);
    InstallAudioCustomFilters();
    SetIAudio(VEXRA_NEW(AudioModule, MemLabel::Audio)());
}

void CleanupAudioModule()
{
    IAudio* module = GetIAudio();
    if (module == nullptr)
        return;
    // Unpublished before the delete, so GetIAudio no longer hands out the module while it is being
    // destroyed. The cast below requires the installed interface to be the AudioModule made by
    // InitializeAudioModule.
    SetIAudio(nullptr);
    VEXRA_DELETE(static_cast<AudioModule*>(module), MemLabel::Audio);
}

void AudioFixedUpdateStage()
{
    // With a query set, fixed steps are skipped while it returns false; AudioUpdateStage has no
    // such gate and runs every time it is called.
    if (s_FramePlaying != nullptr && !s_FramePlaying())
        return;
    if (IAudio* audio = GetIAudio())
        audio->FixedUpdate();
}

void AudioUpdateStage()
{
    if (IAudio* audio = GetIAudio())
        audio->Update();
}

void VideoAudioStage()
{
    // While the device query returns false no player is visited, so frame flags keep their values
    // and pending frames wait for a later pass.
    if (s_DeviceReady != nullptr && !s_DeviceReady())
        return;
    if (IAudio* audio = GetIAudio())
        audio->UpdateVideoPlayers();
}
