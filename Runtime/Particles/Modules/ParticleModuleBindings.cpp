/*
 * Lets a float-valued property of a particle system be found by name and then read or written
 * through a generic interface. Module classes fill tables whose rows pair a property name with a
 * value kind and a function that returns the field's address. The registry's constructor creates
 * these tables, has them register a record per row under the CRC32 of its name, and then sorts the
 * records by key so that Find can search them by bisection. A found record holds the table and the
 * row index, which the caller passes to Get or Set; there the kind decides how the untyped address
 * is cast and how the float is converted. Tables and records are complete once the constructor
 * ends, and the shared registry is handed out as const.
 */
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
// The kind is the only thing that tells Get and Set the type behind a row's void pointer, and the
// compiler can't check the pairing: a kind that doesn't fit the field reads or writes it as the
// wrong type. A new kind needs a case in both switches and a decision in Register about its value
// type.
enum class Kind : uint8_t
{
    kOnOff,       // bool: set when |value| > 0.001
    kScalar,      // MinMaxCurve: its scalar, the optimized form rebuilt
    kFloat,       // float stored unchanged
    kCount,       // uint32_t: truncated, negative and not-a-number 0
    kBurstCount,  // int32_t: truncated into the burst slots
    kInteger,     // int32_t: truncated toward zero (not a number 0, beyond the range its end)
    kFlagAsFloat, // bool set as kOnOff but registered with the float type
    kNonZero,     // bool: set when the value is not 0
};

using FieldOf = void* (*)(ParticleSystem& system, int slot);

struct Row
{
    // Hashed exactly as spelled, case included, so changing a name changes the key under which it
    // is found.
    std::string name;
    Kind kind;
    // Resolved anew for the system given in the call, so one table serves any number of systems.
    FieldOf field;
    // Handed to the accessor, which may use it as an array element or a colour channel; other
    // accessors ignore it.
    int slot = 0;
    bool syncs = true;  // waits for the system's update job before writing
};

// The expression is pasted into a lambda that has a parameter called slot, so it may use that
// name, as the burst rows do with emission.bursts[slot]. The lambda must capture nothing,
// otherwise it would not convert to the plain function pointer FieldOf.
#define VEXRA_MODULE_FIELD(expr)                                 \
    [](ParticleSystem& system, int slot) -> void* {              \
        ParticleSystemModules& m = system.GetModules();          \
        (void)slot;                                              \
        return &(m.expr);                                        \
    }
// The slot parameter has no name here, so a settings expression can't depend on it.
#define VEXRA_SETTINGS_FIELD(expr)                                                           \
    [](ParticleSystem& system, int) -> void* { return &(system.GetSettings().expr); }

// Exactly 0.001 and -0.001 still count as off, and so does not-a-number, since both comparisons
// fail for it. A value such as -1 is on.
bool IsOn(float value) { return value < -0.001f || value > 0.001f; }

uint32_t ToCount(float value)
{
    // Written as a negated comparison so that not-a-number is caught along with zero and negative
    // values.
    if (!(value > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32. From there on the result saturates, because
    // converting 2^32 or more to uint32_t is undefined; 2.9 simply becomes 2.
    return value >= 4294967040.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// Truncated toward zero; a plain conversion of not a number or of a value beyond the range would
// be undefined.
int32_t ToInteger(float value)
{
    // Only not-a-number differs from itself.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31, so anything that passes this test fits the
    // conversion at the end.
    if (value >= 2147483520.0f)
        return 2147483647;
    // -2^31 is exactly representable as a float. The result is spelled as a subtraction because
    // 2147483648 itself doesn't fit an int.
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int32_t>(value);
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
            // The length excludes any terminator, matching the strlen in Find by name; the two
            // hashes must cover the same bytes or lookups by name fail.
            record.key = CRC32::Compute(row.name.data(), row.name.size());
            // The record keeps a bare pointer to this table, so the table has to live as long as
            // the records. The registry holds its tables through unique_ptr, which keeps their
            // addresses fixed while its vector grows.
            record.bindings = this;
            // kFlagAsFloat falls on the float side although its field is a bool; that is its sole
            // difference from kOnOff.
            record.valueType = row.kind == Kind::kOnOff || row.kind == Kind::kNonZero ? ParticlePropertyType::kBool
                                                                                      : ParticlePropertyType::kFloat;
            // The position in m_Rows is what Get and Set later take as index, so rows must not be
            // moved or removed after registration.
            record.index = static_cast<int32_t>(i);
            registry.Register(record.key, record);
        }
    }

    float Get(ParticleSystem& system, int index) const override
    {
        // An index outside the table reads as 0, and Set ignores it; the sign is tested first
        // because the cast would turn -1 into a huge size.
        if (index < 0 || static_cast<size_t>(index) >= m_Rows.size())
            return 0.0f;
        const Row& row = m_Rows[static_cast<size_t>(index)];
        void* field = row.field(system, row.slot);
        switch (row.kind)
        {
        case Kind::kOnOff:
        case Kind::kFlagAsFloat:
        case Kind::kNonZero:
            return *static_cast<bool*>(field) ? 1.0f : 0.0f;
        case Kind::kScalar:
            // Just the curve's scalar is exposed, so this is not the curve's value at some time.
            return static_cast<MinMaxCurve*>(field)->scalar;
        case Kind::kFloat:
            return *static_cast<float*>(field);
        case Kind::kCount:
            // A float holds whole numbers exactly only up to 2^24 = 16777216, so larger counts may
            // come back rounded.
            return static_cast<float>(*static_cast<uint32_t*>(field));
        case Kind::kBurstCount:
        case Kind::kInteger:
            return static_cast<float>(*static_cast<int32_t*>(field));
        }
        return 0.0f;
    }

    void Set(ParticleSystem& system, int index, float value) const override
    {
        if (index < 0 || static_cast<size_t>(index) >= m_Rows.size())
            return;
        const Row& row = m_Rows[static_cast<size_t>(index)];
        // Has to come before the write, since the update job may still be using the field. Rows
        // with syncs off skip the wait.
        if (row.syncs)
            system.SyncJobs();
        void* field = row.field(system, row.slot);
        switch (row.kind)
        {
        case Kind::kOnOff:
        case Kind::kFlagAsFloat:
            *static_cast<bool*>(field) = IsOn(value);
            break;
        // Has no dead zone: 0.0005 turns this flag on but would leave a kOnOff flag off.
        // Not-a-number also turns it on, as it compares unequal to 0.
        case Kind::kNonZero:
            *static_cast<bool*>(field) = value != 0.0f;
            break;
        case Kind::kInteger:
            *static_cast<int32_t*>(field) = ToInteger(value);
            break;
        case Kind::kScalar:
        {
            MinMaxCurve& curve = *static_cast<MinMaxCurve*>(field);
            curve.scalar = value;
            // Must follow the assignment, so that the optimized form is rebuilt from the new
            // scalar and not the old one.
            curve.BuildOptimizedCurves();
            break;
        }
        case Kind::kFloat:
            *static_cast<float*>(field) = value;
            break;
        case Kind::kCount:
            *static_cast<uint32_t*>(field) = ToCount(value);
            break;
        // Clamping happens while the count is still unsigned, so the cast to int32_t can't
        // overflow: 12.7 becomes 12 and then 8, a negative value 0, and a huge one saturates and
        // then also becomes 8.
        case Kind::kBurstCount:
            // The emission counting walks this many of the eight slots: more would read past them.
            *static_cast<int32_t*>(field) = static_cast<int32_t>(std::min<uint32_t>(ToCount(value), EmissionModule::kMaxBursts));
            break;
        }
    }

protected:
    // Row indices follow the order of these calls. Rows are added in the constructors, before
    // Register walks the table; one added later would have an index but no record leading to it.
    void Add(std::string name, Kind kind, FieldOf field, int slot = 0, bool syncs = true)
    {
        m_Rows.push_back(Row{std::move(name), kind, field, slot, syncs});
    }
    // "<prefix>.<gradient>.minColor.r" .. "<prefix>.<gradient>.maxColor.a", channel by channel.
    void AddColors(const std::string& prefix, FieldOf minColor, FieldOf maxColor)
    {
        // The order must match the channel array in VEXRA_COLOR_CHANNEL, because the loop counter
        // both picks the letter here and serves as the slot there: c = 2 names "b" and addresses
        // the b member.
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
        // These first three names carry no module prefix and address the system's settings, not
        // its modules. They also pass false for syncs, so writing them doesn't wait for the update
        // job.
        Add("looping", Kind::kOnOff, VEXRA_SETTINGS_FIELD(looping), 0, false);
        Add("simulationSpeed", Kind::kFloat, VEXRA_SETTINGS_FIELD(simulationSpeed), 0, false);
        Add("startDelay", Kind::kScalar, VEXRA_SETTINGS_FIELD(startDelay), 0, false);
        // From here on syncs keeps its default, so writes wait for the job.
        Add("InitialModule.startLifetime.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startLifetime));
        Add("InitialModule.startSpeed.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startSpeed));
        Add("InitialModule.startSize.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startSize));
        Add("InitialModule.startSizeY.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startSizeY));
        Add("InitialModule.startSizeZ.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startSizeZ));
        Add("InitialModule.startRotationX.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startRotationX));
        Add("InitialModule.startRotationY.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startRotationY));
        // The rotation without an axis letter stands beside X and Y, so there is no startRotationZ
        // name to look up.
        Add("InitialModule.startRotation.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(initial.startRotation));
        // Adds eight rows, the four channels of minColor and then those of maxColor. Both
        // accessors have the same type, so swapping them would compile and silently exchange the
        // two colours.
        AddColors("InitialModule.startColor", VEXRA_COLOR_CHANNEL(initial.startColor.minColor),
                  VEXRA_COLOR_CHANNEL(initial.startColor.maxColor));
        // Despite a name that reads like a switch, this is a plain float and is stored without a
        // threshold.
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
        // The slot named in these expressions is the accessor's parameter, not the loop variable
        // further down, which is why one accessor per field serves every burst.
        const BurstField fields[] = {
            {"minCount", Kind::kCount, VEXRA_MODULE_FIELD(emission.bursts[slot].minCount)},
            {"maxCount", Kind::kCount, VEXRA_MODULE_FIELD(emission.bursts[slot].maxCount)},
            {"time", Kind::kFloat, VEXRA_MODULE_FIELD(emission.bursts[slot].time)},
            {"cycleCount", Kind::kCount, VEXRA_MODULE_FIELD(emission.bursts[slot].cycleCount)},
            {"repeatInterval", Kind::kFloat, VEXRA_MODULE_FIELD(emission.bursts[slot].repeatInterval)},
        };
        // Fields form the outer loop, so the rows run through the slots of one field before the
        // next field starts. With three rows ahead of them and eight slots, maxCount of slot 2
        // lands at index 3 + 8 + 2 = 13.
        for (const BurstField& f : fields)
        {
            for (int slot = 0; slot < EmissionModule::kMaxBursts; ++slot)
            {
                // Reused on each pass, which works because Add takes a std::string and so copies
                // the text. The longest name here is 52 characters; a truncated one would be
                // hashed as a different property.
                char name[96];
                std::snprintf(name, sizeof(name), "EmissionModule.m_Bursts.Array.data[%d].%s", slot, f.name);
                Add(name, f.kind, f.field, slot);
            }
        }
        // This count is what limits how many slots are walked; writing a burst's own fields
        // doesn't change it.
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

// The macro arguments serve both as member names and, turned into text, as part of the property
// name, so renaming a member here also changes its key: curve yields "SizeModule.curve.scalar".
// Rows 0 to 3 are the flag and the three curves, and AddRest continues at 4. AddRest is not
// virtual but a separate function per class, and the constructor calls it, so a module without
// further rows still needs an empty definition to link.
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
    // A plain float field, unlike the limit above it, so no optimized curve is rebuilt when it is
    // written.
    Add("ClampVelocityModule.dampen", Kind::kFloat, VEXRA_MODULE_FIELD(clampVelocity.dampen));
}
void SizeModulePropertyBindings::AddRest() {}
void SizeBySpeedModulePropertyBindings::AddRest()
{
    // The two ends of the range are independent rows; nothing here keeps x below y.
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
        // The flag is a row of its own, so the curve's scalar can be written while the module is
        // off.
        Add("InheritVelocityModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(inheritVelocity.enabled));
        // The name says m_Curve while the member is curve. The two are unrelated as far as lookup
        // goes: the text makes the key, the accessor picks the field.
        Add("InheritVelocityModule.m_Curve.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(inheritVelocity.curve));
    }
};

class ColorModulePropertyBindings final : public TableBindings
{
public:
    ColorModulePropertyBindings()
    {
        Add("ColorModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(color.enabled));
        // The gradient contributes only its two colours; the eight channel rows follow the flag at
        // indices 1 to 8.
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
        // Comes after the eight colour rows, so the range sits at indices 9 and 10.
        Add("ColorBySpeedModule.range.x", Kind::kFloat, VEXRA_MODULE_FIELD(colorBySpeed.range.x));
        Add("ColorBySpeedModule.range.y", Kind::kFloat, VEXRA_MODULE_FIELD(colorBySpeed.range.y));
    }
};
class ShapeModulePropertyBindings final : public TableBindings
{
public:
    ShapeModulePropertyBindings()
    {
        Add("ShapeModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(shape.enabled));
        Add("ShapeModule.radius.value", Kind::kFloat, VEXRA_MODULE_FIELD(shape.radius.value));
        Add("ShapeModule.radius.spread", Kind::kFloat, VEXRA_MODULE_FIELD(shape.radius.spread));
        // Of the three radius rows this one is a curve, so writing it rebuilds the optimized form,
        // while value and spread are stored as they are.
        Add("ShapeModule.radius.speed.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(shape.radius.speed));
        Add("ShapeModule.angle", Kind::kFloat, VEXRA_MODULE_FIELD(shape.angle));
        Add("ShapeModule.length", Kind::kFloat, VEXRA_MODULE_FIELD(shape.length));
        Add("ShapeModule.boxX", Kind::kFloat, VEXRA_MODULE_FIELD(shape.boxX));
        Add("ShapeModule.boxY", Kind::kFloat, VEXRA_MODULE_FIELD(shape.boxY));
        Add("ShapeModule.boxZ", Kind::kFloat, VEXRA_MODULE_FIELD(shape.boxZ));
        Add("ShapeModule.arc.value", Kind::kFloat, VEXRA_MODULE_FIELD(shape.arc.value));
        Add("ShapeModule.arc.spread", Kind::kFloat, VEXRA_MODULE_FIELD(shape.arc.spread));
        Add("ShapeModule.arc.speed.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(shape.arc.speed));
        // The one row with kInteger, which unlike the count kinds keeps negative values: -1.5
        // becomes -1, not 0.
        Add("ShapeModule.m_MeshMaterialIndex", Kind::kInteger, VEXRA_MODULE_FIELD(shape.meshMaterialIndex));
        Add("ShapeModule.m_MeshNormalOffset", Kind::kFloat, VEXRA_MODULE_FIELD(shape.meshNormalOffset));
        Add("ShapeModule.m_MeshScale", Kind::kFloat, VEXRA_MODULE_FIELD(shape.meshScale));
        Add("ShapeModule.alignToDirection", Kind::kOnOff, VEXRA_MODULE_FIELD(shape.alignToDirection));
        Add("ShapeModule.randomDirectionAmount", Kind::kFloat, VEXRA_MODULE_FIELD(shape.randomDirectionAmount));
        Add("ShapeModule.sphericalDirectionAmount", Kind::kFloat, VEXRA_MODULE_FIELD(shape.sphericalDirectionAmount));
        Add("ShapeModule.m_UseMeshMaterialIndex", Kind::kOnOff, VEXRA_MODULE_FIELD(shape.useMeshMaterialIndex));
        Add("ShapeModule.m_UseMeshColors", Kind::kOnOff, VEXRA_MODULE_FIELD(shape.useMeshColors));
    }
};

class UVModulePropertyBindings final : public TableBindings
{
public:
    UVModulePropertyBindings()
    {
        Add("UVModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(uv.enabled));
        // Both rows of this module after the flag are curves, reached through their scalars.
        Add("UVModule.frameOverTime.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(uv.frameOverTime));
        Add("UVModule.startFrame.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(uv.startFrame));
    }
};

class ExternalForcesModulePropertyBindings final : public TableBindings
{
public:
    ExternalForcesModulePropertyBindings()
    {
        Add("ExternalForcesModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(externalForces.enabled));
        // A float and not a curve, hence no ".scalar" in the name.
        Add("ExternalForcesModule.multiplier", Kind::kFloat, VEXRA_MODULE_FIELD(externalForces.multiplier));
    }
};

class NoiseModulePropertyBindings final : public TableBindings
{
public:
    NoiseModulePropertyBindings()
    {
        Add("NoiseModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(noise.enabled));
        Add("NoiseModule.strength.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(noise.strength));
        Add("NoiseModule.strengthY.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(noise.strengthY));
        Add("NoiseModule.strengthZ.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(noise.strengthZ));
        // Stored without a lower limit; the noise job applies its own floor of 0.00001 when it
        // reads the frequency.
        Add("NoiseModule.frequency", Kind::kFloat, VEXRA_MODULE_FIELD(noise.frequency));
        // Uses the test against 0 where the module's own enabled flag uses the 0.001 threshold, so
        // very small values act differently on the two.
        Add("NoiseModule.damping", Kind::kNonZero, VEXRA_MODULE_FIELD(noise.damping));
        Add("NoiseModule.octaveMultiplier", Kind::kFloat, VEXRA_MODULE_FIELD(noise.octaveMultiplier));
        Add("NoiseModule.octaveScale", Kind::kFloat, VEXRA_MODULE_FIELD(noise.octaveScale));
        Add("NoiseModule.scrollSpeed.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(noise.scrollSpeed));
        // The rows set the remap scalars, but the switch remapEnabled has no row, and neither have
        // separateAxes, quality and octaves. Writing a Y or Z scalar therefore has no effect on
        // the noise while separateAxes is off.
        Add("NoiseModule.remap.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(noise.remap));
        Add("NoiseModule.remapY.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(noise.remapY));
        Add("NoiseModule.remapZ.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(noise.remapZ));
    }
};

class CollisionModulePropertyBindings final : public TableBindings
{
public:
    CollisionModulePropertyBindings()
    {
        Add("CollisionModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(collision.enabled));
        Add("CollisionModule.m_Dampen.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(collision.dampen));
        Add("CollisionModule.m_Bounce.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(collision.bounce));
        Add("CollisionModule.m_EnergyLossOnCollision.scalar", Kind::kScalar,
            VEXRA_MODULE_FIELD(collision.energyLossOnCollision));
        Add("CollisionModule.minKillSpeed", Kind::kFloat, VEXRA_MODULE_FIELD(collision.minKillSpeed));
        Add("CollisionModule.maxKillSpeed", Kind::kFloat, VEXRA_MODULE_FIELD(collision.maxKillSpeed));
        // Registered as a float although the field is a bool; writing still applies the 0.001
        // threshold. The next row, also a bool, is registered as one.
        Add("CollisionModule.collidesWithDynamic", Kind::kFlagAsFloat, VEXRA_MODULE_FIELD(collision.collidesWithDynamic));
        Add("CollisionModule.interiorCollisions", Kind::kOnOff, VEXRA_MODULE_FIELD(collision.interiorCollisions));
        Add("CollisionModule.radiusScale", Kind::kFloat, VEXRA_MODULE_FIELD(collision.radiusScale));
    }
};

class TriggerModulePropertyBindings final : public TableBindings
{
public:
    TriggerModulePropertyBindings()
    {
        Add("TriggerModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(trigger.enabled));
        // Shares its last name part with the collision module's row; the module prefix is what
        // keeps the two keys apart.
        Add("TriggerModule.radiusScale", Kind::kFloat, VEXRA_MODULE_FIELD(trigger.radiusScale));
    }
};

class LightsModulePropertyBindings final : public TableBindings
{
public:
    LightsModulePropertyBindings()
    {
        Add("LightsModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(lights.enabled));
        Add("LightsModule.ratio", Kind::kFloat, VEXRA_MODULE_FIELD(lights.ratio));
        Add("LightsModule.randomDistribution", Kind::kOnOff, VEXRA_MODULE_FIELD(lights.randomDistribution));
        // In this row and the next two the property name differs from the member: color, range and
        // intensity are bool switches here. The curves for range and intensity are separate
        // members, bound further down.
        Add("LightsModule.useParticleColor", Kind::kOnOff, VEXRA_MODULE_FIELD(lights.color));
        Add("LightsModule.sizeAffectsRange", Kind::kOnOff, VEXRA_MODULE_FIELD(lights.range));
        Add("LightsModule.alphaAffectsIntensity", Kind::kOnOff, VEXRA_MODULE_FIELD(lights.intensity));
        Add("LightsModule.rangeCurve.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(lights.rangeCurve));
        Add("LightsModule.intensityCurve.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(lights.intensityCurve));
    }
};

class TrailModulePropertyBindings final : public TableBindings
{
public:
    TrailModulePropertyBindings()
    {
        Add("TrailModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(trail.enabled));
        Add("TrailModule.ratio", Kind::kFloat, VEXRA_MODULE_FIELD(trail.ratio));
        Add("TrailModule.lifetime.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(trail.lifetime));
        Add("TrailModule.minVertexDistance", Kind::kFloat, VEXRA_MODULE_FIELD(trail.minVertexDistance));
        Add("TrailModule.dieWithParticles", Kind::kOnOff, VEXRA_MODULE_FIELD(trail.dieWithParticles));
        Add("TrailModule.sizeAffectsWidth", Kind::kOnOff, VEXRA_MODULE_FIELD(trail.sizeAffectsWidth));
        Add("TrailModule.sizeAffectsLifetime", Kind::kOnOff, VEXRA_MODULE_FIELD(trail.sizeAffectsLifetime));
        Add("TrailModule.inheritParticleColor", Kind::kOnOff, VEXRA_MODULE_FIELD(trail.inheritParticleColor));
        // The eight rows of this gradient take indices 8 to 15, so widthOverTrail follows at 16
        // and the second gradient at 17 to 24.
        AddColors("TrailModule.colorOverLifetime", VEXRA_COLOR_CHANNEL(trail.colorOverLifetime.minColor),
                  VEXRA_COLOR_CHANNEL(trail.colorOverLifetime.maxColor));
        Add("TrailModule.widthOverTrail.scalar", Kind::kScalar, VEXRA_MODULE_FIELD(trail.widthOverTrail));
        AddColors("TrailModule.colorOverTrail", VEXRA_COLOR_CHANNEL(trail.colorOverTrail.minColor),
                  VEXRA_COLOR_CHANNEL(trail.colorOverTrail.maxColor));
    }
};

class CustomDataModulePropertyBindings final : public TableBindings
{
public:
    CustomDataModulePropertyBindings()
    {
        Add("CustomDataModule.enabled", Kind::kOnOff, VEXRA_MODULE_FIELD(customData.enabled));
        // Eight scalars laid out as two vectors of four: slot 5 is named vector1_1 and addresses
        // vectors[1][1]. The name and the accessor use the same division and remainder, and have
        // to change together.
        for (int slot = 0; slot < 8; ++slot)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "CustomDataModule.vector%d_%d.scalar", slot / 4, slot % 4);
            Add(name, Kind::kScalar, VEXRA_MODULE_FIELD(customData.vectors[slot / 4][slot % 4]), slot);
        }
        // The colour's index is written into the accessor because slot already carries the
        // channel; that is why the two colours need separate calls, not a loop over slots.
        AddColors("CustomDataModule.color0", VEXRA_COLOR_CHANNEL(customData.color[0].minColor),
                  VEXRA_COLOR_CHANNEL(customData.color[0].maxColor));
        AddColors("CustomDataModule.color1", VEXRA_COLOR_CHANNEL(customData.color[1].minColor),
                  VEXRA_COLOR_CHANNEL(customData.color[1].maxColor));
    }
};
}  // namespace

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding()
{
    // The order of the modules doesn't matter to lookups, since the records are sorted by key
    // afterwards. A binding class that is not created here has no records and so can't be found.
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
    m_Modules.push_back(std::make_unique<ShapeModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<UVModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<ExternalForcesModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<NoiseModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<CollisionModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<TriggerModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<LightsModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<TrailModulePropertyBindings>());
    m_Modules.push_back(std::make_unique<CustomDataModulePropertyBindings>());
    for (const auto& module : m_Modules)
        module->Register(*this);
    // Needed by the bisection in Find, and has to run after the last table has registered. Records
    // with equal keys would both stay and Find would return just one of them, so names must not
    // share a CRC32.
    std::sort(m_Records.begin(), m_Records.end(),
              [](const PropertyBindingRecord& a, const PropertyBindingRecord& b) { return a.key < b.key; });
}

ParticleSystemPropertyBinding::~ParticleSystemPropertyBinding() = default;

// Only appends, so a call made after the constructor's sort would break the order Find relies on
// and could invalidate record pointers already handed out. The key argument overrides whatever key
// the record carries.
void ParticleSystemPropertyBinding::Register(uint32_t key, const PropertyBindingRecord& record)
{
    m_Records.push_back(record);
    m_Records.back().key = key;
}

const PropertyBindingRecord* ParticleSystemPropertyBinding::Find(uint32_t key) const
{
    const auto it = std::lower_bound(m_Records.begin(), m_Records.end(), key,
                                     [](const PropertyBindingRecord& r, uint32_t k) { return r.key < k; });
    // The search yields the first key not below the one wanted, so it must still be compared: with
    // keys 10, 20 and 30, looking for 15 lands on 20 and gives null. The returned pointer refers
    // into the registry's own vector.
    return it != m_Records.end() && it->key == key ? &*it : nullptr;
}

// The name must be a terminated, non-null string, since its length is taken with strlen. An
// unknown name gives null unless its CRC32 happens to equal a registered key.
const PropertyBindingRecord* ParticleSystemPropertyBinding::Find(const char* name) const
{
    return Find(CRC32::Compute(name, std::strlen(name)));
}

const ParticleSystemPropertyBinding& GetParticlePropertyBindings()
{
    // Built on the first call, and concurrent first callers wait for it to finish. It then lives
    // until the program shuts down, which keeps the table pointers inside the records valid.
    static const ParticleSystemPropertyBinding registry;
    return registry;
}
