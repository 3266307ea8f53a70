// The graphic base: dirty marking and its queueing, enabling and disabling, the per-canvas
// registry, the rebuild that hands geometry to the canvas renderer, and the main-thread assertion
// of the framework's class-wide scratch buffers.
#include <string>
#include <thread>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "UI/Core/Pools.h"
#include "UI/Graphics/Graphic.h"

namespace UIEventTests
{
using namespace VexraEngine::UI;

// A graphic that counts its geometry builds.
class CountingGraphic final : public Graphic
{
public:
    // Goes up by one per geometry build, so the tests can tell a graphic that was rebuilt from one
    // that was only queued.
    int32_t populated = 0;
    // This override hides the base's other overloads of the same name, which the using-declaration
    // below makes visible again.
    void OnPopulateMesh(VertexHelper* builder) override
    {
        ++populated;
        Graphic::OnPopulateMesh(builder);
    }
    using Graphic::OnPopulateMesh;
    CV_CLASS(CountingGraphic, Graphic, CV_NONSERIALIZED(populated));
};

// Outside the unnamed namespace, so another source file can call it to register this file's script
// class.
void RegisterGraphicTestScripts(cv::Image* image)
{
    cv::RegisterClass<CountingGraphic>(image);
}

namespace
{
class GraphicTest : public UIEventTest
{
protected:
    VexraEngine::Canvas* MakeCanvas(const char* name)
    {
        VexraEngine::GameObject* object = Make(name);
        object->AddComponent<VexraEngine::RectTransform>();
        return object->AddComponent<VexraEngine::Canvas>();
    }
    // With active false the object is switched off before its components are added, so the graphic
    // is never enabled and nothing is queued for it. A test can then watch the first enabling on
    // its own.
    CountingGraphic* MakeGraphic(const char* name, VexraEngine::Canvas* canvas, bool active = true)
    {
        VexraEngine::GameObject* object = Make(name, canvas->get_gameObject());
        object->SetActive(active);
        object->AddComponent<VexraEngine::RectTransform>();
        object->AddComponent<VexraEngine::CanvasRenderer>();
        return object->AddComponent<CountingGraphic>();
    }
    // Reads the one shared queue, so the count covers the graphics of every canvas, not just one.
    static int32_t Queued() { return CanvasRebuildQueue::get_Instance()->get_graphicCount(); }
    // Runs the canvases' will-render pass by hand. It rebuilds what is queued and leaves the
    // graphic queue empty.
    static void Pass() { VexraEngine::Canvas::SendWillRenderCanvases(); }
};

TEST_F(GraphicTest, TheSameTintQueuesNothingAndOneChannelChangedRebuildsOnlyThatGraphic)
{
    VexraEngine::Canvas* canvas = MakeCanvas("Canvas");
    CountingGraphic* first = MakeGraphic("First", canvas);
    CountingGraphic* second = MakeGraphic("Second", canvas);
    // Enabling alone queued both graphics. The pass below must run first, or these two entries
    // would hide what the tint setter does.
    EXPECT_EQ(Queued(), 2);
    Pass();
    EXPECT_EQ(first->populated, 1);
    EXPECT_EQ(second->populated, 1);
    // Equal to the tint a new graphic already has, so the setter returns without marking anything.
    first->set_Tint(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Queued(), 0);
    // Only green differs. The tint belongs to the geometry, so the material stays unmarked and one
    // queue entry is enough.
    first->set_Tint(ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(Queued(), 1);
    EXPECT_TRUE(first->m_GeometryDirty);
    EXPECT_FALSE(first->m_MaterialDirty);
    Pass();
    EXPECT_EQ(first->populated, 2);
    EXPECT_EQ(second->populated, 1);
    EXPECT_FALSE(first->m_GeometryDirty);
}

TEST_F(GraphicTest, MarkingAnInactiveGraphicIsIgnoredAndEnablingMarksEveryState)
{
    VexraEngine::Canvas* canvas = MakeCanvas("Canvas");
    CountingGraphic* graphic = MakeGraphic("Hidden", canvas, false);
    int32_t layoutCalls = 0;
    // The listener is a lambda without captures, so it reaches the local counter through a static
    // pointer, set anew on each run.
    static int32_t* s_Calls = nullptr;
    s_Calls = &layoutCalls;
    graphic->AddLayoutDirtyListener(Graphic::DirtyListener::FromLambda([]() { ++*s_Calls; }));
    graphic->MarkAllDirty();
    EXPECT_EQ(Queued(), 0);
    EXPECT_FALSE(graphic->m_GeometryDirty);
    EXPECT_EQ(layoutCalls, 0);
    graphic->get_gameObject()->SetActive(true);
    // Geometry and material are both marked, yet the graphic takes one place in the queue.
    EXPECT_EQ(Queued(), 1);
    EXPECT_TRUE(graphic->m_GeometryDirty);
    EXPECT_TRUE(graphic->m_MaterialDirty);
    EXPECT_EQ(layoutCalls, 1);
    // Disabling takes the graphic out of the queue at once, without waiting for a pass.
    graphic->get_gameObject()->SetActive(false);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(GraphicTest, TheRegistryListsEachGraphicOnceAndDropsACanvasWithItsLastGraphic)
{
    VexraEngine::Canvas* canvas = MakeCanvas("Canvas");
    CountingGraphic* graphic = MakeGraphic("G", canvas);
    ASSERT_EQ(CanvasGraphicRegistry::GraphicsOf(canvas)->get_Count(), 1);
    // Enabling has already registered the graphic, so this is a duplicate and must not add a
    // second entry. The null canvas on the next line is ignored.
    CanvasGraphicRegistry::Register(canvas, graphic);
    CanvasGraphicRegistry::Register(nullptr, graphic);
    EXPECT_EQ(CanvasGraphicRegistry::GraphicsOf(canvas)->get_Count(), 1);
    // Taken as a baseline because the registry is shared; the checks below compare with it instead
    // of a fixed number.
    const int32_t canvases = CanvasGraphicRegistry::get_Instance()->get_canvasCount();
    graphic->set_enabled(false);
    EXPECT_EQ(CanvasGraphicRegistry::GraphicsOf(canvas)->get_Count(), 0);
    EXPECT_EQ(CanvasGraphicRegistry::get_Instance()->get_canvasCount(), canvases - 1);
    // A canvas that was dropped gets the same list object as a null canvas. The count is checked
    // again afterwards because looking a canvas up must not put it back.
    EXPECT_EQ(CanvasGraphicRegistry::GraphicsOf(canvas), CanvasGraphicRegistry::GraphicsOf(nullptr));
    EXPECT_EQ(CanvasGraphicRegistry::get_Instance()->get_canvasCount(), canvases - 1);
}
// The shared builder and the list pools are the framework's class-wide scratch: used from another
// thread they assert (in the builds whose assertions are on), on this one they do not. (The other
// thread only reads slots made here first; it touches no engine object.)
TEST_F(GraphicTest, TheClassWideScratchAssertsItIsUsedOnTheMainThread)
{
    EXPECT_TRUE(VexraEngine::ScriptOnMainThread());
    VertexHelper* builder = Graphic::SharedBuilder();
    auto* pool = ListRecycler<int32_t>::Pool();
    // The hook is a lambda without captures, so it finds the local list through this static
    // pointer.
    static std::vector<std::string>* s_Failures = nullptr;
    std::vector<std::string> failures;
    s_Failures = &failures;
    const AssertionHook saved = GetAssertionHook();
    SetAssertionHook([](const char* text, const char*, int32_t) { s_Failures->push_back(text); });
    // Starts as true, so the later check passes only if the thread really ran and stored false.
    bool onMain = true;
    {
        LogCapture log;
        // Joined at once, because the lambda holds references to locals of this test and the
        // failures are read without a lock.
        std::thread([&] {
            onMain = VexraEngine::ScriptOnMainThread();
            EXPECT_EQ(Graphic::SharedBuilder(), builder);
            EXPECT_EQ(ListRecycler<int32_t>::Pool(), pool);
        }).join();
    }
    // Put back before the checks: a failing ASSERT leaves the function early, and the hook would
    // then write to a list that no longer exists.
    SetAssertionHook(saved);
    EXPECT_FALSE(onMain);
#if VEXRA_ASSERTIONS
    // One failure for each of the two accessors the thread called. Both still returned the same
    // pointers as on the main thread.
    ASSERT_EQ(failures.size(), 2u);
    for (const std::string& failure : failures)
        EXPECT_NE(failure.find("used off the main thread"), std::string::npos) << failure;
#else
    EXPECT_TRUE(failures.empty());
#endif
    // On this thread they assert nothing (the test main's hook would fail the test).
    Graphic::SharedBuilder();
    Graphic::SharedWorkMesh();
    ListRecycler<int32_t>::Pool();
}
}  // namespace
}  // namespace UIEventTests
