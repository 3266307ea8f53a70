// The native side of VexraEngine.AudioSource in its least form: the volume, pitch, loop flag and
// play position, read and written on the source (which clamps them as it does), whether it plays,
// and Play. `this` is unwrapped as for every component (a null or destroyed source raises
// System.NullReferenceException).
#include "Bindings/BindingsCalls.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/ScriptingAPI.h"

float AudioSource_get_volume(ScriptingObject* self) { return ScriptingObjectToNative<AudioSource>(&self)->GetVolume(); }
void AudioSource_set_volume(ScriptingObject* self, float value) { ScriptingObjectToNative<AudioSource>(&self)->SetVolume(value); }
float AudioSource_get_pitch(ScriptingObject* self) { return ScriptingObjectToNative<AudioSource>(&self)->GetPitch(); }
void AudioSource_set_pitch(ScriptingObject* self, float value) { ScriptingObjectToNative<AudioSource>(&self)->SetPitch(value); }
int32_t AudioSource_get_loop(ScriptingObject* self) { return ScriptingObjectToNative<AudioSource>(&self)->GetLoop() ? 1 : 0; }
void AudioSource_set_loop(ScriptingObject* self, int32_t value) { ScriptingObjectToNative<AudioSource>(&self)->SetLoop(value != 0); }
void AudioSource_set_time(ScriptingObject* self, float value) { ScriptingObjectToNative<AudioSource>(&self)->SetTime(value); }
int32_t AudioSource_get_isPlaying(ScriptingObject* self) { return ScriptingObjectToNative<AudioSource>(&self)->IsPlaying() ? 1 : 0; }
void AudioSource_Play(ScriptingObject* self) { ScriptingObjectToNative<AudioSource>(&self)->Play(); }
