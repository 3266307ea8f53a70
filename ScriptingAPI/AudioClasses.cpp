// The audio settings' configuration event (the clip's sample callbacks are inline in
// EngineClasses.h; the members that forward to internal calls come from the rows: EngineMembers.cpp).
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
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
    if (ConfigurationChangedHandler* handler = GetAudioSettingsStatics().configurationChanged.Get())
        handler->Invoke(deviceWasChanged);
}
}  // namespace VexraEngine
