#pragma once
// Animatable module properties. Every module with animatable settings has a bindings object
// (InheritVelocityModulePropertyBindings and the rest) that registers its properties under the
// CRC-32 of their names ("Class.field", "Class.curve.scalar", "Class.gradient.maxColor.a"; the
// main module's three system-level ones without a prefix: "looping", "simulationSpeed",
// "startDelay") and reads or writes them by index:
//
//     const ParticleSystemPropertyBinding& bindings = GetParticlePropertyBindings();
//     if (const PropertyBindingRecord* r = bindings.Find("SizeModule.curve.scalar"))
//         r->bindings->Set(system, r->index, 2.0f);  // waits for the system's update job first
//
// Conventions of every setter: on/off properties are set when |value| > 0.001; a curve's scalar is
// stored and its optimized form rebuilt; colour channels and plain floats are stored unchanged;
// counts are truncated (negative and not-a-number: 0). Every setter first waits for the system's
// update job (ParticleSystem::SyncJobs), except the main module's three system-level ones. An
// index outside a module's table reads 0 and writes nothing.
#include <cstdint>
#include <memory>
#include <vector>

class ParticleSystem;
class ParticleSystemPropertyBinding;

enum class ParticlePropertyType : uint8_t
{
    kBool,
    kFloat,
};

class IParticleSystemModulePropertyBindings;

struct PropertyBindingRecord
{
    uint32_t key = 0;  // CRC-32 of the property name
    const IParticleSystemModulePropertyBindings* bindings = nullptr;
    ParticlePropertyType valueType = ParticlePropertyType::kFloat;
    int32_t index = 0;
};

class IParticleSystemModulePropertyBindings
{
public:
    virtual ~IParticleSystemModulePropertyBindings() = default;
    // Appends one record per property, indices from 0 in the module's fixed order.
    virtual void Register(ParticleSystemPropertyBinding& registry) const = 0;
    virtual float Get(ParticleSystem& system, int index) const = 0;
    virtual void Set(ParticleSystem& system, int index, float value) const = 0;
};

// The bindings objects of every module and their records sorted by key (built once, main thread).
class ParticleSystemPropertyBinding
{
public:
    ParticleSystemPropertyBinding();
    ~ParticleSystemPropertyBinding();
    ParticleSystemPropertyBinding(const ParticleSystemPropertyBinding&) = delete;
    ParticleSystemPropertyBinding& operator=(const ParticleSystemPropertyBinding&) = delete;

    void Register(uint32_t key, const PropertyBindingRecord& record);
    // The record of exactly that key or name; null when not registered.
    const PropertyBindingRecord* Find(uint32_t key) const;
    const PropertyBindingRecord* Find(const char* name) const;
    const std::vector<PropertyBindingRecord>& GetRecords() const { return m_Records; }

private:
    std::vector<std::unique_ptr<IParticleSystemModulePropertyBindings>> m_Modules;
    std::vector<PropertyBindingRecord> m_Records;
};

// The process-wide registry, built on first use.
const ParticleSystemPropertyBinding& GetParticlePropertyBindings();
