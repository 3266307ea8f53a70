#pragma once
// Material (class 21): a shader with saved property values, keywords, a render queue and a few
// rendering settings. The saved values (m_SavedProperties) are what is stored; drawing reads the
// runtime form, a reference-counted SharedMaterialData built lazily from the shader's default
// sheet and the saved values. Render nodes, command buffers and render jobs hold references to
// that record; every change copies it first when anybody else holds it (copy on write), so a
// frame already queued keeps the values it was queued with.
//
//     Material* material = Material::CreateMaterial(shader, 0);
//     material->SetColor(ShaderPropertyName::Find("_Color"), ColorRGBAf(1, 0, 0, 1));
//     material->EnableKeyword("FOG_EXP");
//     material->SetPass(0, GetDefaultPassContext());
//
// All operations run on the main thread (reading the stored form also on the loading thread).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Materials/VexraPropertySheet.h"

class Shader;
class Texture;
struct PassApplyContext;

// Hide flags of the engine's built-in materials.
inline constexpr uint32_t kBuiltinMaterialHideFlags = 61;
// GetInstantiatedMaterial flag: no edit-mode error.
inline constexpr int32_t kInstantiateMaterialQuiet = 1;

class Material : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(Material, NamedObject)
public:
    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;

    bool HasPersistentData() const override { return true; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void MainThreadCleanup() override;
    int64_t GetRuntimeMemorySize() const override;

    // The shader, or the error shader when the reference does not resolve.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    // The reference alone, as a reader would store it (nothing rebuilt).
    void SetShaderReference(PPtr<Shader> shader) { m_Shader = shader; }

    int32_t GetRenderQueue() const;
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    int32_t GetPassCount() const;

    // Writes: the saved entry when one exists, then the runtime sheet (copied first when shared).
    void SetFloat(int32_t id, float value);
    void SetColor(int32_t id, const ColorRGBAf& value);
    void SetColorIndexed(int32_t id, int32_t component, float value);
    void SetTexture(int32_t id, Texture* texture);
    void SetTextureScaleAndOffset(int32_t id, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleAndOffsetIndexed(int32_t id, int32_t component, float value);
    void SetMatrix(int32_t id, const Matrix4x4f& value);
    void SetBuffer(int32_t id, uint32_t handle);
    void SetRuntimeVector(int32_t id, const Vector4f& value);
    void SetFloatArray(int32_t id, const float* values, int32_t count);
    void SetVectorArray(int32_t id, const Vector4f* values, int32_t count);

    // Reads of the runtime sheet (neutral values when absent).
    float GetFloat(int32_t id);
    ColorRGBAf GetColor(int32_t id);
    Texture* GetTexture(int32_t id) const;
    Vector4f GetTextureScaleAndOffset(int32_t id);
    bool HasProperty(int32_t id);

    void EnableKeyword(const core::string& name);
    void DisableKeyword(const core::string& name);
    bool IsKeywordEnabled(const core::string& name) const;
    std::vector<core::string> GetShaderKeywords() const;
    const core::string& GetShaderKeywordsString() const { return m_ShaderKeywords; }
    void SetShaderKeywordsString(const core::string& keywords);

    // Applies a pass of the shader (error shader when unresolved) with the material's values and
    // keywords merged into the context for the call. -1: the pass could not be applied. Callers
    // check the indexes.
    int32_t SetPass(int32_t passIndex, PassApplyContext& context, int32_t subShaderIndex = 0);
    int32_t SetPassWithShader(Lumaform::Pass& pass, PassApplyContext& context, Shader* shader, int32_t passIndex);

    // The runtime record with one more reference for the caller (built and hashed first).
    SharedMaterialData* GetSharedMaterialData();
    // One more reference only when the record is built and its hashes current; null otherwise.
    SharedMaterialData* GetSharedMaterialDataIfReady();
    // The record when it is built and its hashes current, without a reference; null otherwise.
    SharedMaterialData* PeekSharedMaterialDataIfReady() const;
    // The material's own record (no reference added; null before the first need).
    const SharedMaterialData* PeekSharedMaterialData() const { return m_SharedMaterialData; }

    // Tag overrides: a value id > 0 sets, otherwise removes.
    void SetOverrideTag(ShaderTagID name, ShaderTagID value);
    ShaderTagID GetOverrideTag(ShaderTagID name) const;
    // Adds a pass light mode to the disabled passes (once).
    void DisablePass(ShaderTagID lightMode);
    uint32_t ComputeCRC();

    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    static Material* CreateWithMaterial(Material* source, uint32_t hideFlags);
    void CopyPropertiesFromMaterial(Material& source);
    // The material of the renderer (id rendererInstanceID): itself when it already is that
    // renderer's, else a copy owned by the renderer named "<name> (Instance)".
    static Material* GetInstantiatedMaterial(Material* material, int32_t rendererInstanceID, int32_t flags);

    static Material* GetDefaultMaterial();
    // The default material when it exists already; never creates it (for jobs, which create nothing).
    static Material* PeekDefaultMaterial();
    static Material* GetStencilWriteMaterial();
    // The material of the error shader, made on the first call.
    static Material* GetMissingMaterial();
    static void CreateMissingMaterial();
    // For every live material: a record pointing at shader now points at the error shader (null:
    // none is replaced, the records are only unshared).
    static void ReplaceDestroyedShader(Shader* shader);
    // At shutdown: every live material forgets its runtime sheet.
    static void ClearAllProperties();
    static void InitializeClass();
    static void CleanupClass();

    VexraPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const VexraPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    int32_t GetOwnerRenderer() const { return m_OwnerRenderer; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    bool GetEnableInstancingVariants() const { return m_EnableInstancingVariants; }
    void SetEnableInstancingVariants(bool enable);
    bool GetDoubleSidedGI() const { return m_DoubleSidedGI; }
    void SetDoubleSidedGI(bool value) { m_DoubleSidedGI = value; }
    // The shader's defaults added to the saved values when the runtime record is not built (what
    // the writer stores then lists every shader property).
    void AddShaderDefaultsBeforeWrite();
    // Whether the runtime sheet is built for a shader.
    bool PropertiesBuilt() const
    {
        return m_SharedMaterialData != nullptr && m_SharedMaterialData->m_PropertiesValid &&
               m_SharedMaterialData->m_SourceShader != nullptr;
    }
    void EnsurePropertiesBuilt()
    {
        if (!PropertiesBuilt())
            BuildProperties();
    }
    void BuildProperties();

private:
    static Material* CreateEmpty();
    SharedMaterialData& UnshareMaterialData();
    SharedMaterialData& EnsureSharedMaterialData();
    void ApplyNewShader();
    void UpdateHashes();
    void UpdateHashesOnPropertyChange(int32_t id);
    void ParseKeywordString();
    void KeywordsChanged();
    void CopySettingsFromOther(Material& source);
    void ReleaseSharedMaterialData();

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRenderer = 0;
    VexraPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords{MemLabel::Material};
    bool m_EnableInstancingVariants = false;
    bool m_DoubleSidedGI = false;
    uint32_t m_LightmapFlags = 4;
    SharedMaterialData* m_SharedMaterialData = nullptr;
};

// Adds the class (factory included) to the registry.
void RegisterMaterialClass();
// Writers store the saved properties in the earlier layout (version 2, each name a record),
// for content that exercises the readers' migration.
void SetMaterialWritesVersion2PropertySheets(bool enable);
