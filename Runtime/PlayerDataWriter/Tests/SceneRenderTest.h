#pragma once
// The OpenGL ES scene tests' fixture: over the frame tests' start of the device and the engine
// (PlayerFrameTest.h, with a size x size back buffer), it writes scene sources and meshes into a
// temporary bundle folder and loads its first scene; the fixture shaders of Runtime/Player/Tests/Shaders come from
// VEXRA_PLAYER_SHADERS. What the test made through it is deleted before the scene unloads.
//
//     class MyScene : public SceneRenderTest { protected: MyScene() : SceneRenderTest(64) {} };
//     LoadFrameScene("Cam @0,0,0\n" + scenerender::CameraLine("depth=0") + scenerender::Quad("Q", "0,0,2"));
//     Paint("Q", Flat(1, 0, 0));                      // or MakeMaterial(shader, colour name, colour)
//     const std::vector<uint8_t> frame = RenderFrame();   // the render manager's frame, read back
//     golden::Expect(frame, 64, "MyScene.ppm.txt", 2);   // GoldenImage.h
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/Player/Tests/PlayerFrameTest.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"

namespace scenerender
{
// A unit quad in the xy plane, both sides drawn, texture coordinates 0..1 from its lower left.
inline constexpr const char* kQuadMesh =
    "Mesh name=\"quad\"\nvertices\n-0.5 -0.5 0\n0.5 -0.5 0\n0.5 0.5 0\n-0.5 0.5 0\n"
    "normals\n0 0 -1\n0 0 -1\n0 0 -1\n0 0 -1\nuv 2\n0 0\n1 0\n1 1\n0 1\n"
    "submesh triangles\n0 2 1\n0 3 2\n0 1 2\n0 2 3\n";

// Scene-source lines of the camera frame tests: a camera (field of view 60, clip planes 0.3 and
// 10, solid-colour clear, then the extra settings) and unit quads and cubes at a position.
inline std::string CameraLine(const char* extra)
{
    return std::string("+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=10 clearFlags=2 ") + extra + "\n";
}
inline std::string Quad(const char* name, const char* position)
{
    return std::string(name) + " @" + position + "\n+ MeshFilter mesh=\"quad.mesh\"\n+ MeshRenderer\n";
}
inline std::string Cube(const char* name, const char* position)
{
    return std::string(name) + " @" + position + "\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n";
}
}  // namespace scenerender

// Maps the shader under the name in the script mapper, making the mapper when there is none;
// answers the mapper it made (null: it was there), for the caller to delete.
inline Object* MapFixtureShader(Shader& shader, const char* name)
{
    ScriptMapper* made = nullptr;
    if (GetScriptMapper() == nullptr)
    {
        made = Object::Produce<ScriptMapper>();
        SetGameManager(4, made);
    }
    GetScriptMapper()->Insert(PPtr<Shader>(&shader), core::string(name));
    return made;
}

class SceneRenderTest : public PlayerFrameTest
{
protected:
    explicit SceneRenderTest(int32_t size) : PlayerFrameTest(size) {}

    void SetUp() override
    {
        PlayerFrameTest::SetUp();
        if (!m_Started)
            return;
        char pattern[] = "/tmp/vexra-scene-render-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Sources = pattern;
    }
    void ReleaseScene() override
    {
        // The test's objects go before the unload, which would sweep them as unused assets.
        if (GetRenderSettings() != nullptr)
            GetRenderSettings()->SetSkyboxMaterial(nullptr);
        for (Object* object : m_Objects)
            Object::Delete(object);
        DeleteFixtureBuiltinShaders();
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        if (!m_Sources.empty())
            DeleteFileOrDirectory(core::string(m_Sources.c_str()));
    }
    bool Write(const std::string& text, const char* name)
    {
        return WriteBytesToFile(text.data(), text.size(), core::string((m_Sources + "/" + name).c_str()));
    }
    // Deleted at the end of the test, before everything kept earlier. The test owns it: a scene
    // load's unused-asset pass, which runs when the preload queue gets to it, must not sweep an
    // object that nothing references yet (the fixture would then delete it a second time).
    template <class T>
    T* Keep(T* object)
    {
        object->SetHideFlags(object->GetHideFlags() | kDontUnloadUnusedAsset);
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }
    // A shader read from a fixture file (a path, else a name in VEXRA_PLAYER_SHADERS without
    // ".bin"), awoken and supported; deleted at the end of the test, after the materials.
    Shader* LoadShader(const std::string& nameOrPath)
    {
        const std::string path =
            nameOrPath.find('/') != std::string::npos ? nameOrPath : std::string(VEXRA_PLAYER_SHADERS) + "/" + nameOrPath + ".bin";
        Shader* shader = ReadFixtureShader(path);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(shader->GetIsSupported()) << path;
        shader->SetHideFlags(shader->GetHideFlags() | kDontUnloadUnusedAsset);
        m_Objects.push_back(shader);
        return shader;
    }
    Material* MakeMaterial(const char* shaderName, const char* colorName, const ColorRGBAf& color)
    {
        Material* material = Keep(Material::CreateMaterial(LoadShader(shaderName), 0));
        if (colorName != nullptr)
            material->SetColor(ShaderPropertyName::Find(colorName), color);
        return material;
    }
    // Writes the files and the scene as "level0" (with an empty "level1") and loads it.
    void Load(const std::string& scene, std::initializer_list<std::pair<const char*, const char*>> files)
    {
        for (const auto& [name, text] : files)
            ASSERT_TRUE(Write(text, name));
        ASSERT_TRUE(Write("Ground\n", "level1.scene"));
        ASSERT_TRUE(Write(scene, "level0.scene"));
        core::string error;
        m_Loaded = true;
        ASSERT_TRUE(m_Bundle.Create(core::string(m_Sources.c_str()), error)) << error.c_str();
        ASSERT_TRUE(scenetest::LoadFirstScene(m_Bundle));
    }
    // The built-in copy shader as "Hidden/BlitCopy", which camera stacks and image-filter chains
    // copy through.
    void MapBlitCopyShader()
    {
        Shader* copy = LoadShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/BlitCopy.bin");
        if (Object* mapper = MapFixtureShader(*copy, "Hidden/BlitCopy"))
            Keep(mapper);
    }
    // A camera frame scene: the quad and cube meshes beside it, the built-in copy shader mapped.
    void LoadFrameScene(const std::string& scene)
    {
        Load(scene, {{"quad.mesh", scenerender::kQuadMesh}, {"cube.mesh", litscene::kCubeMesh}});
        MapBlitCopyShader();
    }
    void Paint(const char* gameObject, Material* material)
    {
        MeshRenderer& renderer = ComponentOf<MeshRenderer>(gameObject);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
    }
    // An unlit opaque material of the colour (the fixture shader "FrameFlat").
    Material* Flat(float r, float g, float b, float a = 1.0f)
    {
        return MakeMaterial("FrameFlat", "_Tint", ColorRGBAf(r, g, b, a));
    }
    RenderTexture* MakeTarget(int32_t width, int32_t height, int32_t depthFormat = 2)
    {
        RenderTexture* texture = Keep(Object::Produce<RenderTexture>());
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDepth(depthFormat);
        return texture;
    }
    // One frame as the player renders it (the render manager's off-screen cameras, then display
    // 0's), then the back buffer read back.
    std::vector<uint8_t> RenderFrame()
    {
        RenderManager* manager = GetRenderManager();
        EXPECT_NE(manager, nullptr);
        if (manager == nullptr)
            return {};
        AimAtBackBuffer(*m_Device, m_Size);
        manager->RenderOffscreenCameras();
        manager->RenderCameras(0, nullptr);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        return ReadPixels(0, 0, m_Size, m_Size);
    }
    template <class T>
    static T& ComponentOf(const char* gameObjectName)
    {
        GameObject* gameObject = scenetest::FindByName(gameObjectName);
        EXPECT_NE(gameObject, nullptr) << gameObjectName;
        return *gameObject->QueryComponent<T>();
    }

    bool m_Loaded = false;
    std::string m_Sources;
    SampleBundleFolder m_Bundle;
    std::vector<Object*> m_Objects;
};
