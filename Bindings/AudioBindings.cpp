// The native side of VexraEngine.AudioClip and VexraEngine.AudioSource over the audio module's clip
// and source. `this` is unwrapped as for every component (a null or destroyed source raises
// System.NullReferenceException with an empty message), except on the paths that return before
// they reach the source: a refused pitch and a one-shot without a clip.
//
// A pitch whose exponent bits are all ones (an infinity or a NaN) is refused here with a warning of
// its own carrying the source's instance id (0 for a null or destroyed source) and the pitch is
// left as it was; the source's own setter sees finite values only. Play's delay is a count of
// samples at 44,100 Hz: a non-zero one is logged as deprecated, and the source is asked to play at
// -delay / 44,100 seconds, which it keeps as its scheduled start (0 for no delay).
#include <bit>
#include <cstdint>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
AudioSource& ThisSource(ScriptingObject* self) { return *ScriptingObjectToNative<AudioSource>(&self); }

void WarnAboutSource(const char* text, ScriptingObject* self)
{
    const AudioSource* source = NativeOrNull<AudioSource>(self);
    ReportMessage(text, 0, "", 0, kLogModeWarning, source != nullptr ? source->GetInstanceID() : 0);
}
}  // namespace

float AudioClip_get_length(ScriptingObject* self) { return ScriptingObjectToNative<AudioClip>(&self)->GetLength(); }

void AudioClip_Internal_CreateAudioClip(ScriptingObject* self)
{
    AudioClip* made = Object::Produce<AudioClip>(MemLabel::Audio);
    made->Reset();
    Scripting::AttachWrapper(self, made);
    made->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void AudioClip_Init_Internal(ScriptingObject* self, ScriptingStringPtr name, int32_t lengthSamples, int32_t channels,
                             int32_t frequency, int32_t stream)
{
    AudioClip& clip = *ScriptingObjectToNative<AudioClip>(&self);
    clip.CreateUserSound(Scripting::StringToCoreString(name).c_str(), lengthSamples, channels, frequency, stream != 0);
}

float AudioSource_get_volume(ScriptingObject* self) { return ThisSource(self).GetVolume(); }
void AudioSource_set_volume(ScriptingObject* self, float value) { ThisSource(self).SetVolume(value); }
float AudioSource_get_pitch(ScriptingObject* self) { return ThisSource(self).GetPitch(); }

void AudioSource_set_pitch(ScriptingObject* self, float value)
{
    constexpr uint32_t kExponent = 0x7f800000u;
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    if ((bits & kExponent) == kExponent)
    {
        WarnAboutSource((bits & 0x007fffffu) == 0 ? "Attempt to set pitch to infinite value from script ignored!"
                                                  : "Attempt to set pitch to NaN value from script ignored!",
                        self);
        return;
    }
    ThisSource(self).SetPitch(value);
}

int32_t AudioSource_get_loop(ScriptingObject* self) { return ThisSource(self).GetLoop() ? 1 : 0; }
void AudioSource_set_loop(ScriptingObject* self, int32_t value) { ThisSource(self).SetLoop(value != 0); }
void AudioSource_set_time(ScriptingObject* self, float value) { ThisSource(self).SetTime(value); }
void AudioSource_set_playOnAwake(ScriptingObject* self, int32_t value) { ThisSource(self).SetPlayOnAwake(value != 0); }
void AudioSource_set_priority(ScriptingObject* self, int32_t value) { ThisSource(self).SetPriority(value); }

ScriptingObject* AudioSource_get_clip(ScriptingObject* self) { return Scripting::WrapperForObject(ThisSource(self).GetClip()); }
void AudioSource_set_clip(ScriptingObject* self, ScriptingObject* clip)
{
    AudioSource& source = ThisSource(self);
    source.SetClip(NativeOrNull<AudioClip>(clip));
}

int32_t AudioSource_get_isPlaying(ScriptingObject* self) { return ThisSource(self).IsPlaying() ? 1 : 0; }

void AudioSource_Play(ScriptingObject* self, uint64_t delay)
{
    if (delay == 0)
    {
        ThisSource(self).Play(0.0);
        return;
    }
    WarnAboutSource("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", self);
    ThisSource(self).Play(static_cast<double>(delay) * (-1.0 / 44100.0));
}

void AudioSource_PlayOneShot(ScriptingObject* self, ScriptingObject* clip, float volumeScale)
{
    AudioClip* native = NativeOrNull<AudioClip>(clip);
    if (native == nullptr)
        return;
    ThisSource(self).PlayOneShot(*native, volumeScale);
}

void AudioSource_Stop(ScriptingObject* self) { ThisSource(self).Stop(true); }
