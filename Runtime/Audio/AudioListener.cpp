/*
 * Gives FMOD's listener 0 the place, speed and facing of one game object's transform, and puts
 * that object's script filters at the head of the manager's effects group. Update and FixedUpdate
 * both arrive from the manager, and the mode settled on first use lets one of them through to
 * DoUpdate. Each DoUpdate measures velocity against the position left by the previous one, so the
 * stored position links one call to the next. The manager calls ReleaseFilters before it closes
 * FMOD and ApplyFilters once it has rebuilt it.
 */
#include "Runtime/Audio/AudioListener.h"

#include <cmath>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/FMODUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"

#define VEXRA_AUDIO_SOURCE_FILE "Runtime/Audio/AudioListener"

namespace
{
Vector3f CleanDirection(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A vector too short to divide by, or one whose length is infinite or NaN, becomes zero, so no
    // NaN reaches FMOD. Otherwise (0, 0, 2) becomes (0, 0, 1).
    return length > 0.00001f && std::isfinite(length) ? v / length : Vector3f(0, 0, 0);
}
}  // namespace

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AudioListener)

void AudioListener::InitializeClass() { RegisterAudioFilterMessages<AudioListener>(); }
void AudioListener::CleanupClass() {}
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AudioListener)

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) { m_WorldToLocal.SetIdentity(); }

// The manager's list runs through m_Link inside this object, so the link must be gone before the
// memory is.
AudioListener::~AudioListener() { m_Link.RemoveFromList(); }

static Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
}

void AudioListener::AddToManager()
{
    // Must come before DoUpdate below: the first velocity is then zero instead of a leap from the
    // origin.
    if (Transform* transform = TransformOf(*this))
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->AddAudioListener(*this);
    ApplyFilters();
    DoUpdate();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveAudioListener(*this);
}

int32_t AudioListener::DetermineUpdateMode() const
{
    return AudioSource::DetermineUpdateMode(GetGameObjectPtr());
}

void AudioListener::Update()
{
    // Zero means undecided. The choice is made once and kept, so a rigid body added later doesn't
    // change it.
    if (m_UpdateMode == 0)
        m_UpdateMode = DetermineUpdateMode();
    if (m_UpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_UpdateMode == 0)
        m_UpdateMode = DetermineUpdateMode();
    if (m_UpdateMode == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_WorldToLocal = transform->GetWorldToLocalMatrix();
    TimeManager* time = GetTimeManagerIfExists();
    float inv = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    if (!std::isfinite(inv))
        inv = 0.0f;
    // Moving 0.5 units in a 0.02 second frame gives 0.5 * 50 = 25 units per second. With no time
    // manager or a non-finite inverse, the factor is 0 and so is the velocity.
    m_Velocity = (position - m_LastPosition) * inv;
    const Vector3f forward = CleanDirection(transform->TransformDirection(Vector3f(0, 0, 1)));
    const Vector3f up = CleanDirection(transform->TransformDirection(Vector3f(0, 1, 0)));
    if (FMOD::System* system = GetFMODSystem())
    {
        const FMOD_VECTOR pos = {position.x, position.y, position.z};
        const FMOD_VECTOR vel = {m_Velocity.x, m_Velocity.y, m_Velocity.z};
        const FMOD_VECTOR fwd = {forward.x, forward.y, forward.z};
        const FMOD_VECTOR upv = {up.x, up.y, up.z};
        FMOD_CHECK_RESULT(system->set3DListenerAttributes(0, &pos, &vel, &fwd, &upv),
                          "GetAudioManager().GetFMODSystem()->set3DListenerAttributes(0, &pos, &vel, &forward, &up)");
    }
    // Stored even when there is no FMOD system, so the next velocity covers one step and not the
    // whole silent period.
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    GameObject* go = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerIfExists();
    if (go == nullptr || manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    dynamic_array<AudioCustomFilter*> filters(MemLabel::TempAlloc);
    GatherAudioCustomFilters(*go, true, filters);
    for (AudioCustomFilter* filter : filters)
    {
        FMOD::DSP* dsp = filter->GetDSP();
        if (dsp == nullptr)
            continue;
        // A DSP sits in one place in the mix, so a filter already tied to a source is reported and
        // left there.
        if (filter->m_Source != nullptr)
        {
            WarningStringObject(kSharedScriptFilterWarning, GetInstanceID());
            continue;
        }
        filter->m_Listener = this;
        // The DSP may still be connected from an earlier call. Detaching it first lets
        // ApplyFilters run repeatedly without connecting it twice.
        FMOD_CHECK_RESULT(dsp->remove(), "dsp->remove()");
        FMOD_CHECK_RESULT(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0),
                          "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

void AudioListener::ReleaseFilters()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    dynamic_array<AudioCustomFilter*> filters(MemLabel::TempAlloc);
    GatherAudioCustomFilters(*go, false, filters);
    for (AudioCustomFilter* filter : filters)
        filter->Cleanup();
}

#undef VEXRA_AUDIO_SOURCE_FILE
