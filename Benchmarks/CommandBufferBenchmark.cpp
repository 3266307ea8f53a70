// Command-buffer replay on the OpenGL ES device on Mesa's software renderer (surfaceless): a
// buffer of 1,000 procedural draws (a world matrix each, pass 0 of a material, 3 vertices) run by
// ExecuteRenderingCommandBuffer, against the same 1,000 draws issued directly (world matrix, the
// material's pass, Graphics::DrawProcedural) in the same run. Each iteration ends with glFinish;
// the times are medians of interleaved repetitions, printed with their ratios and the load
// average. The goal: the replay within 1.2x of the direct draws.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Camera/ProceduralDrawing.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Lumaform/PassApplication.h"

namespace
{
constexpr int kDraws = 1000;

GlScene* s_Scene = nullptr;
Material* s_Material = nullptr;
RenderingCommandBuffer* s_Buffer = nullptr;

// The argument record of a procedural draw.
struct ProceduralArgs
{
    Matrix4x4f world;
    int32_t material, pass, topology, vertexCount, instanceCount, block;
};
static_assert(sizeof(ProceduralArgs) == 88);

Matrix4x4f WorldOf(int i)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0.001f * static_cast<float>(i), 0.0f, 0.0f));
    return m;
}

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "CommandBufferBenchmark", 64))
        return false;
    s_Material = MakeBuiltCopyMaterial(s);
    if (s_Material == nullptr)
        return false;
    s_Buffer = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Default)(MemLabel::Default, "Replay");
    for (int i = 0; i < kDraws; ++i)
    {
        const ProceduralArgs args = {WorldOf(i), s_Material->GetInstanceID(), 0, kPrimitiveTriangles, 3, 1, -1};
        AppendRenderingCommand(*s_Buffer, kRenderCommandDrawProcedural, &args, sizeof(args));
    }
    return true;
}

void Release()
{
    if (s_Buffer != nullptr)
        s_Buffer->Release();
    s_Buffer = nullptr;
}

void BM_CommandBufferReplay(benchmark::State& state)
{
    TimeSceneFrames(
        state, *s_Scene, [] { ExecuteRenderingCommandBuffer(*s_Buffer, *s_Scene->device, GetDefaultPassContext()); }, kDraws);
}

void BM_DirectDraws(benchmark::State& state)
{
    TimeSceneFrames(state, *s_Scene, [] {
        GfxDevice& device = *s_Scene->device;
        PassApplyContext& context = GetDefaultPassContext();
        for (int i = 0; i < kDraws; ++i)
        {
            device.SetWorldMatrixAndType(WorldOf(i), 1);
            if (s_Material->SetPass(0, context) != -1)
                Graphics::DrawProcedural(kPrimitiveTriangles, 3, 1);
        }
    }, kDraws);
}
}  // namespace

BENCHMARK(BM_CommandBufferReplay)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectDraws)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return RunGlSceneProgram(
        scene, &Open,
        [&] {
            return RunInterleavedComparisons("CommandBufferBenchmark", argc, argv,
                                             {{"BM_CommandBufferReplay", "BM_DirectDraws"}});
        },
        &Release);
}
