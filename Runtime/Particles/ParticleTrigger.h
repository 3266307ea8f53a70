#pragma once
// The trigger module's step: the particles inside, outside, entering or leaving up to six 3D or
// 2D colliders are ignored, killed (age 100, removed at the next step's ageing) or listed for
// "OnParticleTrigger".
//
//     PrepareTriggerColliders(system, context);  // main thread, before the update job
//     UpdateParticleTriggers(context, from, dt); // in the job, after the collision stage
//     DeliverParticleTriggers(system);           // main thread, after the job finished
//
// The lists are ParticleStore::triggerLists[kTriggerInside ... kTriggerExit] (particle indices at
// the time of the pass): inside and outside hold the last pass, enter and exit every pass since
// the last delivery. ParticleStore::triggerState keeps whether each particle was inside.
#include <cstddef>

class ParticleSystem;
struct ParticleUpdateContext;

enum ParticleTriggerList : int { kTriggerInside = 0, kTriggerOutside = 1, kTriggerEnter = 2, kTriggerExit = 3 };
enum ParticleTriggerAction : int { kTriggerIgnore = 0, kTriggerKill = 1, kTriggerCallback = 2 };

// Main thread: the 3D colliders of the game objects of the six references (in order; a
// reference not loaded or without a collider is skipped) and the 2D physics' answer for them.
void PrepareTriggerColliders(ParticleSystem& system, ParticleUpdateContext& context);
// The pass over the particles from..count after a step of dt.
void UpdateParticleTriggers(ParticleUpdateContext& context, size_t from, float dt);
// Main thread: "OnParticleTrigger" to the system's game object (when the module is on), then every
// age clamped to 100.00001 and the four lists emptied.
void DeliverParticleTriggers(ParticleSystem& system);
