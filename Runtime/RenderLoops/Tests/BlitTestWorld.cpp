#include "Runtime/RenderLoops/Tests/BlitTestWorld.h"

#include <string>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Lumaform/ComputeShader.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureObjectMap.h"

void BlitTestWorld::Start()
{
    if (!FastPropertyNamesInitialized())
        InitializeFastPropertyNames();
    if (kShaderTagLightMode.id == 0)
        InitializeShaderTags();
    ShaderKeywords::Initialize();
    static std::vector<ClassListEntry> entries;
    entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
    for (ClassListEntry& entry : entries)
        if (entry.classID == 21)
            entry.makeRegistration = &Material::MakeRegistration;
    entries.push_back({48, "Shader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &Shader::MakeRegistration});
    entries.push_back({27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
                       &Texture::MakeRegistration});
    entries.push_back({84, "RenderTexture", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &RenderTexture::MakeRegistration});
    entries.push_back({94, "ScriptMapper", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &ScriptMapper::MakeRegistration});
    entries.push_back({72, "ComputeShader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &ComputeShader::MakeRegistration});
    entries.push_back({43, "Mesh", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &Mesh::MakeRegistration});
    StartObjectModelWithClasses(entries);
    CreateTextureLookupMap();
    SetBuiltinShaderLoader(&LoadFixtureBuiltinShader);
    m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
    SetGlobalShaderProperties(m_Global);
    GetDefaultPassContext().m_GlobalProperties = m_Global;
    Shader::GetErrorShader();
    m_Shader = ReadBuiltShader("BlitCopy");
    m_Material = MakeMaterial(m_Shader, "Copy");
}

void BlitTestWorld::Stop()
{
    Graphics::CleanupBlitMaterials();
    SetGameManager(kScriptMapper, nullptr);
    for (Object* object : m_Objects)
        Object::Delete(object);
    m_Objects.clear();
    DeleteFixtureBuiltinShaders();
    Shader::DestroyDefaultRuntimeShader();
    SetBuiltinShaderLoader(nullptr);
    GetDefaultPassContext().m_GlobalProperties = nullptr;
    SetGlobalShaderProperties(nullptr);
    VEXRA_DELETE(m_Global, MemLabel::Shader);
    DestroyTextureLookupMap();
    StopObjectModel();
}

Shader* BlitTestWorld::ReadBuiltShader(const char* file)
{
    Shader* shader = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/" + file + ".bin");
    shader->AwakeFromLoad(kDidLoadFromDisk);
    m_Objects.push_back(shader);
    return shader;
}

Material* BlitTestWorld::MakeMaterial(Shader* shader, const char* name)
{
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetName(name);
    Keep(material);
    return material;
}

RenderTexture* BlitTestWorld::MakeRenderTexture(int32_t format, int32_t width, int32_t height, int32_t dimension)
{
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetFormat(format);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetDimension(dimension);
    Keep(texture);
    return texture;
}

ScriptMapper& BlitTestWorld::MapCopyShader()
{
    ScriptMapper* mapper = Object::Produce<ScriptMapper>(MemLabel::BaseObject);
    Keep(mapper);
    SetGameManager(kScriptMapper, mapper);
    mapper->Insert(PPtr<Shader>(m_Shader), core::string("Hidden/BlitCopy"));
    return *mapper;
}

void BlitTestWorld::Keep(Object* object)
{
    m_Objects.insert(m_Objects.begin(), object);
}
