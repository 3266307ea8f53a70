#include "Runtime/RenderLoops/ScreenSpaceShadows.h"

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/ReportOnce.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/ObjectDefines.h"

namespace
{
int32_t gScreenSpaceShadowMaterial = 0;   // instance id of the material, 0 for none

const char kDisabledMessage[] = "Screenspace cascaded shadow map support is disabled in graphics settings";
}  // namespace

Material* GetScreenSpaceShadowMaterial()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    const BuiltinShaderSettings* setting =
        settings != nullptr ? &settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows) : nullptr;
    Shader* shader = setting != nullptr && setting->IsEnabled() ? static_cast<Shader*>(setting->m_Shader) : nullptr;
    if (shader == nullptr)
    {
        ReportMessageOnce(kDisabledMessage, kLogModeWarning);
        return nullptr;
    }
    Material* material = PPtr<Material>::FromInstanceID(gScreenSpaceShadowMaterial);
    if (material == nullptr)
    {
        material = Material::CreateMaterial(shader, kHideAndDontSave);
        gScreenSpaceShadowMaterial = material != nullptr ? material->GetInstanceID() : 0;
    }
    else if (material->GetShader() != shader)
    {
        material->SetShader(shader);
    }
    if (material == nullptr)
        ReportMessageOnce(kDisabledMessage, kLogModeWarning);
    return material;
}

void ForgetScreenSpaceShadowMaterial()
{
    if (gScreenSpaceShadowMaterial != 0)
        Object::DestroySingleObject(gScreenSpaceShadowMaterial);
    gScreenSpaceShadowMaterial = 0;
}
