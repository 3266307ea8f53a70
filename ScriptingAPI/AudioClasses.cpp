// The audio settings' configuration event and the making of script clips (the clip's sample
// callbacks are inline in EngineClasses.h; the members that forward to internal calls come from
// the rows: EngineMembers.cpp).
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// Builds clips whose samples come from script callbacks, and keeps the handlers that hear of audio
// configuration changes. Create checks its arguments, makes the managed object, gives it a native
// clip, attaches the callbacks and only then initialises it with its sizes. The three event
// methods share one statics record: adding and removing change its event, and invoking reads it.
AudioClip* AudioClip::Create(cv::Str name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream,
                             ReadSamplesCallback* pcmreadercallback, SetPositionCallback* pcmsetpositioncallback)
{
    if (name == nullptr)
        cv::ThrowNullReference();
    if (lengthSamples <= 0)
        cv::ThrowByName("System", "ArgumentException", "Length of created clip must be larger than 0");
    if (channels <= 0)
        cv::ThrowByName("System", "ArgumentException", "Number of channels in created clip must be greater than 0");
    if (frequency <= 0)
        cv::ThrowByName("System", "ArgumentException", "Frequency in created clip must be greater than 0");
    AudioClip* clip = cv::New<AudioClip>();
    Internal_CreateAudioClip(clip);
    // Both callbacks must be in place before Init_Internal, because a clip that does not stream
    // reads its samples during that call; a reader attached afterwards would miss it, as the
    // invoke method skips a null callback.
    if (pcmreadercallback != nullptr)
        clip->m_ReadSamplesCallback = ReadSamplesCallback::Combine(clip->m_ReadSamplesCallback, pcmreadercallback);
    if (pcmsetpositioncallback != nullptr)
        clip->m_SetPositionCallback = SetPositionCallback::Combine(clip->m_SetPositionCallback, pcmsetpositioncallback);
    clip->Init_Internal(name, lengthSamples, channels, frequency, stream);
    return clip;
}

namespace
{
struct AudioSettingsStatics
{
    cv::Event<void(bool)> configurationChanged;
};
AudioSettingsStatics& GetAudioSettingsStatics() { return cv::Statics<AudioSettingsStatics>(); }
}  // namespace

void AudioSettings::add_OnAudioConfigurationChanged(ConfigurationChangedHandler* handler)
{
    GetAudioSettingsStatics().configurationChanged.Add(handler);
}

void AudioSettings::remove_OnAudioConfigurationChanged(ConfigurationChangedHandler* handler)
{
    GetAudioSettingsStatics().configurationChanged.Remove(handler);
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // The event's delegate is fetched once into a local, so the null test and the call use the
    // same one.
    if (ConfigurationChangedHandler* handler = GetAudioSettingsStatics().configurationChanged.Get())
        handler->Invoke(deviceWasChanged);
}
}  // namespace VexraEngine
