// The scripts' canvas and GUI-style calls against the engine code behind them, interleaved in one
// run: 1,000 UI vertices split into attribute streams and recreated from them through
// CanvasRenderer's internal calls (managed lists filled by the bindings) against the canvas
// area's own conversion over native arrays; 500 GUIStyle.CalcSize calls through the binding (the
// managed content converted each call) against the style's own measurement of native contents.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/UI/UIVertexStreams.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
// Each pair of benchmarks shares one count, for the work done and for the items reported, so their
// per-item rates stay comparable when a count changes.
constexpr int kVertices = 1000;
constexpr int kMeasures = 500;
template <class T>
using List = System::Collections::Generic::List<T>;

// Both sides take their input from here, so they convert equal data. Red keeps only the low eight
// bits of i, so vertex 300 gets 44; f is a float, so the uv division isn't integral and vertex 250
// gets (0.25, 0.75).
UI::UIVertex VertexAt(int i)
{
    UI::UIVertex vertex;
    const float f = static_cast<float>(i);
    vertex.position = Vector3f(f, 2.0f * f, 0.0f);
    vertex.color = ColorRGBA32(static_cast<uint8_t>(i), 255, 0, 255);
    vertex.uv0 = Vector2f(f / kVertices, 1.0f - f / kVertices);
    return vertex;
}

// The managed lists of one conversion, kept alive by a strong handle each.
struct ManagedLists
{
    // Input of the split and output of the create call, so each iteration starts from the vertices
    // the one before it wrote. The other lists start empty.
    List<VexraEngine::UIVertex>* verts = cv::New<List<VexraEngine::UIVertex>>();
    List<Vector3f>* positions = cv::New<List<Vector3f>>();
    List<ColorRGBA32>* colors = cv::New<List<ColorRGBA32>>();
    List<Vector2f>* uv0 = cv::New<List<Vector2f>>();
    List<Vector2f>* uv1 = cv::New<List<Vector2f>>();
    List<Vector3f>* normals = cv::New<List<Vector3f>>();
    List<Vector4f>* tangents = cv::New<List<Vector4f>>();
    List<int32_t>* indices = cv::New<List<int32_t>>();
    ManagedLists()
    {
        // The member initializers have already made the lists; the handles are taken before the
        // vertices are added. The handle values are dropped, so the lists stay for the rest of the
        // run.
        for (System::Object* list : {static_cast<System::Object*>(verts), static_cast<System::Object*>(positions),
                                     static_cast<System::Object*>(colors), static_cast<System::Object*>(uv0),
                                     static_cast<System::Object*>(uv1), static_cast<System::Object*>(normals),
                                     static_cast<System::Object*>(tangents), static_cast<System::Object*>(indices)})
            cv::NewStrongHandle(list);
        for (int i = 0; i < kVertices; ++i)
        {
            const UI::UIVertex vertex = VertexAt(i);
            // The cast holds only while the native and the scripting vertex have the same layout;
            // a field changed in one must change in the other.
            verts->Add(*reinterpret_cast<const VexraEngine::UIVertex*>(&vertex));
        }
    }
};

void BM_VertexStreamsThroughBindings(benchmark::State& state)
{
    // The library calls this function several times; being static, the lists are built and given
    // handles once, before the timed loop.
    static ManagedLists lists;
    using VexraEngine::CanvasRenderer;
    for (auto _ : state)
    {
        CanvasRenderer::SplitUIVertexStreams(lists.verts, lists.positions, lists.colors, lists.uv0, lists.uv1,
                                             lists.normals, lists.tangents, lists.indices);
        // Must follow the split, which fills the streams and the indices read here.
        CanvasRenderer::CreateUIVertexStream(lists.verts, lists.positions, lists.colors, lists.uv0, lists.uv1,
                                             lists.normals, lists.tangents, lists.indices);
        // Reads the last vertex, whose y VertexAt set to 1998, so the compiler can't treat the
        // result as unused.
        benchmark::DoNotOptimize(lists.verts->_items->Elements()[kVertices - 1].position.y);
    }
    // One item is one vertex taken through both the split and the create call.
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_VertexStreamsThroughBindings)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_VertexStreamsCanvasArea(benchmark::State& state)
{
    std::vector<UI::UIVertex> verts(kVertices);
    for (int i = 0; i < kVertices; ++i)
        verts[static_cast<size_t>(i)] = VertexAt(i);
    // The arrays get their full size before the loop and are never resized, so the data pointers
    // stay valid and the vectors don't grow in the timed part.
    std::vector<Vector3f> positions(kVertices), normals(kVertices);
    std::vector<ColorRGBA32> colors(kVertices);
    std::vector<Vector2f> uv0(kVertices), uv1(kVertices);
    std::vector<Vector4f> tangents(kVertices);
    std::vector<int32_t> indices(kVertices);
    const size_t n = kVertices;
    for (auto _ : state)
    {
        // The stream order differs from the bindings' calls: normals come second here, after
        // positions, but after uv1 there.
        UI::SplitUIVertexStreams(verts.data(), n,
                                 {positions.data(), normals.data(), colors.data(), uv0.data(), uv1.data(), tangents.data()});
        // The native split gets no index array, so the indices are filled by a separate call; the
        // bindings' split takes its index list directly.
        UI::FillSequentialIndices(indices.data(), n);
        const UI::UIVertexStreamsIn streams{positions.data(), n, normals.data(), n, colors.data(), n,
                                            uv0.data(),       n, uv1.data(),     n, tangents.data(), n};
        // Only a negative result passes; zero already counts as a failure. The check is timed, and
        // it comes before the create call that uses the indices.
        if (UI::FindIndexOutsideStreams(streams, indices.data(), n) >= 0)
            state.SkipWithError("an index outside the streams");
        UI::CreateUIVertexStream(streams, indices.data(), n, verts.data());
        benchmark::DoNotOptimize(verts[n - 1].position.y);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_VertexStreamsCanvasArea)->Repetitions(9)->ReportAggregatesOnly(true);

// Texts of a few lengths, measured in turn.
std::u16string TextAt(int i) { return std::u16string(static_cast<size_t>(4 + i % 12), static_cast<char16_t>(u'a' + i % 26)); }

void BM_CalcSizeThroughBinding(benchmark::State& state)
{
    // Made once, like the contents below. The name and padding repeat those of the native style in
    // BM_CalcSizeStyleOwn; change them together, or the two sides measure different styles.
    static VexraEngine::GUIStyle* style = [] {
        VexraEngine::GUIStyle* made = VexraEngine::GUIStyle::Create(cv::Str("measured"));
        made->SetPadding(4, 6, 2, 3);
        cv::NewStrongHandle(made);
        return made;
    }();
    static std::vector<VexraEngine::GUIContent*> contents = [] {
        std::vector<VexraEngine::GUIContent*> made;
        for (int i = 0; i < kMeasures; ++i)
        {
            // Lengths run from 4 to 15 and letters from a to z: text 30 is ten times the letter e.
            // The native side builds the same texts.
            const std::u16string text = TextAt(i);
            VexraEngine::GUIContent* content = cv::New<VexraEngine::GUIContent>();
            content->m_Text = cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size())));
            // The handle on the content also keeps its string, which is reachable through m_Text.
            cv::NewStrongHandle(content);
            made.push_back(content);
        }
        return made;
    }();
    for (auto _ : state)
    {
        // Summing the widths makes every call's result count towards the value kept below.
        float sum = 0.0f;
        for (VexraEngine::GUIContent* content : contents)
            sum += style->CalcSize(content).x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMeasures);
}
BENCHMARK(BM_CalcSizeThroughBinding)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_CalcSizeStyleOwn(benchmark::State& state)
{
    GUIStyle style;
    style.m_Name = "measured";
    style.m_Padding = {4, 6, 2, 3};
    std::vector<GUIContent> contents(kMeasures);
    for (int i = 0; i < kMeasures; ++i)
        contents[static_cast<size_t>(i)].text = TextAt(i);
    // Dereferenced unchecked: main leaves before any benchmark runs if this state is null.
    GUIState& guiState = *GetGUIStateForDisplay(0);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const GUIContent& content : contents)
            sum += GUIStyleOps::CalcSize(style, guiState, content).x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMeasures);
}
BENCHMARK(BM_CalcSizeStyleOwn)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("UIBindingsBenchmark", &RegisterEngineScriptingClasses,
                                      &InstallBindingsInternalCalls))
        return 1;
    // Has to come before the null check below and the runs, since the native measurement fetches
    // its state from here.
    IMGUIModuleInitialize();   // the GUI states both measurements use
    if (GetGUIStateForDisplay(0) == nullptr)
        return 1;
    // The strings must match the registered function names. In each pair the bindings' side comes
    // first and the native side second.
    return RunInterleavedComparisons("UIBindingsBenchmark", argc, argv,
                                     {{"BM_VertexStreamsThroughBindings", "BM_VertexStreamsCanvasArea"},
                                      {"BM_CalcSizeThroughBinding", "BM_CalcSizeStyleOwn"}});
}
