#include "Runtime/Particles/Modules/ParticleModuleBindings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
enum class Kind : uint8_t
{
    kOnOff,       // bool: set when |value| > 0.001
    kScalar,      // MinMaxCurve: its scalar, the optimized form rebuilt
    kFloat,       // float stored unchanged
    kCount,       // uint32_t: truncated, negative and not-a-number 0
    kBurstCount,  // int32_t: truncated into the burst slots
};

using FieldOf = void* (*)(ParticleSystem& system, int slot);

struct Row
{
    std::string name;
    Kind kind;
    FieldOf field;
    int slot = 0;
    bool syncs = true;  // waits for the system's update job before writing
};

#define VEXRA_MODULE_FIELD(expr)                                 \
    [](ParticleSystem& system, int slot) -> void* {              \
        ParticleSystemModules& m = system.GetModules();          \
        (void)slot;                                              \
        return &(m.expr);                                        \
    }
#define VEXRA_SETTINGS_FIELD(expr)                                                           \
    [](ParticleSystem& system, int) -> void* { return &(system.GetSettings().expr); }

bool IsOn(float value) { return value < -0.001f || value > 0.001f; }

uint32_t ToCount(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 4294967040.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// The module's table in index order; get, set and registration all walk it.
class TableBindings : public IParticleSystemModulePropertyBindings
{
public:
    void Register(ParticleSystemPropertyBinding& registry) const override
    {
        for (size_t i = 0; i < m_Rows.size(); ++i)
        {
            const Row& row = m_Rows[i];
            PropertyBindingRecord record;
            record.key = CRC32::Compute(row.name.data(), row.name.size());
            record.bindings = this;
            record.valueType = row.kind == Kind::kOnOff ? ParticlePropertyType::kBool : ParticlePropertyType::kFloat;
            record.index = static_cast<int32_t>(i);
            registry.Register(record.key, record);
        }
    }

    float Get(ParticleSystem& system, int index) const override
    {
        if (index < 0 || static_cast<size_t>(index) >= m_Rows.size())
            return 0.0f;
        const Row& row = m_Rows[static_cast<size_t>(index)];
        void* field = row.field(system, row.slot);
        switch (row.kind)
        {
        case Kind::kOnOff:
            return *static_cast<bool*>(field) ? 1.0f : 0.0f;
        case Kind::kScalar:
            return static_cast<MinMaxCurve*>(field)->scalar;
        case Kind::kFloat:
            return *static_cast<float*>(field);
        case Kind::kCount:
            return static_cast<float>(*static_cast<uint32_t*>(field));
        case Kind::kBurstCount:
            return static_cast<float>(*static_cast<int32_t*>(field));
        }
        return 0.0f;
    }

    void Set(ParticleSystem& system, int index, float value) const override
    {
        if (index < 0 || static_cast<size_t>(index) >= m_Rows.size())
            return;
        const Row& row = m_Rows[static_cast<size_t>(index)];
        if (row.syncs)
            system.SyncJobs();
        void* field = row.field(system, row.slot);
        switch (row.kind)
        {
        case Kind::kOnOff:
            *static_cast<bool*>(field) = IsOn(value);
            break;
        case Kind::kScalar:
        {
            MinMaxCurve& curve = *static_cast<MinMaxCurve*>(field);
            curve.scalar = value;
            curve.BuildOptimizedCurves();
            break;
        }
        case Kind::kFloat:
            *static_cast<float*>(field) = value;
            break;
        case Kind::kCount:
            *static_cast<uint32_t*>(field) = ToCount(value);
            break;
        case Kind::kBurstCount:
            // The emission counting walks this many of the eight slots: more would read past them.
            *static_cast<int32_t*>(field) = static_cast<int32_t>(std::min<uint32_t>(ToCount(value), EmissionModule::kMaxBursts));
            break;
        }
    }

protected:
    void Add(std::string name, Kind kind, FieldOf field, int slot = 0, bool syncs = true)
    {
        m_Rows.push_back(Row{std::move(name), kind, field, slot, syncs});
    }
    // "<prefix>.<gradient>.minColor.r" .. "<prefix>.<gradient>.maxColor.a", channel by channel.
    void AddColors(const std::string& prefix, FieldOf minColor, FieldOf maxColor)
    {
        static const char* const kChannels[4] = {"r", "g", "b", "a"};
        for (int c = 0; c < 4; ++c)
            Add(prefix + ".minColor." + kChannels[c], Kind::kFloat, minColor, c);
        for (int c = 0; c < 4; ++c)
            Add(prefix + ".maxColor." + kChannels[c], Kind::kFloat, maxColor, c);
    }

private:
    std::vector<Row> m_Rows;
};

// A colour channel of a gradient's two colours, slot = channel.
#define VEXRA_COLOR_CHANNEL(expr)                                                        \
    [](ParticleSystem& system, int slot) -> void* {                                      \
        ColorRGBAf& c = system.GetModules().expr;                                        \
        float* channels[4] = {&c.r, &c.g, &c.b, &c.a};                                   \
        return channels[slot];                                                           \
    }

class InitialModulePropertyBindings final : public TableBindings
{
public:
    InitialModulePropertyBindings()
    {
        Add("looping", Kind::kOnOff, VEXRA_SETTINGS_FIELD(looping), 0, false);
        Add("simulationSpeed", Kind::kFloat, VEXRA_SETTINGS_FIELD(simulationSpeed), 0, false);
        Add("startDelay", Kind::kScalar, VEXRA_SETTINGS_FIELD(startDelay), 0, false);
        Add("InitialModule.startLifetime.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startLifetime));
        Add("InitialModule.startSpeed.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startSpeed));
        Add("InitialModule.startSize.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startSize));
        Add("InitialModule.startSizeY.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startSizeY));
        Add("InitialModule.startSizeZ.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startSizeZ));
        Add("InitialModule.startRotationX.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startRotationX));
        Add("InitialModule.startRotationY.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startRotationY));
        Add("InitialModule.startRotation.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startRotation));
        AddColors("InitialModule.startColor", VEXRA_COLOR_CHANNEL(initial.startColor.minColor),
                  VEXRA_COLOR_CHANNEL(initial.startColor.maxColor));
        Add("InitialModule.randomizeRotationDirection", Kind::kFloat, VEXRA_MODULE_FIELD(initial.randomizeRotationDirection));
        Add("InitialModule.gravityModifier.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.gravityModifier));
    }
};

class EmissionModulePropertyBindings final : public TableBindings
{
public:
    EmissionModulePropertyBindings()
    {
        Add("EmissionModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(emission.enabled));
        Add("EmissionModule.rateOverTime.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(emission.rateOverTime));
        Add("EmissionModule.rateOverDistance.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(emission.rateOverDistance));
        struct BurstField
        {
            const char* name;
            Kind kind;
            FieldOf field;
        };
        const BurstField fields[] = {
            {"minCount", Kind::kCount, VEXRA_MODULE_FIELD(emission.bursts[slot].minCount)},
            {"maxCount", Kind::kCount, VEXRA_MODULE_FIELD(emission.bursts[slot].maxCount)},
            {"time", Kind::kFloat, VEXRA_MODULE_FIELD(emission.bursts[slot].time)},
            {"cycleCount", Kind::kCount, VEXRA_MODULE_FIELD(emission.bursts[slot].cycleCount)},
            {"repeatInterval", Kind::kFloat, VEXRA_MODULE_FIELD(emission.bursts[slot].repeatInterval)},
        };
        for (const BurstField& f : fields)
        {
            for (int slot = 0; slot < EmissionModule::kMaxBursts; ++slot)
            {
                char name[96];
                std::snprintf(name, sizeof(name), "EmissionModule.m_Bursts.Array.data[%d].%s", slot, f.name);
                Add(name, f.kind, f.field, slot);
            }
        }
        Add("EmissionModule.m_BurstCount", Kind::kBurstCount, VEXRA_MODULE_FIELD(emission.burstCount));
    }
};

// "<Module>.enabled", then "<Module>.<axis>.scalar" for each curve named.
#define VEXRA_CURVE_MODULE_BINDINGS(Name, member, first, second, third)                         \
    class Name##PropertyBindings final : public TableBindings                                   \
    {                                                                                          \
    public:                                                                                    \
        Name##PropertyBindings()                                                               \
        {                                                                                      \
            Add(#Name ".enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(member.enabled));           \
            Add(#Name "." #first ".scalar", Kind::kScalar, VEXRA_MODULE_FIELD(member.first));  \
            Add(#Name "." #second ".scalar", Kind::kScalar, VEXRA_MODULE_FIELD(member.second)); \
            Add(#Name "." #third ".scalar", Kind::kScalar, VEXRA_MODULE_FIELD(member.third));  \
            AddRest();                                                                         \
        }                                                                                      \
        void AddRest();                                                                        \
    };

VEXRA_CURVE_MODULE_BINDINGS(VelocityModule, velocity, x, y, z)
VEXRA_CURVE_MODULE_BINDINGS(ForceModule, force, x, y, z)
VEXRA_CURVE_MODULE_BINDINGS(ClampVelocityModule, clampVelocity, x, y, z)
VEXRA_CURVE_MODULE_BINDINGS(SizeModule, size, curve, y, z)
VEXRA_CURVE_MODULE_BINDINGS(SizeBySpeedModule, sizeBySpeed, curve, y, z)
VEXRA_CURVE_MODULE_BINDINGS(RotationModule, rotation, x, y, curve)
VEXRA_CURVE_MODULE_BINDINGS(RotationBySpeedModule, rotationBySpeed, x, y, curve)

void VelocityModulePropertyBindings::AddRest() {}
void ForceModulePropertyBindings::AddRest()
{
    Add("ForceModule.randomizePerFrame", Kind::kOnOff, VEXRA_MODULE_FIELD(force.randomizePerFrame));
}
void ClampVelocityModulePropertyBindings::AddRest()
{
    // The limit's name carries no ".scalar" although it addresses the curve's scalar.
    Add("ClampVelocityModule.magnitude", Kind::kScalar, VEXRA_MODULE_FIELD(clampVelocity.magnitude));
    Add("ClampVelocityModule.dampen", Kind::kFloat, VEXRA_MODULE_FIELD(clampVelocity.dampen));
}
void SizeModulePropertyBindings::AddRest() {}
void SizeBySpeedModulePropertyBindings::AddRest()
{
    Add("SizeBySpeedModule.range.x", Kind::kFloat, VEXRA_MODULE_FIELD(sizeBySpeed.range.x));
    Add("SizeBySpeedModule.range.y", Kind::kFloat, VEXRA_MODULE_FIELD(sizeBySpeed.range.y));
}
void RotationModulePropertyBindings::AddRest() {}
void RotationBySpeedModulePropertyBindings::AddRest()
{
    Add("RotationBySpeedModule.range.x", Kind::kFloat, VEXRA_MODULE_FIELD(rotationBySpeed.range.x));
    Add("RotationBySpeedModule.range.y", Kind::kFloat, VEXRA_MODULE_FIELD(rotationBySpeed.range.y));
}

class InheritVelocityModulePropertyBindings final : public TableBindings
{
public:
    InheritVelocityModulePropertyBindings()
    {
        Add("InheritVelocityModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(inheritVelocity.enabled));
        Add("InheritVelocityModule.m_Curve.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(inheritVelocity.curve));
    }
};

class ColorModulePropertyBindings final : public TableBindings
{
public:
    ColorModulePropertyBindings()
    {
        Add("ColorModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(color.enabled));
        AddColors("ColorModule.gradient", VEXRA_COLOR_CHANNEL(color.gradient.minColor),
                  VEXRA_COLOR_CHANNEL(color.gradient.maxColor));
    }
};

class ColorBySpeedModulePropertyBindings final : public TableBindings
{
public:
    ColorBySpeedModulePropertyBindings()
    {
        Add("ColorBySpeedModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(colorBySpeed.enabled));
        AddColors("ColorBySpeedModule.gradient", VEXRA_COLOR_CHANNEL(colorBySpeed.gradient.minColor),
                  VEXRA_COLOR_CHANNEL(colorBySpeed.gradient.maxColor));
        Add("ColorBySpeedModule.range.x", Kind::kFloat, VEXRA_MODULE_FIELD(colorBySpeed.range.x));
        Add("ColorBySpeedModule.range.y", Kind::kFloat, VEXRA_MODULE_FIELD(colorBySpeed.range.y));
    }
};
}  // namespace

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding()
{
    m_Modules.push_back(std::make_unique<InitialModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<EmissionModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<SizeModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<RotationModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<ColorModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<VelocityModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<InheritVelocityModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<ForceModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<ClampVelocityModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<SizeBySpeedModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<RotationBySpeedModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<ColorBySpeedModulePropertyBindings>());
    for (const auto& module : m_Modules)
        module->Register(*this);
    std::sort(m_Records.begin(), m_Records.end(),
              [](const PropertyBindingRecord& a, const PropertyBindingRecord& b) { return a.key < b.key; });
}

ParticleSystemPropertyBinding::~ParticleSystemPropertyBinding() = default;

void ParticleSystemPropertyBinding::Register(uint32_t key, const PropertyBindingRecord& record)
{
    m_Records.push_back(record);
    m_Records.back().key = key;
}

const PropertyBindingRecord* ParticleSystemPropertyBinding::Find(uint32_t key) const
{
    const auto it = std::lower_bound(m_Records.begin(), m_Records.end(), key,
                                     [](const PropertyBindingRecord& r, uint32_t k) { return r.key < k; });
    return it != m_Records.end() && it->key == key ? &*it : nullptr;
}

const PropertyBindingRecord* ParticleSystemPropertyBinding::Find(const char* name) const
{
    return Find(CRC32::Compute(name, std::strlen(name)));
}

const ParticleSystemPropertyBinding& GetParticlePropertyBindings()
{
    static const ParticleSystemPropertyBinding registry;
    return registry;
}
