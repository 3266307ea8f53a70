/*
 * Keeps a material in two forms: the stored one, with saved properties and keyword text, and a
 * reference-counted record holding the property sheet, keyword set, tags and hashes used to apply
 * passes. BuildProperties fills the record's sheet from the shader's defaults and the saved
 * values, then hashes it. Setters write to the record and mark the hashes dirty only when the
 * changed property matters to them; the hashing waits until a pass is set or the record is handed
 * out. Because others may hold the record, code that changes it must first call
 * UnshareMaterialData, which may replace it.
 */
#include "Runtime/Materials/Material.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Material)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Material)

namespace
{
// The built-in materials are made on first request and kept here; CleanupClass forgets the
// pointers without destroying the objects.
Material* s_DefaultMaterial = nullptr;
Material* s_StencilWriteMaterial = nullptr;
Material* s_MissingMaterial = nullptr;
// Affects writing only: reading picks the key form from the version found in the data.
bool s_WriteVersion2PropertySheets = false;

// Keyword pieces up to this length are parsed on the stack.
constexpr size_t kKeywordStackBuffer = 1999;

// Accepts null, so callers can chain it onto a shader lookup and test a single pointer for both
// "no shader" and "no runtime shader".
Lumaform::RuntimeShader* RuntimeOf(Shader* shader)
{
    return shader != nullptr ? shader->GetRuntimeShader() : nullptr;
}

// The shader the material draws with: its own, else the error shader.
Shader* ResolveShader(PPtr<Shader> reference)
{
    // The reference can be set and still resolve to null, so the result of Get is tested again
    // before the error shader is used. The error shader may itself be null, and callers have to
    // cope with that.
    Shader* shader = reference.IsNull() ? nullptr : reference.Get();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}
}  // namespace

void Material::InitializeClass()
{
    // Registers the callback through which materials stop pointing at a shader that is being
    // destroyed.
    SetShaderCleanupHandler(&Material::ReplaceDestroyedShader);
}

void Material::CleanupClass()
{
    SetShaderCleanupHandler(nullptr);
    s_DefaultMaterial = nullptr;
    s_StencilWriteMaterial = nullptr;
    s_MissingMaterial = nullptr;
}

void SetMaterialWritesVersion2PropertySheets(bool enable)
{
    s_WriteVersion2PropertySheets = enable;
}

Material::Material(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Material::~Material()
{
    ReleaseSharedMaterialData();
}

void Material::ReleaseSharedMaterialData()
{
    // Gives up only this material's reference. Clearing the pointer makes a second call harmless,
    // which matters because both MainThreadCleanup and the destructor come through here.
    if (m_SharedMaterialData != nullptr)
    {
        m_SharedMaterialData->Release(MemLabel::Material);
        m_SharedMaterialData = nullptr;
    }
}

void RegisterMaterialClass()
{
    RegisterClass(*GetTypeRegistry(), Material::MakeRegistration(21));
}

// ---- Shared record ----

SharedMaterialData& Material::EnsureSharedMaterialData()
{
    // Creates the record on demand but does not unshare it, so the result may be visible to other
    // holders and must not be changed without UnshareMaterialData.
    if (m_SharedMaterialData == nullptr)
        m_SharedMaterialData = SharedMaterialData::Create();
    return *m_SharedMaterialData;
}

// Copy on write: with a reference count of 1 the record is changed in place, while with 2 or more
// this material moves to a copy and the other holders keep the old contents. A reference to the
// record taken before this call may therefore name the old one afterwards.
SharedMaterialData& Material::UnshareMaterialData()
{
    SharedMaterialData& data = EnsureSharedMaterialData();
    if (data.GetRefCount() == 1)
        return data;
    // The copy is made before the release, so this material still holds the source while it is
    // being read.
    SharedMaterialData* copy = SharedMaterialData::CreateCopy(data);
    data.Release(MemLabel::Material);
    m_SharedMaterialData = copy;
    return *copy;
}

// Returns the record built, hashed and retained; the caller owns that reference and has to release
// it.
SharedMaterialData* Material::GetSharedMaterialData()
{
    EnsurePropertiesBuilt();
    SharedMaterialData& data = EnsureSharedMaterialData();
    if (data.m_HashesDirty)
        UpdateHashes();
    // Goes through the member and not the local reference, because UpdateHashes may have unshared
    // the record and left the local one naming the old copy.
    m_SharedMaterialData->Retain();
    return m_SharedMaterialData;
}

// Unlike GetSharedMaterialData, this builds and hashes nothing: it returns null when the record is
// not ready. A non-null result carries a reference the caller must release.
SharedMaterialData* Material::GetSharedMaterialDataIfReady()
{
    SharedMaterialData* data = PeekSharedMaterialDataIfReady();
    if (data != nullptr)
        data->Retain();
    return data;
}

// The pointer is borrowed, with no reference added, so it must not be kept past a change to the
// material.
SharedMaterialData* Material::PeekSharedMaterialDataIfReady() const
{
    if (m_SharedMaterialData == nullptr || !m_SharedMaterialData->m_PropertiesValid || m_SharedMaterialData->m_HashesDirty)
        return nullptr;
    return m_SharedMaterialData;
}

// ---- Building ----

void Material::BuildProperties()
{
    // Uses the resolved shader, so a material without a shader of its own is built from the error
    // shader's defaults. If there is no runtime shader either, the record is left exactly as it
    // was, including its valid flag.
    Shader* shader = ResolveShader(m_Shader);
    Lumaform::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr)
        return;
    // The sheet is refilled from scratch here, so values that setters put only in the sheet, such
    // as matrices, buffers and arrays, do not survive a rebuild.
    SharedMaterialData& data = UnshareMaterialData();
    if (runtime->m_DefaultProperties != nullptr)
        data.m_Properties.CopyFrom(*runtime->m_DefaultProperties);
    else
        data.m_Properties.Clear();
    // At this point the sheet holds nothing but the shader's defaults; the saved values are
    // assigned only after this call.
    m_SavedProperties.AddNewProperties(data.m_Properties);
    m_SavedProperties.AssignDefinedProperties(data.m_Properties);
    // Records the resolved shader, possibly the error shader, because ReplaceDestroyedShader finds
    // affected materials by comparing this pointer.
    data.m_SourceShader = shader;
    // Must be set before UpdateHashes, which leaves both hashes at zero while the properties are
    // not valid.
    data.m_PropertiesValid = true;
    data.m_OwnerInstanceID = GetInstanceID();
    UpdateHashes();
}

void Material::UpdateHashes()
{
    SharedMaterialData& data = UnshareMaterialData();
    // The flag and both hashes are reset before the early return, so a material that cannot be
    // hashed ends with zeros and counts as up to date, and is not retried on every use.
    data.m_HashesDirty = false;
    data.m_ShadowCasterHash = 0;
    data.m_StateKey = 0;
    // Takes the material's own shader without the error shader fallback, so a material drawn with
    // the error shader keeps zero hashes.
    Shader* shader = m_Shader.Get();
    Lumaform::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr || !data.m_PropertiesValid)
        return;
    const PassApplyContext& context = GetDefaultPassContext();
    int32_t casterIndex = 0;
    // The caster hash depends on the keywords as well as the properties, which is why a keyword
    // change also has to mark the hashes dirty.
    if (Lumaform::Pass* caster = shader->GetShadowCasterPassForSubShader(shader->GetActiveSubShaderIndex(), casterIndex))
        data.m_ShadowCasterHash = Lumaform::ComputePassHash(*caster, data.m_Keywords, &data.m_Properties, context);
    // Covers just the properties the shader uses, with the context's global properties passed in
    // alongside the material's sheet.
    data.m_StateKey =
        Lumaform::ComputePropertyValuesHash(runtime->m_UsedProperties, &data.m_Properties, context.m_GlobalProperties);
    // The key must be computed first, since the states are prepared under it.
    runtime->PrepareStates(data.m_StateKey, &data.m_Properties, context.m_GlobalProperties);
}

// Called by the setters after the sheet has changed. It only marks the hashes dirty, so a run of
// many property writes costs one hashing pass, done later by SetPassWithShader or
// GetSharedMaterialData.
void Material::UpdateHashesOnPropertyChange(int32_t id)
{
    if (m_Shader.IsNull())
        return;
    Shader* shader = m_Shader.Get();
    Lumaform::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr || !PropertiesBuilt())
        return;
    SharedMaterialData& data = UnshareMaterialData();
    data.m_SourceShader = shader;
    int32_t casterIndex = 0;
    Lumaform::Pass* caster = shader->GetShadowCasterPassForSubShader(shader->GetActiveSubShaderIndex(), casterIndex);
    const std::vector<int32_t>& used = runtime->m_UsedProperties;
    // A property counts if the shadow caster pass reads it or it is in the used list behind the
    // state key. A change to any other property cannot alter either hash, so the current ones are
    // kept.
    if ((caster != nullptr && caster->m_ReadProperties.Contains(id)) ||
        std::find(used.begin(), used.end(), id) != used.end())
        data.m_HashesDirty = true;
}

// ---- Lifecycle ----

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Unsharing comes first because ParseKeywordString writes straight into the current record.
    SharedMaterialData& data = UnshareMaterialData();
    ParseKeywordString();
    data.m_Properties.Clear(false);
    // Cleared before the build so that, if BuildProperties finds no runtime shader and returns
    // early, the emptied sheet is not taken for a finished one.
    data.m_PropertiesValid = false;
    data.m_EnableInstancingVariants = m_EnableInstancingVariants;
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    SharedMaterialData& data = UnshareMaterialData();
    data.m_Properties.Clear(false);
    data.m_PropertiesValid = false;
    m_SavedProperties.Clear();
    Shader* shader = m_Shader.Get();
    data.m_SourceShader = shader;
    // With neither an own shader nor an error shader there is nothing to build from, so the
    // material stays emptied and its flags are left alone.
    if (shader == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    ApplyNewShader();
}

void Material::MainThreadCleanup()
{
    // Other holders may keep the record alive after this release; clearing the flag first lets
    // them see that its properties no longer count.
    if (m_SharedMaterialData != nullptr)
        m_SharedMaterialData->m_PropertiesValid = false;
    ReleaseSharedMaterialData();
    Super::MainThreadCleanup();
}

// Adds the sheet only when it is built: the sheet object, its buffer and 8 bytes per property. Ten
// properties, for example, add 80 bytes on top of the first two.
int64_t Material::GetRuntimeMemorySize() const
{
    int64_t size = Super::GetRuntimeMemorySize();
    if (m_SharedMaterialData != nullptr && m_SharedMaterialData->m_PropertiesValid)
    {
        const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
        size += static_cast<int64_t>(sizeof(ShaderPropertySheet) + sheet.GetBufferSize() +
                                     8 * static_cast<size_t>(sheet.GetPropertyCount()));
    }
    return size;
}

// Empties the sheets without rebuilding them. The saved properties are untouched, so a later
// BuildProperties can fill the sheets again.
void Material::ClearAllProperties()
{
    dynamic_array<Object*, alignof(Object*)> materials(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(Material::GetClassTypeStatic(), materials);
    for (Object* object : materials)
    {
        Material& material = *static_cast<Material*>(object);
        if (material.m_SharedMaterialData == nullptr)
            continue;
        SharedMaterialData& data = material.UnshareMaterialData();
        data.m_Properties.Clear(false);
        data.m_PropertiesValid = false;
    }
}

// Moves every material whose record was built from the given shader over to the error shader. Only
// the record's pointer changes; m_Shader and the sheet contents stay as they are.
void Material::ReplaceDestroyedShader(Shader* shader)
{
    dynamic_array<Object*, alignof(Object*)> materials(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(Material::GetClassTypeStatic(), materials);
    for (Object* object : materials)
    {
        Material& material = *static_cast<Material*>(object);
        if (material.m_SharedMaterialData == nullptr)
            continue;
        SharedMaterialData& data = material.UnshareMaterialData();
        if (data.m_SourceShader != shader)
            continue;
        // The error shader going itself leaves the record to be built again.
        Shader* replacement = Shader::GetErrorShader();
        data.m_SourceShader = replacement != shader ? replacement : nullptr;
        if (data.m_SourceShader == nullptr)
            data.m_PropertiesValid = false;
    }
}

// ---- Shader and queue ----

Shader* Material::GetShader() const
{
    return ResolveShader(m_Shader);
}

void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    ApplyNewShader();
}

// The saved properties are not cleared, so values set under the old shader are offered to the new
// one during the build. The custom queue and the RenderType override belonged to the old shader's
// use and are dropped.
void Material::ApplyNewShader()
{
    m_CustomRenderQueue = -1;
    // A value of 0 removes the override, so the tag is no longer overridden by the material.
    SetOverrideTag(GetShaderTagID("RenderType"), ShaderTagID{0});
    // Needed before ParseKeywordString, which changes the keyword set of whatever record is
    // current.
    UnshareMaterialData();
    ParseKeywordString();
    BuildProperties();
}

int32_t Material::GetRenderQueue() const
{
    // Any value from 0 up is an explicit choice; -1, set by ApplyNewShader, hands the decision to
    // the active subshader. Without a runtime shader the answer is 2000.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Lumaform::RuntimeShader* runtime = RuntimeOf(GetShader());
    return runtime != nullptr ? runtime->GetQueue(runtime->m_ActiveSubShader) : 2000;
}

int32_t Material::GetPassCount() const
{
    Lumaform::RuntimeShader* runtime = RuntimeOf(GetShader());
    return runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetActiveSubShader().GetPassCount() : 0;
}

// ---- Property writes ----

void Material::SetFloat(int32_t id, float value)
{
    // The saved value is changed only if an entry already exists; no entry is created for an
    // unknown property, so such a value lives in the sheet alone and is not stored with the
    // material.
    auto saved = m_SavedProperties.m_Floats.find(id);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    // The saved entry is updated before this, so a build triggered here already sees the new
    // value. The build must also precede the sheet write, or a later one would overwrite it with
    // defaults.
    EnsurePropertiesBuilt();
    UnshareMaterialData().m_Properties.SetFloat(id, value, 0);
    UpdateHashesOnPropertyChange(id);
}

void Material::SetColor(int32_t id, const ColorRGBAf& value)
{
    auto saved = m_SavedProperties.m_Colors.find(id);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = value;
    EnsurePropertiesBuilt();
    // Colors are kept in the sheet as vectors with r, g, b, a in x, y, z, w, and GetColor looks
    // them up under the vector type for that reason.
    UnshareMaterialData().m_Properties.SetVector(id, Vector4f(value.r, value.g, value.b, value.a), 0);
    UpdateHashesOnPropertyChange(id);
}

void Material::SetColorIndexed(int32_t id, int32_t component, float value)
{
    // Out-of-range components are ignored before either the saved value or the sheet is touched,
    // so the two stay in step.
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_Colors.find(id);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second.GetPtr()[component] = value;
    EnsurePropertiesBuilt();
    UnshareMaterialData().m_Properties.SetVectorComponent(id, component, Vector4f(0, 0, 0, 0), 0, value);
    UpdateHashesOnPropertyChange(id);
}

void Material::SetTexture(int32_t id, Texture* texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    // Without a runtime shader of its own the material leaves the sheet alone; a texture put in
    // the saved entry above is still there for a later build.
    if (RuntimeOf(m_Shader.Get()) != nullptr)
    {
        EnsurePropertiesBuilt();
        SetTextureProperty(UnshareMaterialData().m_Properties, id, texture);
    }
    UpdateHashesOnPropertyChange(id);
}

void Material::SetTextureScaleAndOffset(int32_t id, const Vector2f& scale, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    EnsurePropertiesBuilt();
    UnshareMaterialData().m_Properties.SetTextureScaleOffset(id, scale.x, scale.y, offset.x, offset.y);
    UpdateHashesOnPropertyChange(id);
}

void Material::SetTextureScaleAndOffsetIndexed(int32_t id, int32_t component, float value)
{
    // The four components are numbered as in the packed vector: scale x, scale y, offset x, offset
    // y.
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Values below 2 select the scale and the rest the offset, while the low bit selects the
        // axis. Component 3, for example, picks the offset, and 3 & 1 = 1 makes it y.
        VexraTexEnv& env = saved->second;
        (component < 2 ? env.m_Scale : env.m_Offset)[component & 1] = value;
    }
    EnsurePropertiesBuilt();
    UnshareMaterialData().m_Properties.SetTextureScaleOffsetComponent(id, component, value);
    UpdateHashesOnPropertyChange(id);
}

// Matrices have no saved entry here, so the value lasts until the sheet is next rebuilt and is not
// written with the material. The same holds for SetBuffer, SetRuntimeVector and the array setters.
void Material::SetMatrix(int32_t id, const Matrix4x4f& value)
{
    EnsurePropertiesBuilt();
    UnshareMaterialData().m_Properties.SetMatrix(id, value, 0);
    UpdateHashesOnPropertyChange(id);
}

void Material::SetBuffer(int32_t id, uint32_t handle)
{
    EnsurePropertiesBuilt();
    UnshareMaterialData().m_Properties.SetBuffer(id, handle, 0);
    UpdateHashesOnPropertyChange(id);
}

// Writes the same kind of sheet value as SetColor but leaves the saved colors alone, so the change
// is not stored.
void Material::SetRuntimeVector(int32_t id, const Vector4f& value)
{
    EnsurePropertiesBuilt();
    UnshareMaterialData().m_Properties.SetVector(id, value, 0);
    UpdateHashesOnPropertyChange(id);
}

void Material::SetFloatArray(int32_t id, const float* values, int32_t count)
{
    EnsurePropertiesBuilt();
    UnshareMaterialData().m_Properties.SetArray(id, kShaderPropertyFloat, values, count);
    UpdateHashesOnPropertyChange(id);
}

void Material::SetVectorArray(int32_t id, const Vector4f* values, int32_t count)
{
    EnsurePropertiesBuilt();
    UnshareMaterialData().m_Properties.SetArray(id, kShaderPropertyVector, values, count);
    UpdateHashesOnPropertyChange(id);
}

// ---- Property reads ----

float Material::GetFloat(int32_t id)
{
    // Reading may trigger a build, which is why this getter is not const. A property missing from
    // the sheet reads as 0.
    EnsurePropertiesBuilt();
    if (m_SharedMaterialData == nullptr)
        return 0.0f;
    const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
    const int32_t index = sheet.FindPropertyIndex(id, kShaderPropertyFloat);
    return index >= 0 ? sheet.GetFloat(index) : 0.0f;
}

ColorRGBAf Material::GetColor(int32_t id)
{
    EnsurePropertiesBuilt();
    if (m_SharedMaterialData == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
    const int32_t index = sheet.FindPropertyIndex(id, kShaderPropertyVector);
    if (index < 0)
        return ColorRGBAf(0, 0, 0, 0);
    const Vector4f v = sheet.GetVector(index);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

// Answers from the saved entries and not from the sheet, so it never builds anything and returns
// null for a property with no saved entry.
Texture* Material::GetTexture(int32_t id) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Texture.Get() : nullptr;
}

Vector4f Material::GetTextureScaleAndOffset(int32_t id)
{
    EnsurePropertiesBuilt();
    if (m_SharedMaterialData != nullptr)
    {
        const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
        const int32_t offset = sheet.FindProperty(id);
        if (offset >= 0)
        {
            const ShaderTextureValue value = sheet.GetTextureValue(offset);
            // The index counts from the first vector in the sheet. If vectors start at property 5
            // and the index is 2, the value is property 7. A negative index means the texture has
            // no stored transform, so scale 1 and offset 0 are returned.
            if (value.scaleOffsetIndex >= 0)
                return sheet.GetVector(sheet.GetTypeStart(kShaderPropertyVector) + value.scaleOffsetIndex);
            return Vector4f(1, 1, 0, 0);
        }
    }
    // Reached when the sheet does not know the property; the saved entry is tried before falling
    // back to scale 1, offset 0.
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return Vector4f(saved->second.m_Scale.x, saved->second.m_Scale.y, saved->second.m_Offset.x,
                        saved->second.m_Offset.y);
    return Vector4f(1, 1, 0, 0);
}

bool Material::HasProperty(int32_t id)
{
    EnsurePropertiesBuilt();
    return m_SharedMaterialData != nullptr && m_SharedMaterialData->m_Properties.HasProperty(id);
}

// ---- Keywords ----

void Material::ParseKeywordString()
{
    // Changes the current record without unsharing it, so each caller unshares first. It does not
    // mark the hashes dirty either: callers follow it with BuildProperties or KeywordsChanged.
    SharedMaterialData& data = EnsureSharedMaterialData();
    data.m_Keywords.Reset();
    const char* text = m_ShaderKeywords.c_str();
    const size_t length = m_ShaderKeywords.size();
    char stackBuffer[kKeywordStackBuffer];
    size_t start = 0;
    while (start < length)
    {
        size_t end = start;
        // A space is the only separator; tabs and line breaks become part of a keyword.
        while (end < length && text[end] != ' ')
            ++end;
        const size_t pieceLength = end - start;
        // Empty pieces come from leading, trailing or doubled spaces. In "A  B" the pieces are
        // "A", an empty one that is skipped, and "B".
        if (pieceLength != 0)
        {
            char* piece = stackBuffer;
            // One byte is needed for the terminator, so 1998 characters is the longest piece that
            // fits the stack buffer and a piece of 1999 already goes to the heap.
            if (pieceLength >= kKeywordStackBuffer)
                piece = static_cast<char*>(VEXRA_MALLOC_ALIGNED(MemLabel::TempAlloc, pieceLength + 1, 16));
            std::memcpy(piece, text + start, pieceLength);
            piece[pieceLength] = '\0';
            data.m_Keywords.Enable(ShaderKeywords::GetIndex(piece));
            if (piece != stackBuffer)
                VEXRA_FREE(MemLabel::TempAlloc, piece);
        }
        start = end + 1;
    }
}

void Material::SetShaderKeywordsString(const core::string& keywords)
{
    // The given text is only a starting point: KeywordsChanged replaces it with the text rebuilt
    // from the parsed set, so "B A B" ends up as "A B".
    m_ShaderKeywords = keywords;
    UnshareMaterialData();
    ParseKeywordString();
    KeywordsChanged();
}

// Rewrites the keyword text from the record's set, so the set must already hold the new state when
// this is called. The names come sorted, so the same set gives the same text whatever order the
// keywords were enabled in.
void Material::KeywordsChanged()
{
    std::vector<core::string> names = GetShaderKeywords();
    size_t total = 0;
    for (const core::string& name : names)
        total += name.size() + 1;
    core::string text(MemLabel::Material);
    text.reserve(total);
    for (const core::string& name : names)
    {
        if (name.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += name;
    }
    m_ShaderKeywords = text;
    UnshareMaterialData().m_HashesDirty = true;
}

void Material::EnableKeyword(const core::string& name)
{
    SharedMaterialData& data = UnshareMaterialData();
    const int32_t index = ShaderKeywords::GetIndex(name.c_str());
    // When the keyword is already on, the text and the hashes are still right, so the rewrite and
    // the rehash are avoided.
    if (data.m_Keywords.IsEnabled(index))
        return;
    data.m_Keywords.Enable(index);
    KeywordsChanged();
}

void Material::DisableKeyword(const core::string& name)
{
    SharedMaterialData& data = UnshareMaterialData();
    const int32_t index = ShaderKeywords::GetIndex(name.c_str());
    if (!data.m_Keywords.IsEnabled(index))
        return;
    data.m_Keywords.Disable(index);
    KeywordsChanged();
}

bool Material::IsKeywordEnabled(const core::string& name) const
{
    return m_SharedMaterialData != nullptr && m_SharedMaterialData->m_Keywords.IsEnabled(ShaderKeywords::GetIndex(name.c_str()));
}

std::vector<core::string> Material::GetShaderKeywords() const
{
    std::vector<core::string> names;
    if (m_SharedMaterialData == nullptr)
        return names;
    const ShaderKeywordSet& set = m_SharedMaterialData->m_Keywords;
    names.reserve(static_cast<size_t>(set.CountEnabled()));
    // The set is indexed by keyword number, so every slot is tested; the sort afterwards removes
    // any dependence on how the numbers were given out.
    for (int32_t i = 0; i < ShaderKeywords::kMaxKeywords; ++i)
        if (set.IsEnabled(i))
            names.emplace_back(ShaderKeywords::GetName(i));
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Passes ----

int32_t Material::SetPass(int32_t passIndex, PassApplyContext& context, int32_t subShaderIndex)
{
    Shader* shader = GetShader();
    Lumaform::RuntimeShader* runtime = RuntimeOf(shader);
    // Returns -1 when there is nothing to draw with. Otherwise both indices must name an existing
    // subshader and pass, as they are not checked here.
    if (runtime == nullptr)
        return -1;
    Lumaform::Pass* pass = runtime->GetSubShader(subShaderIndex).GetPass(passIndex);
    return SetPassWithShader(*pass, context, shader, passIndex);
}

int32_t Material::SetPassWithShader(Lumaform::Pass& pass, PassApplyContext& context, Shader* shader, int32_t passIndex)
{
    EnsurePropertiesBuilt();
    SharedMaterialData& data = EnsureSharedMaterialData();
    if (data.m_HashesDirty)
        UpdateHashes();
    // Reads the member again because UpdateHashes may have swapped the record since the local
    // reference was taken.
    return SharedMaterialData::ApplyPass(*m_SharedMaterialData, context, shader, pass, passIndex);
}

// ---- Tags ----

void Material::SetOverrideTag(ShaderTagID name, ShaderTagID value)
{
    SharedMaterialData& data = UnshareMaterialData();
    // An ID of 0 or less means "no override" and removes the entry, so no such value is kept in
    // the map and GetOverrideTag can return 0 for "not set".
    if (value.id > 0)
    {
        data.m_TagMap[name] = value;
        return;
    }
    auto at = data.m_TagMap.find(name);
    if (at != data.m_TagMap.end())
        data.m_TagMap.erase(at);
}

ShaderTagID Material::GetOverrideTag(ShaderTagID name) const
{
    if (m_SharedMaterialData == nullptr)
        return ShaderTagID{0};
    auto at = m_SharedMaterialData->m_TagMap.find(name);
    return at != m_SharedMaterialData->m_TagMap.end() ? at->second : ShaderTagID{0};
}

void Material::DisablePass(ShaderTagID lightMode)
{
    SharedMaterialData& data = UnshareMaterialData();
    // Each tag is kept once, so disabling a pass twice leaves the list unchanged.
    for (ShaderTagID id : data.m_DisabledPassTags)
        if (id == lightMode)
            return;
    data.m_DisabledPassTags.push_back(lightMode);
}

void Material::SetEnableInstancingVariants(bool enable)
{
    // The setting is held twice: the member is what gets stored, the record's copy is what its
    // holders see. Both must change together.
    m_EnableInstancingVariants = enable;
    UnshareMaterialData().m_EnableInstancingVariants = enable;
}

// Covers the shader reference, the keywords and the saved properties. The render queue, tags,
// disabled passes and sheet-only values do not influence the result. Shader and textures count by
// instance ID, not by content.
uint32_t Material::ComputeCRC()
{
    uint32_t crc = CRC32::Init();
    const int32_t shaderID = m_Shader.GetInstanceID();
    crc = CRC32::Update(crc, &shaderID, 4);
    // Zeros stand in for a missing record, so a material without one gives the same checksum as
    // one whose keyword words are all zero.
    uint64_t words[4] = {};
    if (m_SharedMaterialData != nullptr)
        for (int32_t i = 0; i < 4; ++i)
            words[i] = m_SharedMaterialData->m_Keywords.Word(i);
    crc = CRC32::Update(crc, words, sizeof(words));
    for (const auto& [id, env] : m_SavedProperties.m_TexEnvs)
    {
        const int32_t texture = env.m_Texture.GetInstanceID();
        crc = CRC32::Update(crc, &id, 4);
        crc = CRC32::Update(crc, &env.m_Scale, 8);
        crc = CRC32::Update(crc, &env.m_Offset, 8);
        crc = CRC32::Update(crc, &texture, 4);
    }
    for (const auto& [id, value] : m_SavedProperties.m_Floats)
    {
        crc = CRC32::Update(crc, &id, 4);
        crc = CRC32::Update(crc, &value, 4);
    }
    for (const auto& [id, color] : m_SavedProperties.m_Colors)
    {
        crc = CRC32::Update(crc, &id, 4);
        crc = CRC32::Update(crc, &color, 16);
    }
    return CRC32::Finalize(crc);
}

// ---- Creation and copying ----

Material* Material::CreateEmpty()
{
    // The engine's own materials take the materials' label like loaded ones.
    Material* material = Object::Produce<Material>(MemLabel::Material);
    // Reset comes first to clear the fields to a fresh state; AwakeFromLoad then builds the record
    // from them, as it does for a loaded material.
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = CreateEmpty();
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    // A null shader is kept as null here; BuildProperties and GetShader then fall back to the
    // error shader by themselves.
    material->m_Shader = PPtr<Shader>(shader);
    material->UnshareMaterialData().m_SourceShader = shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateWithMaterial(Material* source, uint32_t hideFlags)
{
    Material* material = CreateEmpty();
    material->SetHideFlags(hideFlags);
    if (source == nullptr)
        return material;
    material->SetName(source->GetName());
    material->m_Shader = source->m_Shader;
    material->UnshareMaterialData().m_SourceShader = ResolveShader(source->m_Shader);
    // The new sheet is built from saved values, so anything the source holds only in its own sheet
    // is not carried over.
    material->m_SavedProperties.AddMissingFrom(source->m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFromOther(*source);
    return material;
}

// Copies keywords, flags, queue, tags and disabled passes. The shader, the name and the property
// values are left to the caller.
void Material::CopySettingsFromOther(Material& source)
{
    EnsurePropertiesBuilt();
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_EnableInstancingVariants = source.m_EnableInstancingVariants;
    m_DoubleSidedGI = source.m_DoubleSidedGI;
    m_LightmapFlags = source.m_LightmapFlags;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    SharedMaterialData& data = UnshareMaterialData();
    // After the unshare above, the two records can be the same only if the source is this very
    // material, and then there is nothing to copy.
    if (source.m_SharedMaterialData != nullptr && source.m_SharedMaterialData != &data)
    {
        const SharedMaterialData& from = *source.m_SharedMaterialData;
        data.m_Keywords = from.m_Keywords;
        data.m_TagMap = from.m_TagMap;
        data.m_DisabledPassTags = from.m_DisabledPassTags;
        data.m_EnableInstancingVariants = from.m_EnableInstancingVariants;
    }
    data.m_HashesDirty = true;
}

// Takes over the source's values and settings but keeps this material's own shader.
void Material::CopyPropertiesFromMaterial(Material& source)
{
    if (&source == this)
        return;
    m_SavedProperties = source.m_SavedProperties;
    UnshareMaterialData();
    // The source has to be built before its sheet is copied, or the copy could be empty.
    source.EnsurePropertiesBuilt();
    SharedMaterialData& data = UnshareMaterialData();
    if (source.m_SharedMaterialData != nullptr)
        data.m_Properties.CopyFrom(source.m_SharedMaterialData->m_Properties);
    // Marks the copied sheet as finished before CopySettingsFromOther asks for built properties; a
    // rebuild there would drop values that exist only in the sheet.
    data.m_PropertiesValid = true;
    data.m_SourceShader = GetShader();
    CopySettingsFromOther(source);
    UnshareMaterialData().m_HashesDirty = true;
}

// Gives a renderer its own copy of a material. The owner ID stored in the copy makes repeated
// calls return that same copy and not a further one. A null material stands for the default one.
Material* Material::GetInstantiatedMaterial(Material* material, int32_t rendererInstanceID, int32_t flags)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_OwnerRenderer == rendererInstanceID)
        return material;
    // Only a report: outside play mode the copy is still made. The quiet flag suppresses the
    // message.
    if ((flags & kInstantiateMaterialQuiet) == 0 && !IsWorldPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          rendererInstanceID);
    // Built first so that the record copied below holds a filled sheet. Copying the record, unlike
    // building a new one, keeps values that were set only in the sheet.
    material->EnsurePropertiesBuilt();
    Material* copy = CreateEmpty();
    core::string name(material->GetName());
    name += " (Instance)";
    copy->SetName(name.c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerRenderer = rendererInstanceID;
    // CreateEmpty has already given the copy a record; its reference must be released before the
    // pointer is replaced, or it would never be freed.
    copy->ReleaseSharedMaterialData();
    copy->m_SharedMaterialData = material->m_SharedMaterialData != nullptr
                                     ? SharedMaterialData::CreateCopy(*material->m_SharedMaterialData)
                                     : SharedMaterialData::Create();
    // The record was made from the source's, so it is marked here as belonging to the copy.
    copy->m_SharedMaterialData->m_OwnerInstanceID = copy->GetInstanceID();
    copy->CopySettingsFromOther(*material);
    copy->m_SavedProperties = material->m_SavedProperties;
    return copy;
}

namespace
{
// Falls back to the error shader when there is no script mapper or the name is not found, so a
// material is returned in either case.
Material* CreateBuiltinMaterial(const char* shaderName)
{
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(core::string(shaderName));
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    return Material::CreateMaterial(shader, kBuiltinMaterialHideFlags);
}
}  // namespace

Material* Material::GetDefaultMaterial()
{
    // The result is kept even if the error shader had to be used, so the named shader is not
    // looked up again until CleanupClass forgets the pointer.
    if (s_DefaultMaterial == nullptr)
        s_DefaultMaterial = CreateBuiltinMaterial("Standard");
    return s_DefaultMaterial;
}

// Never creates the material, so it returns null until GetDefaultMaterial has made one.
Material* Material::PeekDefaultMaterial()
{
    return s_DefaultMaterial;
}

Material* Material::GetStencilWriteMaterial()
{
    if (s_StencilWriteMaterial == nullptr)
        s_StencilWriteMaterial = CreateBuiltinMaterial("Hidden/Internal-StencilWrite");
    return s_StencilWriteMaterial;
}

// Gets no shader of its own, so GetShader resolves to the error shader.
void Material::CreateMissingMaterial()
{
    if (s_MissingMaterial != nullptr)
        return;
    s_MissingMaterial = CreateEmpty();
    s_MissingMaterial->SetHideFlags(kBuiltinMaterialHideFlags);
}

// Made when first asked for, not at the graphics start: making it loads the error shader and
// compiles its GPU program, which a start whose shaders all load never needs.
Material* Material::GetMissingMaterial()
{
    CreateMissingMaterial();
    return s_MissingMaterial;
}

// A built material has already passed its shader's defaults to the saved properties in
// BuildProperties. This does the same for one that was never built, so that what is written does
// not depend on whether it was used before.
void Material::AddShaderDefaultsBeforeWrite()
{
    if (PropertiesBuilt())
        return;
    Lumaform::RuntimeShader* runtime = RuntimeOf(m_Shader.Get());
    if (runtime != nullptr && runtime->m_DefaultProperties != nullptr)
        m_SavedProperties.AddNewProperties(*runtime->m_DefaultProperties);
}

// ---- Stored form ----

namespace
{
using StoredTagPair = StoredPair<core::string, core::string>;

// The earlier key form: a record holding the name.
struct StoredPropertyName
{
    core::string name;
    static const char* GetTypeString() { return "FastPropertyName"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
    }
};

struct StoredTexEnv
{
    VexraTexEnv env;
    static const char* GetTypeString() { return "VexraTexEnv"; }
    static constexpr uint32_t kMinimumStreamedSize = 28;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Starts from default values, so a field absent from the data does not keep what the
        // object held before.
        if (transfer.IsReading())
            env = VexraTexEnv();
        transfer.Transfer(env.m_Texture, "m_Texture");
        transfer.Transfer(env.m_Scale, "m_Scale");
        transfer.Transfer(env.m_Offset, "m_Offset");
    }
};

// These overloads hide the difference between a plain string key and a key record, so one transfer
// function serves both stored forms.
inline const char* KeyText(const core::string& key) { return key.c_str(); }
inline const char* KeyText(const StoredPropertyName& key) { return key.name.c_str(); }
inline void SetKeyText(core::string& key, const char* text) { key = text; }
inline void SetKeyText(StoredPropertyName& key, const char* text) { key.name = text; }

inline void ToStored(const VexraTexEnv& value, StoredTexEnv& stored) { stored.env = value; }
inline void ToStored(float value, float& stored) { stored = value; }
inline void ToStored(const ColorRGBAf& value, ColorRGBAf& stored) { stored = value; }
// Returns a reference into the stored entry, valid only as long as the entry itself.
inline const VexraTexEnv& FromStored(const StoredTexEnv& stored) { return stored.env; }
inline float FromStored(float stored) { return stored; }
inline const ColorRGBAf& FromStored(const ColorRGBAf& stored) { return stored; }

// One map of the saved properties: written sorted by name text, read with the first of a repeated
// name kept.
template <class Key, class Stored, class TransferFunction, class Map, class Sorted>
void TransferSavedMap(TransferFunction& transfer, Map& map, const Sorted& sorted, const char* name)
{
    std::vector<StoredPair<Key, Stored>> stored;
    // The list is filled whenever existing values are needed: for writing, for reference remapping
    // and for passes that neither read nor write. A plain read starts with an empty list.
    if (transfer.IsWriting() || transfer.IsRemapPPtrTransfer() || !transfer.IsReading())
    {
        stored.resize(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            // Property IDs are turned into their names, and a read looks the IDs up again by name,
            // so the data does not rely on the numbers.
            SetKeyText(stored[i].first, ShaderPropertyName::GetName(sorted[i].first));
            ToStored(sorted[i].second, stored[i].second);
        }
    }
    transfer.TransferWithTypeString(stored, name, "map");
    if (transfer.IsReadingPPtr() && transfer.IsRemapPPtrTransfer())
    {
        // Remapping may have changed the references in the list. It was filled in the order of
        // "sorted", so entry i belongs to sorted[i] and is put back under that ID with no name
        // lookup.
        for (size_t i = 0; i < sorted.size() && i < stored.size(); ++i)
            map[sorted[i].first] = FromStored(stored[i].second);
        return;
    }
    // When the data has no such field the map keeps its present contents; it is cleared only once
    // there is something to replace it.
    if (!transfer.IsReading() || !FoundLastField(transfer))
        return;
    map.clear();
    for (const auto& entry : stored)
        map.emplace(ShaderPropertyName::Find(KeyText(entry.first)), FromStored(entry.second));
}

template <class Key, class TransferFunction>
void TransferSavedMaps(TransferFunction& transfer, VexraPropertySheet& sheet)
{
    std::vector<std::pair<int32_t, VexraTexEnv>> texEnvs;
    std::vector<std::pair<int32_t, float>> floats;
    std::vector<std::pair<int32_t, ColorRGBAf>> colors;
    // A plain read does not use the sorted lists, so the sorting is skipped for it.
    if (!transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        sheet.GetSortedTexEnvs(texEnvs);
        sheet.GetSortedFloats(floats);
        sheet.GetSortedColors(colors);
    }
    // The order of these three calls is the order in the stored data, so changing it would change
    // the format.
    TransferSavedMap<Key, StoredTexEnv>(transfer, sheet.m_TexEnvs, texEnvs, "m_TexEnvs");
    TransferSavedMap<Key, float>(transfer, sheet.m_Floats, floats, "m_Floats");
    TransferSavedMap<Key, ColorRGBAf>(transfer, sheet.m_Colors, colors, "m_Colors");
}

// The saved properties as one stored record ("VexraPropertySheet", version 3; version 2 and
// earlier keyed the maps by a record holding the name).
struct StoredPropertySheet
{
    // Borrowed, and must be set before Transfer, which dereferences it.
    VexraPropertySheet* sheet = nullptr;
    static const char* GetTypeString() { return "VexraPropertySheet"; }
    static constexpr uint32_t kMinimumStreamedSize = 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Reading follows the version in the data, writing follows the global switch, and
        // remapping always uses the current form because it produces no stored data.
        const bool legacy = transfer.IsReading() ? transfer.IsStoredVersionAtMost(2)
                                                 : s_WriteVersion2PropertySheets && !transfer.IsRemapPPtrTransfer();
        // Version 2 is declared only when the old form is being written. Reading version 2 data
        // still declares 3, the version this code handles, while "legacy" alone selects the old
        // keys.
        transfer.SetVersion(legacy && !transfer.IsReading() ? 2 : 3);
        if (legacy)
            TransferSavedMaps<StoredPropertyName>(transfer, *sheet);
        else
            TransferSavedMaps<core::string>(transfer, *sheet);
    }
};
}  // namespace

// Carries the stored form in both directions, so the order of fields is the format. Tags and
// disabled passes live in the record by ID and are converted to names here. A read does not
// rebuild the sheet; AwakeFromLoad does that afterwards.
template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    // Chosen at compile time, so the shader's defaults are added for binary writes only and the
    // other transfers do not add them.
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite>)
        AddShaderDefaultsBeforeWrite();
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
    transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
    // Pads after the two flags so that the queue value starts on an aligned position.
    transfer.Align();
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

    std::vector<StoredTagPair> tags;
    std::vector<core::string> disabledPasses;
    if (transfer.IsWriting() && m_SharedMaterialData != nullptr)
    {
        // Going through a map ordered by name makes the written order independent of tag numbers
        // and of the tag map's own order.
        std::map<core::string, core::string, SerializedNameLess> texts;
        for (const auto& [key, value] : m_SharedMaterialData->m_TagMap)
            texts[GetShaderTagName(key)] = GetShaderTagName(value);
        tags.reserve(texts.size());
        for (const auto& [key, value] : texts)
            tags.push_back(StoredTagPair{key, value});
        for (ShaderTagID id : m_SharedMaterialData->m_DisabledPassTags)
            disabledPasses.push_back(GetShaderTagName(id));
    }
    transfer.TransferWithTypeString(tags, "stringTagMap", "map");
    transfer.Transfer(disabledPasses, "disabledShaderPasses");
    if (transfer.IsReading())
    {
        std::map<core::string, core::string, SerializedNameLess> texts;
        // With emplace, the first entry wins when the data repeats a tag name.
        for (const StoredTagPair& entry : tags)
            texts.emplace(entry.first, entry.second);
        // Other holders keep the tags they had; the read replaces the tags and disabled passes in
        // this material's record completely, without merging.
        SharedMaterialData& data = UnshareMaterialData();
        data.m_TagMap.clear();
        for (const auto& [key, value] : texts)
            data.m_TagMap[GetShaderTagID(key)] = GetShaderTagID(value);
        data.m_DisabledPassTags.clear_dealloc();
        for (const core::string& name : disabledPasses)
            data.m_DisabledPassTags.push_back(GetShaderTagID(name));
    }

    StoredPropertySheet saved;
    // Points at the live member, so a read fills m_SavedProperties directly with no copy back.
    saved.sheet = &m_SavedProperties;
    transfer.Transfer(saved, "m_SavedProperties");
}
