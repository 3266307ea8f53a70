#pragma once
// The UI frame tests' fixture: the canvas frame fixture (Bindings/Tests/CanvasFrameTest.h) with
// textures, sprites and graphics made in the "UI/Default" material, a camera whose render reaches
// world canvases as the player's UI module hooks it, and the player's canvas frame read back. A
// suite of it runs in a process of its own (the runtime starts once per process), so it stays out
// of the collector-stress run.
//
//     class MyFrame : public UIFrameTest {};
//     Camera& eye = MakeEye();
//     UI::Canvas& overlay = MakeCanvas("Overlay", nullptr);
//     MakeImage("Panel", overlay, Vector2f(0, 0), Vector2f(20, 20), MakeSprite(*m_White, 0), ImageDrawMode::Stretch);
//     golden::Expect(Draw(eye), kFrameSize, "MyFrame.ppm.txt", 2);
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Bindings/Tests/CanvasFrameTest.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Lumaform/Tests/FullScreenTriangle.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "ScriptingAPI/EngineClasses.h"
#include "UI/Graphics/Image.h"

namespace UIEventTests
{
class UIFrameTest : public CanvasFrameTest
{
protected:
    void ReleaseScene() override
    {
        if (m_Hooked)
        {
            GetGlobalCallbackArrays().cameraPreCull.Unregister(&UI::CanvasAddToExplicitCamera);
            SetCameraExplicitRenderHook(nullptr);
        }
        CanvasFrameTest::ReleaseScene();
    }
    static VexraEngine::GameObject* Managed(GameObject& go)
    {
        return static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(&go));
    }
    // A size x size texture, texel (x, y) from `texel`, point filtered, uploaded.
    template <class Fill>
    Texture2D& MakeTexture(int32_t size, Fill texel)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, 1, 0));
        texture->SetFilterMode(0);
        std::vector<ColorRGBA32> texels(static_cast<size_t>(size) * size);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                texels[static_cast<size_t>(y) * size + x] = texel(x, y);
        EXPECT_TRUE(texture->SetPixels32(0, texels.data(), size * size));
        texture->Apply(false, false);
        m_Objects.insert(m_Objects.begin(), texture);
        return *texture;
    }
    // A sprite over the whole texture at 100 pixels per unit (one canvas unit a texel).
    VexraEngine::Sprite* MakeSprite(Texture2D& texture, float border)
    {
        const float size = static_cast<float>(texture.GetDataWidth());
        ::Sprite* sprite = Object::Produce<::Sprite>();
        sprite->Reset();
        sprite->SetName("Sprite");
        sprite->SetRect(Rectf(0, 0, size, size));
        sprite->SetBorder(Vector4f(border, border, border, border));
        sprite->SetPixelsToUnits(100.0f);
        SpriteRenderData& data = sprite->GetRenderData();
        data.texture = PPtr<::Texture2D>::FromInstanceID(texture.GetInstanceID());
        static_cast<Rectf&>(data.textureRect) = Rectf(0, 0, size, size);
        m_Objects.insert(m_Objects.begin(), sprite);
        return static_cast<VexraEngine::Sprite*>(Scripting::WrapperForObject(sprite));
    }
    // A graphic T of the size centred at (x, y) of the canvas, in the UI material.
    template <class T>
    T* MakeGraphic(const char* name, UI::Canvas& canvas, Vector2f at, Vector2f size)
    {
        GameObject& go = MakeObject(name, &canvas.GetGameObject());
        AddComponent(go, UI::CanvasRenderer::GetClassTypeStatic());
        VexraEngine::GameObject* managed = Managed(go);
        auto* rect = static_cast<VexraEngine::RectTransform*>(managed->get_transform());
        rect->set_sizeDelta(size);
        rect->set_anchoredPosition(at);
        T* graphic = managed->AddComponent<T>();
        graphic->set_Material(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)));
        return graphic;
    }
    // A rect under parent, centred in it, of the size.
    VexraEngine::RectTransform* Node(const char* name, GameObject& parent, Vector2f size, Vector2f at = Vector2f(0, 0))
    {
        GameObject& go = MakeObject(name, &parent);
        auto* rect = static_cast<VexraEngine::RectTransform*>(Managed(go)->get_transform());
        rect->set_sizeDelta(size);
        rect->set_anchoredPosition(at);
        return rect;
    }
    static GameObject& NativeObject(VexraEngine::RectTransform* rect)
    {
        return *static_cast<GameObject*>(Scripting::NativePointerOfWrapper(rect->get_gameObject()));
    }
    VexraEngine::UI::Image* MakeImage(const char* name, UI::Canvas& canvas, Vector2f at, Vector2f size, VexraEngine::Sprite* sprite,
                     VexraEngine::UI::ImageDrawMode mode)
    {
        auto* image = MakeGraphic<VexraEngine::UI::Image>(name, canvas, at, size);
        image->set_sourceSprite(sprite);
        image->set_drawMode(mode);
        return image;
    }
    // The camera at (0, 0, -10) looking along +z (field of view 60) over a dark blue-grey clear;
    // world canvases reach it through the explicit render's hooks as the player's UI module
    // installs them.
    Camera& MakeEye()
    {
        GameObject* go = CreateGameObjectWithComponents("Eye", {"Transform"});
        m_Made.push_back(go->GetInstanceID());
        static_cast<Transform*>(go->GetTransform())->SetPosition(Vector3f(0, 0, -10));
        auto& camera = *static_cast<Camera*>(AddComponent(*go, Camera::GetClassTypeStatic()));
        camera.SetFieldOfView(60.0f);
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        camera.SetClearFlags(2);
        camera.SetBackgroundColor(ColorRGBAf(0.15f, 0.15f, 0.2f, 1.0f));
        SetCameraExplicitRenderHook(&UI::CanvasWillRenderCanvases);
        GetGlobalCallbackArrays().cameraPreCull.Register(&UI::CanvasAddToExplicitCamera);
        m_Hooked = true;
        return camera;
    }
    // The player's frame as far as canvases go: the camera's render (the will-render pass, which
    // rebuilds the queued graphics, then its canvases), then display 0's overlays, read back.
    std::vector<uint8_t> Draw(Camera& camera)
    {
        AimAtBackBuffer(*m_Device, kFrameSize);
        m_Device->Clear(1 | 2 | 4, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        UI::CanvasManager& manager = UI::CanvasManager::Get();
        manager.UpdateRootRectTransforms(false);
        camera.StandaloneRender(0, nullptr, "");
        manager.RenderOverlays(0);
        SyncCanvases();
        return ReadPixels(0, 0, kFrameSize, kFrameSize);
    }

    // The overlay's point (x, y) is pixel (64 + x, 64 + y) of the read-back.
    static const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(kFrameSize / 2 + y) * kFrameSize + kFrameSize / 2 + x) * 4];
    }
    static constexpr int32_t kFrameSize = PlayerFrameTest::kFrameSize;
    // A point of the overlay and the colour expected there (within 3 per channel).
    struct PixelCase
    {
        const char* where;
        int32_t x, y;
        uint8_t r, g, b;
    };
    static void ExpectPixels(const std::vector<uint8_t>& pixels, std::initializer_list<PixelCase> cases)
    {
        for (const PixelCase& c : cases)
        {
            const uint8_t* p = PixelAt(pixels, c.x, c.y);
            EXPECT_NEAR(p[0], c.r, 3) << c.where;
            EXPECT_NEAR(p[1], c.g, 3) << c.where;
            EXPECT_NEAR(p[2], c.b, 3) << c.where;
        }
    }

    bool m_Hooked = false;
};

}  // namespace UIEventTests
