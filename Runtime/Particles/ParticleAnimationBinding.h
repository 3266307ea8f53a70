#pragma once
// The particle system's animatable properties as a custom animation binding (kind 27): an
// attribute is the CRC-32 of the property's exact name ("EmissionModule.rateOverTime.scalar"),
// resolved against the module property table; a bound curve keeps the key in its target word and
// reads or writes through the module's bindings object (the setters wait for the system's job).
// Object-reference curves never bind.
#include <cstdint>

class IAnimationBinding;

constexpr int32_t kParticleSystemBindingType = 27;

const IAnimationBinding& GetParticleSystemAnimationBinding();
// Registers the binding for the ParticleSystem class with the installed animation interface (the
// class initialisation; nothing happens while none is installed).
void RegisterParticleSystemAnimationBinding();
