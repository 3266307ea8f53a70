#pragma once
// The engine side of a script that reads audio: a behaviour whose script has
// "OnAudioFilterRead(float[] data, int channels)" gets a kit DSP whose read callback hands each
// block to that method on the kit's mixer thread and copies the result to the output.
//
//     AudioCustomFilter* filter = GetAudioCustomFilter(behaviour, true);   // made on first want
//     FMOD::DSP* dsp = filter->GetDSP();                 // created bypassed; bypass follows enable
//     group->addDSP(dsp, 0);                              // a source's wet group or the listener's
//
// Ownership: the behaviour holds its filter (MonoBehaviour::GetAudioCustomFilter); the filter is
// made here and freed when the behaviour goes (MonoBehaviour's destroy hook). Main thread only,
// except ReadCallback, which runs on the mixer thread and holds the manager's filter-buffer lock
// for the whole script call, so filters run one at a time. The script sees the behaviour's
// enabled state through an atomic the enable hook keeps; a disabled filter leaves the block alone.
#include <atomic>

#include "Kits/FMOD/FMOD.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class AudioListener;
class AudioSource;
class GameObject;
class MonoBehaviour;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour& behaviour);
    ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // The DSP, created (bypassed while the behaviour is disabled) when missing; null while audio
    // is disabled or the kit refuses it.
    FMOD::DSP* GetDSP();
    FMOD::DSP* GetExistingDSP() const { return m_System == GetFMODSystem() ? m_DSP : nullptr; }
    // Stops a source that plays through the filter and releases the DSP.
    void Cleanup();
    void SetEnabled(bool enabled);

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    bool IsInCallback() const { return m_InCallback.load(std::memory_order_acquire); }

    // The kit's read callback (mixer thread).
    static FMOD_RESULT ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels,
                                    int outChannels);

    // Kept across a kit reset.
    bool m_SavedBypassState = false;
    // The source whose effect chain, or whose sound, the filter is; the listener it is attached to.
    AudioSource* m_Source = nullptr;
    AudioListener* m_Listener = nullptr;

private:
    void Init();
    void ForgetDSPOfAClosedKit();

    const char* m_Domain = nullptr;
    FMOD::DSP* m_DSP = nullptr;
    FMOD::System* m_System = nullptr;   // the kit system the DSP belongs to
    MonoBehaviour* m_Behaviour = nullptr;
    std::atomic<bool> m_InCallback{false};
    std::atomic<bool> m_Enabled{false};
};

// The filter of a behaviour: null unless its script has "OnAudioFilterRead" and its game object
// is active; `create` makes a missing one.
AudioCustomFilter* GetAudioCustomFilter(MonoBehaviour& behaviour, bool create);
// The filters of a game object's script behaviours, in component order.
void GatherAudioCustomFilters(GameObject& gameObject, bool create, dynamic_array<AudioCustomFilter*>& out);
// Installs the behaviour hooks and the sources' filter provider (the audio module's start-up).
void InstallAudioCustomFilters();

// The warning a source or listener logs when the other one already uses the filter.
inline constexpr const char* kSharedScriptFilterWarning =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
    "instantiated separately, the custom script DSP filter components may only be used by either the AudioSource or "
    "AudioListener at a time. In this case it was attached to the AudioListener first, so it remains connected to "
    "this.";
