// The native side of VexraEngine.AudioSource in its least form: the volume, read and written on the
// source (which clamps it to 0..1). `this` is unwrapped as for every component (a null or destroyed
// source raises System.NullReferenceException).
#include "Bindings/BindingsCalls.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/ScriptingAPI.h"

float AudioSource_get_volume(ScriptingObject* self) { return ScriptingObjectToNative<AudioSource>(&self)->GetVolume(); }
void AudioSource_set_volume(ScriptingObject* self, float value) { ScriptingObjectToNative<AudioSource>(&self)->SetVolume(value); }
