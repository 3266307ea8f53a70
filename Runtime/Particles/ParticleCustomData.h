#pragma once
// The custom data module's step: each of the two streams (ParticleStore::customData[n], four float
// arrays x, y, z, w) takes, per particle, its vector curves at the particle's normalized age (mode
// 1: components 0 .. vectorComponentCount - 1 only) or its colour (mode 2: red, green, blue and
// alpha as floats); any other mode writes nothing.
#include <cstddef>

class ParticleStore;
struct CustomDataModule;

// The particles from..end; a stream whose arrays are not present is left alone.
void UpdateParticleCustomData(const CustomDataModule& module, ParticleStore& store, size_t from, size_t end);
