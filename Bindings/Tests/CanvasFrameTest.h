#pragma once
// The canvas frame tests' fixture: the scripting frame fixture (ScriptFrameTest.h) with a 128 x 128
// back buffer, the classes' message handlers in the player's order (a canvas and its renderers find
// their parent canvas through the transform's change message), a material of the built-in
// "UI/Default" shader and a 1 x 1 white texture. Root objects the test makes are destroyed, and
// what it lists in m_Objects deleted, before the engine's services stop.
//
//     class MyFrame : public CanvasFrameTest {};
//     UI::Canvas& canvas = MakeCanvas("Overlay", nullptr);
//     ... renderers under canvas.GetGameObject() ...
//     UI::CanvasManager::Get().WillRenderCanvases();
//     SyncCanvases();
//     UI::CanvasManager::Get().RenderOverlays(0);
#include <string>
#include <vector>

#include "Bindings/Tests/ScriptFrameTest.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

class CanvasFrameTest : public ScriptFrameTest
{
protected:
    static constexpr int32_t kCanvasFrameSize = PlayerFrameTest::kFrameSize;
    CanvasFrameTest() : ScriptFrameTest(kCanvasFrameSize, true) {}
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        if (!m_Started || HasFatalFailure())
            return;
        GetFixedSizeScreenManager().SetSize(kCanvasFrameSize, kCanvasFrameSize);
        Shader* shader = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/UI-Default.bin");
        ASSERT_NE(shader, nullptr);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_TRUE(shader->GetIsSupported());
        m_Objects.push_back(shader);
        m_Shader = shader;
        m_Material = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), m_Material);
        m_White = Object::Produce<Texture2D>();
        m_White->Reset();
        ASSERT_TRUE(m_White->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, 1, 0));
        const ColorRGBA32 white(255, 255, 255, 255);
        ASSERT_TRUE(m_White->SetPixels32(0, &white, 1));
        m_White->Apply(false, false);
        m_Objects.insert(m_Objects.begin(), m_White);
    }
    void ReleaseScene() override
    {
        for (size_t i = m_Made.size(); i-- > 0;)
            if (Object* object = Object::IDToPointer(m_Made[i]))
                DestroyObject(object);
        for (Object* object : m_Objects)
            Object::Delete(object);
        DeleteFixtureBuiltinShaders();
    }
    // An object with a rect transform, under parent when given (else a root the test destroys).
    GameObject& MakeObject(const char* name, GameObject* parent)
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"RectTransform"});
        if (parent != nullptr)
            static_cast<Transform*>(go->GetTransform())->SetParent(static_cast<Transform*>(parent->GetTransform()), kLocalPositionStays);
        else
            m_Made.push_back(go->GetInstanceID());
        return *go;
    }
    UI::Canvas& MakeCanvas(const char* name, GameObject* parent, int32_t mode = UI::kRenderModeScreenSpaceOverlay)
    {
        GameObject& go = MakeObject(name, parent);
        auto* canvas = static_cast<UI::Canvas*>(AddComponent(go, UI::Canvas::GetClassTypeStatic()));
        canvas->m_RenderMode = mode;
        return *canvas;
    }
    // Every canvas's batching jobs finished, nested canvases included.
    static void SyncCanvases()
    {
        UI::CanvasManager& manager = UI::CanvasManager::Get();
        std::vector<UI::Canvas*> pending(manager.GetRootList().begin(), manager.GetRootList().end());
        while (!pending.empty())
        {
            UI::Canvas* canvas = pending.back();
            pending.pop_back();
            canvas->SyncJobs();
            pending.insert(pending.end(), canvas->GetNestedCanvases().begin(), canvas->GetNestedCanvases().end());
        }
    }

    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Texture2D* m_White = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<int32_t> m_Made;
};
