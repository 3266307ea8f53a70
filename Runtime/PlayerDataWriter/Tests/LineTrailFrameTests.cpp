// A line renderer and a trail renderer drawn through the camera frame (the render manager's
// cameras, the forward loop) on the OpenGL ES device: the culling's geometry jobs build their
// strips, their nodes draw them; read back against a golden image kept as text. The trail records
// its transform's moves over the frames before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"

namespace
{
constexpr int32_t kSize = 64;
using scenerender::CameraLine;

class LineTrailFrame : public SceneRenderTest
{
protected:
    LineTrailFrame() : SceneRenderTest(kSize) {}
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
    }
};

TEST_F(LineTrailFrame, ALineAndATrailBehindItsMovesMatchTheirGolden)
{
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + "Line @0,0,5\n+ LineRenderer\n" +
                   "Trail @-1.4,-0.9,5\n+ TrailRenderer\n");
    ComponentOf<Camera>("Cam").SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.2f, 1.0f));

    // A camera-facing arch across the top, in world space, with rounded corners.
    LineRenderer& line = ComponentOf<LineRenderer>("Line");
    line.Reset();
    const Vector3f arch[4] = {{-1.4f, 0.4f, 5}, {-0.5f, 1.1f, 5}, {0.5f, 1.1f, 5}, {1.4f, 0.4f, 5}};
    line.SetPositionsCount(4);
    line.SetPositions(arch, 4);
    line.GetWritableParameters().widthMultiplier = 0.25f;
    line.GetWritableParameters().numCornerVertices = 4;
    line.SetMaterialCount(1);
    line.SetMaterial(PPtr<Material>(Flat(0.9f, 0.3f, 0.1f)), 0);

    TrailRenderer& trail = ComponentOf<TrailRenderer>("Trail");
    trail.Reset();
    trail.GetWritableParameters().widthMultiplier = 0.2f;
    trail.SetMaterialCount(1);
    trail.SetMaterial(PPtr<Material>(Flat(0.2f, 0.9f, 0.3f)), 0);
    Transform& moving = *static_cast<Transform*>(trail.GetGameObject().GetTransform());
    for (const Vector3f& p : {Vector3f(-0.6f, -1.2f, 5), Vector3f(0.3f, -0.8f, 5), Vector3f(1.3f, -1.1f, 5)})
    {
        RenderFrame();
        moving.SetPosition(p);
    }
    const std::vector<uint8_t> frame = RenderFrame();
    // A loaded trail records only where its transform moved to: three points, the strip from the
    // current position through them.
    EXPECT_EQ(trail.GetPositionCount(), 3);
    golden::Expect(frame, kSize, "LineTrailFrame.ppm.txt", 2);
    // The arch's top at the centre above (rows count from the bottom), the trail below it through
    // its second and third points, the background between.
    EXPECT_GT(At(frame, 32, 44)[0], 200);
    EXPECT_GT(At(frame, 35, 22)[1], 200);
    EXPECT_LT(At(frame, 32, 30)[1], 60);
}
}  // namespace
