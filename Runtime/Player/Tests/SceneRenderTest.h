#pragma once
// The OpenGL ES scene tests' fixture and their golden images. The fixture makes the device on a
// surfaceless context with a size x size renderbuffer back buffer, starts the player's classes and
// the engine graphics (LitSceneSupport.h), writes scene sources and meshes into a temporary bundle
// folder and loads its first scene; the fixture shaders of Tests/Shaders come from
// VEXRA_PLAYER_SHADERS. What the test made through it is deleted before the scene unloads.
//
//     class MyScene : public SceneRenderTest { protected: MyScene() : SceneRenderTest(64) {} };
//     LoadFrameScene("Cam @0,0,0\n" + scenerender::CameraLine("depth=0") + scenerender::Quad("Q", "0,0,2"));
//     Paint("Q", Flat(1, 0, 0));                      // or MakeMaterial(shader, colour name, colour)
//     const std::vector<uint8_t> frame = RenderFrame();   // the render manager's frame, read back
//     scenerender::ExpectGolden(frame, 64, 64, "MyScene.ppm.txt");
//
// Goldens are plain-text P3 images in Tests/Golden, bottom row first (as read back), compared
// within 2 per channel; VEXRA_UPDATE_GOLDENS=1 writes them from what was drawn instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/PlayerDataFixture.h"
#include "Runtime/Player/Tests/LitSceneSupport.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Player/Tests/SceneTestSupport.h"
#include "Runtime/RenderLoop/Loops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Shaders/Lumaform/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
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

// "P3" with the size and 255, then one "r g b" row of numbers per pixel row, bottom row first.
inline std::string ToGoldenText(const std::vector<uint8_t>& pixels, int32_t width, int32_t height)
{
    std::ostringstream out;
    out << "P3\n" << width << " " << height << "\n255\n";
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            out << (x ? " " : "") << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
        out << "\n";
    }
    return out.str();
}

// Compares RGBA pixels against Tests/Golden/name (or writes it with VEXRA_UPDATE_GOLDENS=1): no
// channel may be off by more than 2.
inline void ExpectGolden(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, const char* name)
{
    const std::string path = std::string(VEXRA_SOURCE_DIR) + "/Runtime/Player/Tests/Golden/" + name;
    const char* update = std::getenv("VEXRA_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1")
    {
        std::ofstream(path) << ToGoldenText(pixels, width, height);
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path << " is missing: run with VEXRA_UPDATE_GOLDENS=1 and check the picture";
    std::string magic;
    int32_t storedWidth = 0, storedHeight = 0, top = 0;
    in >> magic >> storedWidth >> storedHeight >> top;
    ASSERT_EQ(magic, "P3");
    ASSERT_EQ(storedWidth, width);
    ASSERT_EQ(storedHeight, height);
    int32_t off = 0, first = -1;
    for (int32_t i = 0; i < width * height * 3; ++i)
    {
        int32_t value = -1;
        in >> value;
        const int32_t drawn = pixels[static_cast<size_t>(i / 3) * 4 + i % 3];
        if (std::abs(drawn - value) > 2)
        {
            ++off;
            if (first < 0)
                first = i;
        }
    }
    EXPECT_EQ(off, 0) << name << ": first at pixel " << first / 3 % width << "," << first / 3 / width;
}
}  // namespace scenerender

// Maps the shader under the name in the script mapper (SceneRenderTest.cpp), making the mapper
// when there is none; answers the mapper it made (null: it was there), for the caller to delete.
Object* MapFixtureShader(Shader& shader, const char* name);

class SceneRenderTest : public GlesDevice
{
protected:
    explicit SceneRenderTest(int32_t size) : m_Size(size) {}

    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        m_Classes.Start();
        CleanupMessageSystem();
        InitializeMessageSystem(GetTypeRegistry());
        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(m_Size, m_Size);
        ASSERT_TRUE(litscene::StartGraphics(*m_Device, m_Size));
        char pattern[] = "/tmp/vexra-scene-render-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Sources = pattern;
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            // The test's objects go before the unload, which would sweep them as unused assets.
            if (GetRenderSettings() != nullptr)
                GetRenderSettings()->SetSkyboxMaterial(nullptr);
            for (Object* object : m_Objects)
                Object::Delete(object);
            DeleteFixtureBuiltinShaders();
            if (m_Loaded)
                scenetest::UnloadWrittenBundle(m_Bundle);
            DeleteFileOrDirectory(core::string(m_Sources.c_str()));
            litscene::StopGraphics();
            ReleaseBackBuffer();
            m_Classes.Stop();
        }
        GlesDevice::TearDown();
    }
    bool Write(const std::string& text, const char* name)
    {
        return WriteBytesToFile(text.data(), text.size(), core::string((m_Sources + "/" + name).c_str()));
    }
    // Deleted at the end of the test, before everything kept earlier.
    template <class T>
    T* Keep(T* object)
    {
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

    struct Classes : PlayerClassesTest
    {
        void TestBody() override {}
        void Start() { SetUp(); }
        void Stop() { TearDown(); }
    } m_Classes;
    const int32_t m_Size;
    bool m_Started = false;
    bool m_Loaded = false;
    std::string m_Sources;
    SampleBundleFolder m_Bundle;
    std::vector<Object*> m_Objects;
};
