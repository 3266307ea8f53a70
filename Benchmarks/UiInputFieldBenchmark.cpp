// The UI framework's input field typed into against laying its text out alone, in one run: 1,000
// characters typed one a frame into a multi-line field of 400 x 400 on a canvas (each frame the
// typed character through the field's filter and insert, its value event, the shown text composed
// and measured, the scroll window, the text widget given its part, then the canvases' will-render
// pass: the text's rebuild with its layout and glyph quads, and the caret's mesh), against laying
// out the same growing text once a frame through a TextGenerator alone with the text's settings.
// Randomly interleaved repetitions; the ratio of the medians at the end.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/UiBenchmarkStartup.h"
#include "Bindings/Tests/TestFont.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Platform/PlatformIdentity.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "ScriptingAPI/EngineClasses.h"
#include "UI/Controls/InputField.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/UIFramework.h"

namespace
{
using namespace VexraEngine::UI;

constexpr int kCharacters = 1000;
// Words of four to seven letters, a line break every 60 characters.
constexpr const char kWords[] = "lorem ipsum dolor amet tempor labore magna aliqua veniam nostrud ";

struct Scene
{
    InputField* field = nullptr;
    Text* text = nullptr;
    VexraEngine::TextGenerator* generator = nullptr;
    std::u16string typed;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

char16_t TypedAt(int i)
{
    if (i % 60 == 59)
        return u'\n';
    return static_cast<char16_t>(kWords[i % (sizeof(kWords) - 1)]);
}

bool MakeScene()
{
    Scene& scene = GetScene();
    // A desktop platform: typed keys edit the field (no on-screen keyboard) and the caret is drawn.
    SetRuntimePlatformForTests(13);
    SetGameManager(kTimeManager, Object::Produce<TimeManager>());
    VexraEngine::RectTransform* root = MakeBenchmarkRect("Canvas", nullptr);
    root->get_gameObject()->AddComponent<VexraEngine::Canvas>();
    VexraEngine::RectTransform* fieldRect = MakeBenchmarkRect("Field", root);
    fieldRect->set_sizeDelta(Vector2f(400.0f, 400.0f));
    VexraEngine::RectTransform* textRect = MakeBenchmarkRect("Text", fieldRect);
    textRect->set_sizeDelta(Vector2f(400.0f, 400.0f));
    textRect->get_gameObject()->AddComponent<VexraEngine::CanvasRenderer>();
    static std::vector<int32_t> made;
    scene.text = textRect->get_gameObject()->AddComponent<Text>();
    scene.text->set_fontAsset(static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(testfont::MakeFont(made))));
    scene.text->set_pointSize(12);
    scene.text->set_anchor(TextAnchor::UpperLeft);
    scene.field = fieldRect->get_gameObject()->AddComponent<InputField>();
    scene.field->set_textWidget(scene.text);
    scene.field->set_lineMode(LineMode::ManyLinesNewline);
    scene.field->set_cursorBlinkRate(0.0f);
    // Editing as a selected field is (the caret drawn); keys reach it through TypeChar.
    scene.field->isEditing = true;
    scene.field->caretShown = true;
    scene.generator = VexraEngine::TextGenerator::Create(kCharacters);
    cv::NewStrongHandle(scene.generator);
    VexraEngine::Canvas::SendWillRenderCanvases();
    // One frame must type, lay out and draw the caret.
    scene.field->TypeChar(u'a');
    scene.field->RebuildDisplayedText();
    VexraEngine::Canvas::SendWillRenderCanvases();
    const bool typed = scene.field->get_textValue() == "a" && scene.field->caretRenderer != nullptr &&
                       scene.text->get_renderGenerator()->get_characterCount() == 2;
    scene.field->set_textValue(CV_LIT(u""));
    return typed;
}

void BM_InputFieldTyping(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        for (int i = 0; i < kCharacters; ++i)
        {
            scene.field->TypeChar(TypedAt(i));
            scene.field->RebuildDisplayedText();
            VexraEngine::Canvas::SendWillRenderCanvases();
        }
        state.PauseTiming();
        scene.field->set_textValue(CV_LIT(u""));
        scene.field->set_cursorIndex(0);
        VexraEngine::Canvas::SendWillRenderCanvases();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_InputFieldTyping)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_GeneratorAlone(benchmark::State& state)
{
    Scene& scene = GetScene();
    const Rectf rect = scene.text->GetRectTransform()->get_rect();
    const VexraEngine::TextGenerationSettings settings = scene.text->BuildSettings(Vector2f(rect.width, rect.height));
    for (auto _ : state)
    {
        scene.typed.clear();
        for (int i = 0; i < kCharacters; ++i)
        {
            scene.typed.push_back(TypedAt(i));
            scene.generator->Populate(cv::NewString(scene.typed.data(), static_cast<int32_t>(scene.typed.size())),
                                      settings);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_GeneratorAlone)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartUiBenchmark("UiInputFieldBenchmark") || !MakeScene())
        return 1;
    return RunInterleavedComparisons("UiInputFieldBenchmark", argc, argv,
                                     {{"BM_InputFieldTyping", "BM_GeneratorAlone"}});
}
