// Scripts reading back what a camera drew, on the OpenGL ES device (SceneRenderTest.h), through the
// texture classes' rows only: a render texture a script made is the camera's target, becomes the
// active target, and Texture2D.ReadPixels copies its pixels (the rectangle truncated to whole
// texels) into a script's texture, whose pixels are the camera's clear colour; and a material's
// SetPass succeeds for a pass its shader has and refuses the pass count. (One test: the frame
// fixture starts the engine once a process.)
#include <string>
#include <vector>

#include "Bindings/Tests/ScriptedFrameTest.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
constexpr int32_t kSize = 32;

class TextureScriptFrame : public ScriptedFrameTest
{
protected:
    TextureScriptFrame() : ScriptedFrameTest(kSize) {}
};

TEST_F(TextureScriptFrame, ACamerasRenderTextureReadsBackIntoAScriptsTextureAndPassesAreChecked)
{
    LoadFrameScene(std::string("Cam @0,0,0\n") + scenerender::CameraLine("depth=0"));
    auto* camera = static_cast<VexraEngine::Camera*>(Scripting::WrapperForObject(&ComponentOf<Camera>("Cam")));
    camera->set_backgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

    VexraEngine::RenderTexture* target = cv::New<VexraEngine::RenderTexture>();
    target->Construct(kSize, kSize, 24);
    Keep(static_cast<RenderTexture*>(Scripting::NativePointerOfWrapper(target)));
    camera->set_targetTexture(target);
    camera->Render();
    camera->set_targetTexture(nullptr);

    // A texture of zeros a little wider than the part read back.
    VexraEngine::Texture2D* texture = cv::New<VexraEngine::Texture2D>();
    texture->Construct(kSize + 8, kSize, 4, false, false);
    Keep(static_cast<Texture2D*>(Scripting::NativePointerOfWrapper(texture)));
    texture->SetPixels32(cv::Array<ColorRGBA32>::New((kSize + 8) * kSize));
    VexraEngine::RenderTexture::set_active(target);
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), target);
    LogCapture log;
    texture->ReadPixels(Rectf(0, 0, kSize + 0.9f, kSize - 0.5f), 0, 0, false);
    texture->ReadPixels(Rectf(0, 0, 10.9f, 4.5f), kSize, 0, false);
    VexraEngine::RenderTexture::set_active(nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    texture->Apply();

    cv::Array<ColorRGBA32>* pixels = texture->GetPixels32(0);
    ASSERT_EQ(pixels->Length(), (kSize + 8) * kSize);
    auto at = [&](int32_t x, int32_t y) { return (*pixels)[y * (kSize + 8) + x]; };
    int32_t wrong = 0;
    for (int32_t y = 0; y < kSize - 1; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            const ColorRGBA32 p = at(x, y);
            if (std::abs(p.r - 51) > 2 || std::abs(p.g - 102) > 2 || std::abs(p.b - 153) > 2 || p.a != 255)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // The top row was not part of the first rectangle (31.5 rows are 31).
    EXPECT_EQ(at(0, kSize - 1).a, 0);
    // The 10.9 x 4.5 rectangle: 8 columns fit past x = 32, 4 rows; nothing above it.
    EXPECT_NEAR(at(kSize + 7, 3).b, 153, 2);
    EXPECT_EQ(at(kSize + 7, 4).a, 0);
    EXPECT_EQ(at(kSize, 4).a, 0);

    // SetPass takes the passes of the material's shader only.
    Material* flat = Flat(1, 0, 0);
    flat->SetName("Flat");
    auto* material = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(flat));
    const int32_t count = material->get_passCount();
    ASSERT_GT(count, 0);
    EXPECT_TRUE(material->SetPass(0));
    log.Clear();
    EXPECT_FALSE(material->SetPass(count));
    EXPECT_FALSE(material->SetPass(-1));
    const std::string tail = ", but material 'Flat' subshader (0) has only " + std::to_string(count) + " valid passes.";
    EXPECT_EQ(log.CountOf("Trying to access pass " + std::to_string(count) + tail), 1u) << log.Console();
    EXPECT_EQ(log.CountOf("Trying to access pass -1" + tail), 1u) << log.Console();
}
}  // namespace
