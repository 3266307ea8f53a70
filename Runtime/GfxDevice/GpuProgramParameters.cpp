#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
void NoteUsed(int32_t nameID, std::vector<int32_t>* used)
{
    if (used != nullptr && (nameID == -1 || ShaderPropertyName::IsSheetNameID(nameID)))
        used->push_back(nameID);
}

int32_t KindOf(const ValueParameter& p)
{
    if ((p.flags & 1u) != 0)
        return kShaderPropertyMatrix;
    return p.rows == 1 && p.columns == 1 ? kShaderPropertyFloat : kShaderPropertyVector;
}

// The sheet's element size of the value's kind (float 4, vector 16, matrix 64 bytes), without the
// call into the sheet: the writer asks it for every value before every draw.
uint32_t ElementBytesOfKind(int32_t kind)
{
    return kind == kShaderPropertyFloat ? 4u : kind == kShaderPropertyVector ? 16u : 64u;
}

uint32_t ElementBytes(const ValueParameter& p)
{
    return ElementBytesOfKind(KindOf(p));
}

uint32_t ArrayLength(const ValueParameter& p)
{
    return p.arraySize > 0 ? static_cast<uint32_t>(p.arraySize) : 1u;
}

bool ValueOrder(const ValueParameter& a, const ValueParameter& b)
{
    if (a.rows != b.rows)
        return a.rows < b.rows;
    if (a.columns != b.columns)
        return a.columns < b.columns;
    return (a.flags & 1u) < (b.flags & 1u);
}

void CountGroups(const dynamic_array<ValueParameter>& values, int32_t (&counts)[3])
{
    counts[0] = counts[1] = counts[2] = 0;
    for (const ValueParameter& p : values)
        ++counts[KindOf(p)];
}

uint32_t ReservedBytes(const dynamic_array<ValueParameter>& values)
{
    uint32_t bytes = 4;   // the end marker
    for (const ValueParameter& p : values)
        bytes += 4 + ElementBytes(p) * ArrayLength(p);
    return bytes;
}

// Appends to a buffer that may not pass its reserved size. The buffer is sized to the reservation
// once and written through a cursor (this runs before every draw); Finish trims it to the bytes
// written. A write past the reservation still grows the buffer rather than overrun it.
class ValueWriter
{
public:
    ValueWriter(GpuProgramParamValues& buffer, uint32_t reserved) : m_Buffer(buffer), m_Reserved(reserved)
    {
        m_Buffer.resize_uninitialized(reserved);
    }
    bool Fits(size_t bytes) const { return m_At + bytes <= m_Reserved; }
    void Word(uint32_t word)
    {
        Room(4);
        std::memcpy(m_Buffer.data() + m_At, &word, 4);
        m_At += 4;
    }
    void Bytes(const void* data, size_t size)
    {
        Room(size);
        std::memcpy(m_Buffer.data() + m_At, data, size);
        m_At += size;
    }
    void Vector(const void* data)
    {
        Room(16);
        std::memcpy(m_Buffer.data() + m_At, data, 16);
        m_At += 16;
    }
    void Zeros(size_t size)
    {
        if (size == 0)
            return;
        Room(size);
        std::memset(m_Buffer.data() + m_At, 0, size);
        m_At += size;
    }
    uint32_t Position() const { return static_cast<uint32_t>(m_At); }
    void Patch(uint32_t position, uint32_t word) { std::memcpy(m_Buffer.data() + position, &word, 4); }
    void Finish() { m_Buffer.resize_uninitialized(m_At); }

private:
    void Room(size_t size)
    {
        if (m_At + size > m_Buffer.size())
            m_Buffer.resize_uninitialized(m_At + size);
    }

    GpuProgramParamValues& m_Buffer;
    size_t m_Reserved;
    size_t m_At = 0;
};

void ReportRefused(const ValueParameter& p, const char* what)
{
    ReportMessage(Format("GpuProgramParameters: the values of \"%s\" would write past the end of %s; the parameter is skipped",
                         ShaderPropertyName::GetName(p.nameID), what)
                      .c_str(),
                  0, "", 0, kLogModeError, 0);
}

// Slots from this value upward name a built-in vector (the index) or matrix (kBuiltinMatrixSlot |
// the index) of the device's built-in values; sheet slots stay far below.
constexpr int32_t kBuiltinSlot = 0x40000000;
constexpr int32_t kBuiltinMatrixSlot = 0x20000000;

struct Lookup
{
    const ShaderPropertySheet* local;
    const ShaderPropertySheet* global;
    bool onlyLocal;   // the sheet-only writer
    // The device's built-in values (light colours, positions, fog, ambient...), read for the
    // parameters named after them; null leaves those parameters to the sheets.
    const BuiltinShaderParamValues* builtins = nullptr;

    // The built-in slot of a parameter named after a built-in value of its own kind, or -1.
    int32_t BuiltinSlotOf(int32_t nameID, int32_t kind) const
    {
        if (builtins == nullptr || onlyLocal || nameID == -1)
            return -1;
        const uint32_t bits = static_cast<uint32_t>(nameID);
        const uint32_t kindBits = bits & FastPropertyNameBits::kKindMask;
        const int32_t index = static_cast<int32_t>(bits & FastPropertyNameBits::kIndexMask);
        if (kindBits == FastPropertyNameBits::kVector && kind == kShaderPropertyVector && index < kShaderVecCount)
            return kBuiltinSlot | index;
        if (kindBits == FastPropertyNameBits::kMatrix && kind == kShaderPropertyMatrix && index < kShaderMatCount)
            return kBuiltinSlot | kBuiltinMatrixSlot | index;
        return -1;
    }
    // The first element of a built-in slot's values and its array length.
    const uint8_t* BuiltinData(int32_t slot, int32_t& count) const
    {
        const int32_t index = slot & (kBuiltinMatrixSlot - 1);
        if ((slot & kBuiltinMatrixSlot) != 0)
        {
            count = std::min(std::max(GetBuiltinMatrixParamArraySize(index), 1), kShaderMatCount - index);
            return reinterpret_cast<const uint8_t*>(&builtins->matrices[index]);
        }
        count = std::min(std::max(GetBuiltinVectorParamArraySize(index), 1), kShaderVecCount - index);
        return reinterpret_cast<const uint8_t*>(&builtins->vectors[index]);
    }
    // Local sheet (source 0), then global sheet (source 1); a miss answers false with source 4.
    bool Find(int32_t nameID, int32_t kind, ShaderPropertySheet::Value& value) const
    {
        if (local != nullptr && local->Find(nameID, kind, value))
            return true;
        if (!onlyLocal && global != nullptr && global->Find(nameID, kind, value))
        {
            value.source = kShaderPropertySourceGlobal;
            return true;
        }
        value.source = kShaderPropertySourceNotFound;
        return false;
    }
    // Where Find would find the value: an index in the local sheet (>= 0), in the global sheet
    // (-2 - index) or nowhere (-1).
    int32_t SlotOf(int32_t nameID, int32_t kind) const
    {
        const int32_t builtin = BuiltinSlotOf(nameID, kind);
        if (builtin >= 0)
            return builtin;
        const int32_t inLocal = local != nullptr ? local->FindPropertyIndex(nameID, kind) : -1;
        if (inLocal >= 0)
            return inLocal;
        const int32_t inGlobal = !onlyLocal && global != nullptr ? global->FindPropertyIndex(nameID, kind) : -1;
        return inGlobal >= 0 ? -2 - inGlobal : -1;
    }
    // Find's answer from a slot SlotOf gave for the same layouts.
    bool FromSlot(int32_t slot, ShaderPropertySheet::Value& value) const
    {
        if (slot >= kBuiltinSlot)
        {
            value.data = BuiltinData(slot, value.count);
            value.index = slot;
            value.source = kShaderPropertySourceBuiltin;
            return true;
        }
        const ShaderPropertySheet* sheet = slot >= 0 ? local : slot <= -2 ? global : nullptr;
        const int32_t index = slot >= 0 ? slot : -2 - slot;
        if (sheet == nullptr || index >= sheet->GetPropertyCount())
        {
            value.source = kShaderPropertySourceNotFound;
            return false;
        }
        value.index = sheet->GetValueOffset(index);
        value.data = sheet->GetValueData(value.index);
        value.count = sheet->GetPropertyCount(index);
        value.source = slot >= 0 ? kShaderPropertySourceMaterial : kShaderPropertySourceGlobal;
        return true;
    }
};

// One step of a recorded value section: a word, then copy bytes of the local (0) or global (1)
// sheet's values from that offset, then zeros.
struct PlanOp
{
    uint32_t word;
    int32_t sheet;
    uint32_t from;
    uint32_t copy;
    uint32_t zeros;
};

// The value sections as the writer wrote them for one set of layouts, to be written again from
// the same offsets; a refused value leaves the sections to the writer every time (so that the
// refusal is reported every time).
struct Plan
{
    dynamic_array<PlanOp> ops;
    int32_t state = 0;   // 0: not recorded, 1: recorded, 2: not to be recorded
    Plan() : ops(MemLabel::DynamicArray) {}
    void Word(uint32_t word) { ops.push_back(PlanOp{word, -1, 0, 0, 0}); }
};

// The slots of a program's value parameters (the plain list, then each constant buffer's) in a
// pair of sheets with the recorded sections, kept per thread for the last few (program, local,
// global) layout versions and each writer: the same material applied to the same program again
// writes its values without a search. A version is never given twice, so an entry can only match
// the layouts it was made from.
class SlotCache
{
public:
    struct Entry
    {
        uint64_t program = 0, local = 0, global = 0;
        bool onlyLocal = false;   // the sheet-only writer's sections differ
        bool builtins = false;    // so do those reading the device's built-in values
        dynamic_array<int32_t> slots;
        Plan plan;
        Entry() : slots(MemLabel::DynamicArray) {}
    };

    Entry& EntryFor(const GpuProgramParameters& params, const Lookup& lookup)
    {
        const uint64_t program = params.GetLayoutVersion();
        const uint64_t local = lookup.local != nullptr ? lookup.local->GetLayoutVersion() : 0;
        const uint64_t global = !lookup.onlyLocal && lookup.global != nullptr ? lookup.global->GetLayoutVersion() : 0;
        for (Entry& entry : m_Entries)
        {
            if (entry.program == program && entry.local == local && entry.global == global &&
                entry.onlyLocal == lookup.onlyLocal && entry.builtins == (lookup.builtins != nullptr))
                return entry;
        }
        Entry& entry = m_Entries[m_Next];
        m_Next = (m_Next + 1) % kEntries;
        entry.slots.clear();
        entry.plan.ops.clear();
        entry.plan.state = 0;
        auto place = [&](const dynamic_array<ValueParameter>& values) {
            for (const ValueParameter& p : values)
                entry.slots.push_back(lookup.SlotOf(p.nameID, KindOf(p)));
        };
        place(params.GetValues());
        for (const ConstantBufferParameter& cb : params.GetConstantBuffers())
            place(cb.values);
        entry.program = program;
        entry.local = local;
        entry.global = global;
        entry.onlyLocal = lookup.onlyLocal;
        entry.builtins = lookup.builtins != nullptr;
        return entry;
    }

private:
    static constexpr uint32_t kEntries = 8;
    Entry m_Entries[kEntries];
    uint32_t m_Next = 0;
};

// One list's section: the values found (zeros for the elements missing), then the end marker.
// bufferSize >= 0 checks each value's place inside its constant buffer.
// slots: the section's slots from the slot cache; plan (when given) records what is written.
void WriteValueSection(ValueWriter& writer, const dynamic_array<ValueParameter>& values, const Lookup& lookup,
                       const int32_t* slots, int32_t bufferSize, std::vector<ValuePatch>* patches, Plan* plan)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        const ValueParameter& p = values[i];
        ShaderPropertySheet::Value value;
        const int32_t kind = KindOf(p);
        const bool found = lookup.FromSlot(slots[i], value);
        if (!found && lookup.onlyLocal)
            continue;
        const uint32_t length = ArrayLength(p);
        const uint32_t element = ElementBytesOfKind(kind);
        const uint64_t bytes = static_cast<uint64_t>(element) * length;
        if (bufferSize >= 0 && (p.index < 0 || static_cast<uint64_t>(p.index) + bytes > static_cast<uint64_t>(bufferSize)))
        {
            ReportRefused(p, "its constant buffer");
            if (plan != nullptr)
                plan->state = 2;
            continue;
        }
        if (!writer.Fits(4 + bytes + 4))
        {
            ReportRefused(p, "the parameter value buffer");
            if (plan != nullptr)
                plan->state = 2;
            continue;
        }
        writer.Word((length << 16) | (static_cast<uint32_t>(i) & 0xFFFFu));
        const uint32_t have = found ? std::min<uint32_t>(length, static_cast<uint32_t>(std::max(value.count, 0))) : 0;
        if (value.source != kShaderPropertySourceMaterial && value.source != kShaderPropertySourceNoProperty &&
            patches != nullptr)
            patches->push_back(ValuePatch{writer.Position(), p.nameID, element, have});
        if (have == 1 && element == 16)
            writer.Vector(value.data);   // the usual single vector: a fixed-size copy
        else if (have > 0)
            writer.Bytes(value.data, static_cast<size_t>(element) * have);
        writer.Zeros(static_cast<size_t>(element) * (length - have));
        if (plan != nullptr)
            plan->ops.push_back(PlanOp{(length << 16) | (static_cast<uint32_t>(i) & 0xFFFFu),
                                       have > 0 ? (value.source == kShaderPropertySourceMaterial  ? 0
                                                   : value.source == kShaderPropertySourceBuiltin ? 2
                                                                                                  : 1)
                                                : -1,
                                       have > 0 ? static_cast<uint32_t>(value.index) : 0u, element * have,
                                       element * (length - have)});
    }
    writer.Word(kValueSectionEnd);
    if (plan != nullptr)
        plan->Word(kValueSectionEnd);
}

void WritePlan(ValueWriter& writer, const Plan& plan, const Lookup& lookup)
{
    for (const PlanOp& op : plan.ops)
    {
        writer.Word(op.word);
        if (op.copy != 0)
        {
            int32_t count = 0;
            const uint8_t* from = op.sheet == 2 ? lookup.BuiltinData(static_cast<int32_t>(op.from), count)
                                                : (op.sheet == 0 ? lookup.local : lookup.global)
                                                      ->GetValueData(static_cast<int32_t>(op.from));
            if (op.copy == 16)
                writer.Vector(from);
            else
                writer.Bytes(from, op.copy);
        }
        writer.Zeros(op.zeros);
    }
}

uint32_t DefaultTexture(int32_t dimension)
{
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    return hooks.defaultTextureForDimension != nullptr ? hooks.defaultTextureForDimension(dimension) : 0;
}

// The texture the device's built-in table holds under a built-in texture name, when its dimension
// matches; 0 otherwise. For parameters named after one (the reflection probes' cubes, ...) and
// for the default an entry without a texture names ("white", "bump", ...).
uint32_t BuiltinTexture(int32_t nameID, int32_t dimension, const BuiltinShaderParamValues* builtins)
{
    FastPropertyName name;
    name.index = nameID;
    if (builtins == nullptr || nameID == -1 || !name.IsBuiltinTexture())
        return 0;
    const int32_t index = name.BuiltinIndex();
    if (index < 0 || index >= kShaderTexEnvCount)
        return 0;
    const BuiltinTextureSlot& slot = builtins->textures[index];
    return dimension == 1 || slot.values[0] == dimension ? slot.textureID : 0;
}

void WriteValues(const GpuProgramParameters& params, const Lookup& lookup, GpuProgramParamValues& buffer,
                 std::vector<ValuePatch>* patches, bool* missingTexture)
{
    ValueWriter writer(buffer, params.GetValueBufferSize());
    if (missingTexture != nullptr)
        *missingTexture = false;
    thread_local SlotCache slotCache;
    SlotCache::Entry& entry = slotCache.EntryFor(params, lookup);
    // Patches need each value's source as it is written: those writes go through the writer.
    if (entry.plan.state == 1 && patches == nullptr)
        WritePlan(writer, entry.plan, lookup);
    else
    {
        Plan* plan = entry.plan.state == 0 && patches == nullptr ? &entry.plan : nullptr;
        const int32_t* slots = entry.slots.data();
        WriteValueSection(writer, params.GetValues(), lookup, slots, -1, patches, plan);
        size_t section = params.GetValues().size();
        for (const ConstantBufferParameter& cb : params.GetConstantBuffers())
        {
            const bool excluded = lookup.onlyLocal ? cb.bindingKind == 2 : cb.bindingKind != 0;
            if (excluded)
            {
                writer.Word(kValueSectionEnd);
                if (plan != nullptr)
                    plan->Word(kValueSectionEnd);
            }
            else
                WriteValueSection(writer, cb.values, lookup, slots + section, cb.size, patches, plan);
            section += cb.values.size();
        }
        if (plan != nullptr && plan->state == 0)
            plan->state = 1;
    }
    const uint32_t countPosition = writer.Position();
    writer.Word(0);
    uint32_t textures = 0;
    for (const GpuTextureParameter& t : params.GetTextures())
    {
        ShaderPropertySheet::Value value;
        const bool found = lookup.Find(t.nameID, kShaderPropertyTexture, value) && value.count > 0;
        uint32_t textureID = 0;
        if (found)
        {
            ShaderTextureValue texture;
            std::memcpy(&texture, value.data, sizeof(texture));
            if (lookup.onlyLocal && t.dimension != 1 && texture.dimension != t.dimension)
                continue;
            textureID = texture.textureID;
            if (textureID == 0)
                textureID = BuiltinTexture(texture.defaultTexture, t.dimension, lookup.builtins);
        }
        else if (lookup.onlyLocal)
            continue;
        else if ((textureID = BuiltinTexture(t.nameID, t.dimension, lookup.builtins)) != 0)
        {
        }
        else if (missingTexture != nullptr && value.source == kShaderPropertySourceNotFound)
            *missingTexture = true;
        if (textureID == 0)
            textureID = DefaultTexture(t.dimension);
        const uint32_t record[3] = {static_cast<uint32_t>(t.bindIndex), static_cast<uint32_t>(t.samplerIndex), textureID};
        writer.Bytes(record, sizeof(record));
        ++textures;
    }
    writer.Patch(countPosition, textures);
    const dynamic_array<BufferParameter>& buffers = params.GetBuffers();
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        ShaderPropertySheet::Value value;
        const bool found = lookup.Find(buffers[i].nameID, kShaderPropertyBuffer, value) && value.count > 0;
        if (!found && lookup.onlyLocal)
            continue;
        uint32_t handle = 0;
        if (found)
            std::memcpy(&handle, value.data, sizeof(handle));
        writer.Word(static_cast<uint32_t>(i));
        writer.Word(handle);
    }
    writer.Word(kValueBufferEnd);
    writer.Finish();
}
}  // namespace

GpuProgramParameters::GpuProgramParameters()
    : m_Values(MemLabel::DynamicArray),
      m_ConstantBuffers(MemLabel::DynamicArray),
      m_Textures(MemLabel::DynamicArray),
      m_Samplers(MemLabel::DynamicArray),
      m_Buffers(MemLabel::DynamicArray),
      m_Images(MemLabel::DynamicArray)
{
    RenewLayoutVersion();
}

void GpuProgramParameters::RenewLayoutVersion()
{
    static std::atomic<uint64_t> s_LastVersion{0};
    m_LayoutVersion = s_LastVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t GpuProgramParameters::AddConstantBuffer(int32_t nameID, int32_t size, int32_t bindingKind)
{
    RenewLayoutVersion();
    m_ConstantBuffers.push_back(ConstantBufferParameter{nameID, dynamic_array<ValueParameter>(MemLabel::DynamicArray),
                                                        size, bindingKind, {0, 0, 0}});
    return static_cast<int32_t>(m_ConstantBuffers.size() - 1);
}

void GpuProgramParameters::AddValueParameter(int32_t nameID, int32_t index, int32_t arraySize, int32_t baseType,
                                             int32_t columns, int32_t constantBuffer, std::vector<int32_t>* used)
{
    RenewLayoutVersion();
    const ValueParameter p{nameID, index, arraySize, baseType, 1, static_cast<uint8_t>(columns), 0};
    if (constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < m_ConstantBuffers.size())
        m_ConstantBuffers[constantBuffer].values.push_back(p);
    else
        m_Values.push_back(p);
    NoteUsed(nameID, used);
}

void GpuProgramParameters::AddMatrixParameter(int32_t nameID, int32_t index, int32_t arraySize, int32_t baseType,
                                              int32_t rows, int32_t columns, int32_t constantBuffer,
                                              std::vector<int32_t>* used, uint8_t matrixFlags)
{
    RenewLayoutVersion();
    int32_t slot = -1;
    if (GetBuiltinInstanceMatrixParamIndex(ShaderPropertyName::GetName(nameID), slot))
    {
        BuiltinMatrixParameter& builtin = m_BuiltinMatrices[slot];
        builtin.index = index;
        builtin.rows = static_cast<uint16_t>(rows);
        builtin.columns = static_cast<uint16_t>(columns);
        const bool inBuffer = constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < m_ConstantBuffers.size();
        builtin.constantBuffer =
            inBuffer ? ConstantBufferKey(m_ConstantBuffers[constantBuffer].nameID, m_ConstantBuffers[constantBuffer].size)
                     : 0u;
        builtin.flag = static_cast<uint8_t>(matrixFlags | 1u);
        // Object-to-world and world-to-object come from the draw itself, never from a sheet.
        if (slot == kShaderInstanceMatObjectToWorld || slot == kShaderInstanceMatWorldToObject)
            return;
    }
    const ValueParameter p{nameID, index, arraySize, baseType, static_cast<uint8_t>(rows), static_cast<uint8_t>(columns),
                           static_cast<uint8_t>(matrixFlags | 1u)};
    if (constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < m_ConstantBuffers.size())
        m_ConstantBuffers[constantBuffer].values.push_back(p);
    else
        m_Values.push_back(p);
    NoteUsed(nameID, used);
}

void GpuProgramParameters::AddTextureParameter(int32_t nameID, int32_t bindIndex, int32_t samplerIndex,
                                               int32_t dimension, std::vector<int32_t>* used)
{
    RenewLayoutVersion();
    m_Textures.push_back(GpuTextureParameter{nameID, bindIndex, samplerIndex, dimension});
    NoteUsed(nameID, used);
}

void GpuProgramParameters::AddSamplerParameter(int32_t nameID, int32_t bindIndex, int32_t value,
                                               std::vector<int32_t>* used)
{
    RenewLayoutVersion();
    m_Samplers.push_back(SamplerParameter{nameID, bindIndex, value});
    NoteUsed(nameID, used);
}

void GpuProgramParameters::AddBufferParameter(int32_t nameID, int32_t bindIndex, int32_t first, int32_t second,
                                              std::vector<int32_t>* used)
{
    RenewLayoutVersion();
    m_Buffers.push_back(BufferParameter{nameID, bindIndex, first, second});
    NoteUsed(nameID, used);
}

void GpuProgramParameters::AddImageParameter(int32_t nameID, int32_t unit, std::vector<int32_t>* used)
{
    RenewLayoutVersion();
    m_Images.push_back(ImageParameter{nameID, unit});
    NoteUsed(nameID, used);
}

void GpuProgramParameters::FinalizeParameters()
{
    RenewLayoutVersion();
    std::stable_sort(m_Values.begin(), m_Values.end(), ValueOrder);
    CountGroups(m_Values, m_Counts);
    uint32_t bytes = ReservedBytes(m_Values);
    for (ConstantBufferParameter& cb : m_ConstantBuffers)
    {
        std::stable_sort(cb.values.begin(), cb.values.end(), ValueOrder);
        CountGroups(cb.values, cb.counts);
        bytes += ReservedBytes(cb.values);
    }
    bytes += 12u * static_cast<uint32_t>(m_Textures.size()) + 20u * static_cast<uint32_t>(m_Buffers.size()) + 8u;
    m_ValueBufferSize = bytes;
}

void PrepareValues(const GpuProgramParameters& params, const ShaderPropertySheet* local,
                   const ShaderPropertySheet* global, GpuProgramParamValues& buffer, std::vector<ValuePatch>* patches,
                   bool* missingTexture, const BuiltinShaderParamValues* builtins)
{
    WriteValues(params, Lookup{local, global, false, builtins}, buffer, patches, missingTexture);
}

void WriteSheetValues(const GpuProgramParameters& params, const ShaderPropertySheet& sheet,
                      GpuProgramParamValues& buffer)
{
    WriteValues(params, Lookup{&sheet, nullptr, true}, buffer, nullptr, nullptr);
}

const uint8_t* ApplyTextureSection(const uint8_t* position, const uint8_t* end, GfxDevice& device, int32_t stage)
{
    if (position == nullptr || end - position < 4)
        return nullptr;
    uint32_t count;
    std::memcpy(&count, position, 4);
    position += 4;
    if (static_cast<uint64_t>(count) * sizeof(GfxTextureParam) > static_cast<uint64_t>(end - position))
        return nullptr;
    if (count != 0)
    {
        // Copied out of the byte stream into aligned records: on the stack for the usual few (this
        // runs before every draw), from the temporary label beyond.
        GfxTextureParam local[32];
        dynamic_array<GfxTextureParam> textures(MemLabel::TempAlloc);
        GfxTextureParam* records = local;
        if (count > 32)
        {
            textures.resize_uninitialized(count);
            records = textures.data();
        }
        std::memcpy(records, position, count * sizeof(GfxTextureParam));
        device.SetTextures(stage, static_cast<int32_t>(count), records);
    }
    return position + count * sizeof(GfxTextureParam);
}

void BuildUniformValueCacheLayout(UniformValueCache& cache, const GpuProgramParameters& params)
{
    size_t uniforms = params.GetValues().size();
    for (const ConstantBufferParameter& cb : params.GetConstantBuffers())
        uniforms += cb.values.size();
    cache.offsets.resize_uninitialized(uniforms);
    uint32_t offset = 0;
    size_t next = 0;
    auto place = [&](const dynamic_array<ValueParameter>& values) {
        for (const ValueParameter& p : values)
        {
            cache.offsets[next++] = offset;
            offset += static_cast<uint32_t>(p.rows) * p.columns * ArrayLength(p);
        }
    };
    place(params.GetValues());
    for (const ConstantBufferParameter& cb : params.GetConstantBuffers())
        place(cb.values);
    cache.values.clear();
    cache.values.resize_initialized(offset, 0x7FC00000u);
}
