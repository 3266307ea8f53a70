// The native side of VexraEngine.ParticleEmitter in its least form: the emission range read from
// the emitter and a burst of a given count (EmitFromScript: none for a count of 0 or below). `this`
// is unwrapped as for every component (a null or destroyed emitter raises
// System.NullReferenceException).
#include "Bindings/BindingsCalls.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Particles/ParticleEmitter.h"

float ParticleEmitter_get_minEmission(ScriptingObject* self)
{
    return ScriptingObjectToNative<ParticleEmitter>(&self)->GetMinEmission();
}
float ParticleEmitter_get_maxEmission(ScriptingObject* self)
{
    return ScriptingObjectToNative<ParticleEmitter>(&self)->GetMaxEmission();
}
void ParticleEmitter_Emit2(ScriptingObject* self, int32_t count)
{
    ScriptingObjectToNative<ParticleEmitter>(&self)->EmitFromScript(count);
}
