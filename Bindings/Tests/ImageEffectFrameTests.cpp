// The image-effect chain of a camera frame on the OpenGL ES device (SceneRenderTest.h), driven by
// the sample behaviour scripts on the camera: GreyscaleEffect (ImageEffectOpaque) after opaque
// geometry and InvertEffect at the end, each blitting through a fixture shader it finds by name.
// The read-back matches its golden image; the chain's temporaries go back to the pool.
#include "Bindings/Tests/ScriptedFrameTest.h"
#include "Runtime/Textures/RenderBufferManager.h"

namespace
{
constexpr int32_t kSize = 64;

class ImageEffectFrame : public ScriptedFrameTest
{
protected:
    ImageEffectFrame() : ScriptedFrameTest(kSize) {}
    // The fixture shader, found by scripts under its name.
    void MapShader(const char* file, const char* name)
    {
        if (Object* mapper = MapFixtureShader(*LoadShader(file), name))
            Keep(mapper);
    }
};
}  // namespace

// A red block and a green wall, opaque, with a cyan glass in front of both, on blue: the
// grey-scale script turns the block, the wall and the blue grey before the glass is drawn over
// them in colour; the inverting script inverts the whole picture at the end.
TEST_F(ImageEffectFrame, AGreyscaleScriptAfterOpaqueAndAnInvertingOneAtTheEndGiveTheirGolden)
{
    using scenerender::Cube;
    using scenerender::Quad;
    LoadFrameScene(std::string("Cam @0,0,0\n") + scenerender::CameraLine("depth=0") +
                   "+ Sample.GreyscaleEffect shader=\"Hidden/Test/FrameGreyscale\"\n"
                   "+ Sample.InvertEffect shader=\"Hidden/Test/FrameInvert\"\n" +
                   Cube("Block", "-0.6,-0.3,3") + Quad("Wall", "0.5,0.3,4") + Quad("Glass", "0.3,-0.3,2"));
    MapShader("FrameGreyscale", "Hidden/Test/FrameGreyscale");
    MapShader("FrameInvert", "Hidden/Test/FrameInvert");
    Camera& camera = ComponentOf<Camera>("Cam");
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.3f, 0.8f, 1.0f));
    Paint("Block", Flat(0.9f, 0.1f, 0.1f));
    Paint("Wall", Flat(0.1f, 0.8f, 0.2f));
    Paint("Glass", MakeMaterial("SceneTransparent", "_Tint", ColorRGBAf(0.0f, 1.0f, 1.0f, 0.5f)));
    ASSERT_EQ(camera.GetAfterOpaqueImageFilters().size(), 1u);
    ASSERT_EQ(camera.GetFinalImageFilters().size(), 1u);

    LogCapture log;
    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "CameraFrameImageEffects.ppm.txt", 2);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_TRUE(log.Contains("GreyscaleEffect on 'Cam': first OnRenderImage, with 'Hidden/Test/FrameGreyscale' into a texture"));
    EXPECT_TRUE(log.Contains("InvertEffect on 'Cam': first OnRenderImage, with 'Hidden/Test/FrameInvert' into the screen"));
    const auto at = [&](int32_t x, int32_t y) { return &frame[(static_cast<size_t>(y) * kSize + x) * 4]; };
    // The background: the inverse of blue's luminance (0.32) in every channel.
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(at(2, 62)[c], 255 - 80, 4) << c;
    // The glass over the grey background: cyan half over grey, inverted, is red-dominant.
    EXPECT_GT(at(44, 18)[0], at(44, 18)[1] + 60);
    EXPECT_NEAR(at(44, 18)[1], at(44, 18)[2], 4);
}
