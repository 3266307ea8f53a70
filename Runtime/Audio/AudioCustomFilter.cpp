/*
 * Runs a script's audio method as a DSP in the FMOD graph. A filter is made when a source or
 * listener asks for one; its constructor tries to create the DSP, whose user data points back at
 * the filter. On the mixer thread ReadCallback finds the filter that way, copies the block into a
 * managed array shared by the filters, invokes the script and copies the array to the output. The
 * behaviour hooks carry enable changes and destruction to the filter, and Cleanup detaches it from
 * the kit before its memory goes.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/FMODUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/GameObject.h"

#define VEXRA_AUDIO_SOURCE_FILE "Runtime/Audio/AudioCustomFilter"

namespace
{
// The managed block handed to scripts, held while its length stays the same; guarded by the
// manager's filter-buffer lock.
ScriptingGCHandle s_FilterArray;
int32_t s_FilterArrayLength = -1;

// Returns the shared block, allocating only when the length changes or the handle no longer
// resolves. With 1024 frames of 2 channels the length is 2048, and later blocks of that size reuse
// the array; a switch to 6 channels asks for 6144 and replaces it. A script that keeps a reference
// therefore sees later blocks written over it.
ScriptingArrayPtr FilterArray(int32_t length)
{
    if (s_FilterArrayLength == length)
        if (ScriptingObject* held = ScriptingGCHandle::Resolve(s_FilterArray))
            return reinterpret_cast<ScriptingArrayPtr>(held);
    const CommonScriptingClasses& common = GetMonoScriptCache();
    ScriptingClassPtr single = common.floatSingle != nullptr ? common.floatSingle : cv::corlib::Single();
    ScriptingArrayPtr array = ScriptingArray::New(single, sizeof(float), length);
    // A failed allocation leaves the old handle and length in place, so a later request for the
    // old length still finds its array.
    if (array == nullptr)
        return nullptr;
    ScriptingGCHandle::Release(s_FilterArray);
    ScriptingGCHandle::AcquireStrong(s_FilterArray, reinterpret_cast<ScriptingObject*>(array));
    s_FilterArrayLength = length;
    return array;
}

// A behaviour without a filter needs nothing here, because a filter made later reads the enabled
// state in its constructor.
void BehaviourEnabledChanged(MonoBehaviour& behaviour, bool enabled)
{
    if (AudioCustomFilter* filter = behaviour.GetAudioCustomFilter())
        filter->SetEnabled(enabled);
}

// The behaviour lets go of the pointer before the delete, so nothing that runs during the filter's
// cleanup can reach it through the behaviour.
void BehaviourDestroyed(MonoBehaviour& behaviour)
{
    AudioCustomFilter* filter = behaviour.GetAudioCustomFilter();
    behaviour.SetAudioCustomFilter(nullptr);
    VEXRA_DELETE(filter, MemLabel::Audio);
}

void SourceFilterProvider(GameObject& gameObject, bool create, dynamic_array<FMOD::DSP*>& out)
{
    AudioSource* source = gameObject.QueryComponent<AudioSource>();
    dynamic_array<AudioCustomFilter*> filters(MemLabel::TempAlloc);
    GatherAudioCustomFilters(gameObject, create, filters);
    for (AudioCustomFilter* filter : filters)
    {
        // A filter's DSP sits in one place at a time, so one held by a listener is left out of the
        // source's list. The warning is logged only when there is a source to name.
        if (filter->m_Listener != nullptr)
        {
            if (source != nullptr)
                WarningStringObject(kSharedScriptFilterWarning, source->GetInstanceID());
            continue;
        }
        FMOD::DSP* dsp = create ? filter->GetDSP() : filter->GetExistingDSP();
        if (dsp == nullptr)
            continue;
        // Cleanup later uses this to stop a source that is playing the DSP itself.
        filter->m_Source = source;
        out.push_back(dsp);
    }
}
}  // namespace

AudioCustomFilter::AudioCustomFilter(MonoBehaviour& behaviour) : m_Behaviour(&behaviour)
{
    // Must come before Init, which derives the DSP's first bypass state from the flag. The
    // behaviour's own enabled flag is not enough: it must also be added to its manager.
    m_Enabled.store(behaviour.GetEnabled() && behaviour.IsAddedToManager(), std::memory_order_release);
    Init();
}

AudioCustomFilter::~AudioCustomFilter() { Cleanup(); }

// Leaves m_DSP null when audio is unavailable or creation fails, so the next GetDSP tries again.
// An existing DSP is kept.
void AudioCustomFilter::Init()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr || m_DSP != nullptr)
        return;
    FMOD_DSP_DESCRIPTION description;
    std::memset(&description, 0, sizeof(description));
    description.read = &AudioCustomFilter::ReadCallback;
    // ReadCallback gets the filter back from this raw pointer, so the filter has to outlive its
    // DSP.
    description.userdata = this;
    if (!FMOD_CHECK_RESULT(manager->GetFMODSystem()->createDSP(&description, &m_DSP),
                           "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)"))
    {
        m_DSP = nullptr;
        return;
    }
    m_System = manager->GetFMODSystem();
    m_DSP->setBypass(!m_Enabled.load(std::memory_order_acquire));
    // Taken here because the mixer thread needs it to attach itself before it can run managed
    // code.
    m_Domain = Scripting::GetDomain();
}

FMOD::DSP* AudioCustomFilter::GetDSP()
{
    // Has to precede the null test: a stale pointer would keep Init from running and be handed
    // out.
    ForgetDSPOfAClosedKit();
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::SetEnabled(bool enabled)
{
    // Stored even without a DSP, so a later Init picks it up. ReadCallback also tests it, which
    // covers a block that starts before the bypass is set.
    m_Enabled.store(enabled, std::memory_order_release);
    ForgetDSPOfAClosedKit();
    if (m_DSP != nullptr)
        FMOD_CHECK_RESULT(m_DSP->setBypass(!enabled), "m_DSP->setBypass(!enabled)");
}

void AudioCustomFilter::ForgetDSPOfAClosedKit()
{
    // The kit frees its units when it closes: a DSP of a system that is gone is only forgotten.
    if (m_DSP != nullptr && m_System != GetFMODSystem())
    {
        m_DSP = nullptr;
        m_Source = nullptr;
        m_Listener = nullptr;
    }
}

void AudioCustomFilter::Cleanup()
{
    ForgetDSPOfAClosedKit();
    if (m_DSP == nullptr)
        return;
    // Only a source whose sound is this DSP is stopped; one that merely has the filter in its
    // effect chain plays on.
    if (m_Source != nullptr && m_Source->GetPlayingDSP() == m_DSP)
        m_Source->Stop(true);
    // The kit's release waits for a mix in progress, so no callback runs on this filter afterwards.
    FMOD_CHECK_RESULT(m_DSP->release(), "m_DSP->release()");
    m_DSP = nullptr;
    m_Source = nullptr;
    m_Listener = nullptr;
}

// Each path answers FMOD_OK, so a script's exception is logged but does not reach the kit as a
// mixing error.
FMOD_RESULT AudioCustomFilter::ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length,
                                            int inChannels, int outChannels)
{
    void* user = nullptr;
    FMOD::DSP* dsp = reinterpret_cast<FMOD::DSP*>(state->instance);
    if (dsp == nullptr || dsp->getUserData(&user) != FMOD_OK || user == nullptr)
        return FMOD_OK;
    AudioCustomFilter& filter = *static_cast<AudioCustomFilter*>(user);
    if (!filter.m_Enabled.load(std::memory_order_acquire))
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerIfExists();
    MonoBehaviour* behaviour = filter.m_Behaviour;
    ScriptingMethodPtr method = behaviour->GetMethod(kAudioFilterRead);
    ScriptingObject* instance = behaviour->GetInstance();
    if (manager == nullptr || method == nullptr || instance == nullptr)
        return FMOD_OK;

    filter.m_InCallback.store(true, std::memory_order_release);
    // Only a thread attached here is detached at the end; one that was already attached keeps its
    // attachment.
    const bool wasAttached = Scripting::IsThreadAttached() || CurrentThreadIsMainThread();
    cv::Thread* attached = wasAttached ? nullptr : Scripting::AttachThread(filter.m_Domain);
    {
        std::lock_guard<std::mutex> guard(manager->GetScriptBuffers().GetFilterLock());
        // Samples are interleaved, so n counts floats and not frames: 1024 frames of 2 channels
        // give 2048. A negative channel count becomes 0.
        const size_t n = size_t(length) * size_t(std::max(inChannels, 0));
        ScriptingArrayPtr array = FilterArray(int32_t(n));
        if (array != nullptr)
        {
            float* data = static_cast<float*>(ScriptingArray::ElementAddress(array, 0, sizeof(float)));
            std::memcpy(data, in, n * sizeof(float));
            ScriptingInvocation invocation(method);
            invocation.target = instance;
            invocation.instanceID = behaviour->GetInstanceID();
            // The order of the arguments follows the script method's signature: the data first,
            // then the channel count.
            invocation.AddArray(array);
            invocation.AddInt(inChannels);
            ScriptingExceptionPtr exception = nullptr;
            invocation.logException = false;
            invocation.Invoke(&exception);
            // After an exception the possibly half-edited block is not copied. Otherwise the
            // script's in-place edits are read back through the same address, and the smaller of
            // the two sizes keeps the copy within both buffers.
            if (exception != nullptr)
                Scripting::LogException(exception, behaviour->GetInstanceID(), nullptr);
            else
                std::memcpy(out, data, std::min(n, size_t(length) * size_t(std::max(outChannels, 0))) * sizeof(float));
        }
    }
    if (attached != nullptr)
        Scripting::DetachThread(attached);
    filter.m_InCallback.store(false, std::memory_order_release);
    return FMOD_OK;
}

// An existing filter is returned whatever the game object's state; the script method and the
// active check decide only whether a new one is made.
AudioCustomFilter* GetAudioCustomFilter(MonoBehaviour& behaviour, bool create)
{
    if (AudioCustomFilter* filter = behaviour.GetAudioCustomFilter())
        return filter;
    if (!create || behaviour.GetMethod(kAudioFilterRead) == nullptr)
        return nullptr;
    GameObject* go = behaviour.GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return nullptr;
    AudioCustomFilter* filter = VEXRA_NEW(AudioCustomFilter, MemLabel::Audio)(behaviour);
    behaviour.SetAudioCustomFilter(filter);
    return filter;
}

// Appends to `out` without clearing it. With `create` set, a new filter's constructor also tries
// to make its DSP.
void GatherAudioCustomFilters(GameObject& gameObject, bool create, dynamic_array<AudioCustomFilter*>& out)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.Is<MonoBehaviour>())
            continue;
        if (AudioCustomFilter* filter = GetAudioCustomFilter(static_cast<MonoBehaviour&>(component), create))
            out.push_back(filter);
    }
}

// Both behaviour hooks must be in place before the first filter is made: one keeps its enabled
// flag current, the other frees it.
void InstallAudioCustomFilters()
{
    MonoBehaviour::AudioFilterHooks hooks;
    hooks.enabledChanged = &BehaviourEnabledChanged;
    hooks.destroyed = &BehaviourDestroyed;
    MonoBehaviour::SetAudioFilterHooks(hooks);
    AudioSource::SetFilterDSPProvider(&SourceFilterProvider);
}

#undef VEXRA_AUDIO_SOURCE_FILE
