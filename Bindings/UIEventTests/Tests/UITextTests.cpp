// The font settings' load clamps, the font rebuild tracker and the text widget.
#include "Bindings/Tests/TestFont.h"
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Runtime/UI/Canvas.h"
#include "UI/Graphics/Text.h"
#include "UI/Graphics/VertexHelper.h"
#include "UI/Layout/LayoutRebuildTask.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;

// Creates text widgets with test fonts and checks what each change to them asks of the shared
// canvas rebuild queue, the font tracker and the generated geometry. Creating or changing a text
// queues it, and a pass over the canvases empties the queue. The tests therefore run a pass first
// and then count what one change adds. The queue and the tracker are single instances shared by
// all texts, so the counts hold only while no other text is alive and enabled.
class TextTest : public UIEventTest
{
protected:
    // The bindings' dynamic test font (size 16), or a bitmap font of the size.
    VexraEngine::Font* MakeFont(int32_t bitmapSize = 0)
    {
        TextRendering::Font* native = testfont::MakeFont(m_Made);
        // Zero or less leaves the dynamic font as it was made. A positive size turns the same font
        // into a bitmap one by changing its native fields.
        if (bitmapSize > 0)
        {
            native->GetImpl().m_ConvertCase = 0;
            native->m_FontSize = bitmapSize;
        }
        return static_cast<VexraEngine::Font*>(Wrap(native));
    }
    VexraEngine::Canvas* MakeCanvas()
    {
        VexraEngine::GameObject* object = Make("Canvas");
        object->AddComponent<VexraEngine::RectTransform>();
        VexraEngine::Canvas* canvas = object->AddComponent<VexraEngine::Canvas>();
        // The mode is written straight into the native canvas, without going through the binding.
        static_cast<UI::Canvas*>(Native(canvas))->m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
        return canvas;
    }
    // Without a canvas the text is created outside any canvas. The font is assigned after the text
    // exists, so the tracker learns of it through the setter.
    Text* MakeText(const char* name, VexraEngine::Font* font, VexraEngine::Canvas* canvas = nullptr)
    {
        Text* text = MakeGraphicObject<Text>(name, Vector2f(200.0f, 40.0f),
                                             canvas != nullptr ? canvas->get_gameObject() : nullptr);
        text->set_fontAsset(font);
        return text;
    }
    static int32_t QueuedGraphics() { return CanvasRebuildQueue::get_Instance()->get_graphicCount(); }
    // Sending the event by hand makes the queue do its work without a rendered frame.
    static void Pass() { VexraEngine::Canvas::SendWillRenderCanvases(); }
};

TEST_F(TextTest, LoadedSettingsClampTheSizeAndTheAutoFitRange)
{
    struct Case
    {
        int32_t size, min, max;
        int32_t loadedSize, loadedMin, loadedMax;
    };
    // The size and the minimum are held to 0..300, and the maximum to the range from the loaded
    // minimum to 300. In the first case 600 becomes 300, which then lifts the maximum from 0 to
    // 300.
    for (const Case& c : {Case{500, 600, 0, 300, 300, 300}, Case{-4, 5, 500, 0, 0, 300}, Case{-4, -1, -9, 0, 0, 0},
                          Case{14, 10, 40, 14, 10, 40}})
    {
        FontSettings* settings = cv::New<FontSettings>();
        settings->m_PointSize = c.size;
        settings->m_AutoFitMin = c.min;
        settings->m_AutoFitMax = c.max;
        settings->OnAfterDeserialize();
        EXPECT_EQ(settings->m_PointSize, c.loadedSize);
        EXPECT_EQ(settings->m_AutoFitMin, c.loadedMin);
        EXPECT_EQ(settings->m_AutoFitMax, c.loadedMax);
    }
    FontSettings* defaults = FontSettings::Defaults();
    // Each call gives a new record, so changing one text's settings cannot alter another's
    // defaults.
    EXPECT_NE(defaults, FontSettings::Defaults());
    EXPECT_EQ(defaults->m_PointSize, 14);
    EXPECT_TRUE(defaults->m_Markup);
    EXPECT_EQ(defaults->m_LineGap, 1.0f);
}

TEST_F(TextTest, TheTrackerListsEnabledTextsPerFontAndListensWhileAnyIsTracked)
{
    VexraEngine::Font* font = MakeFont();
    // A text still tracked from elsewhere would make the later subscription checks meaningless.
    ASSERT_FALSE(FontRebuildTracker::get_Instance()->get_subscribed());
    Text* first = MakeText("First", font);
    Text* second = MakeText("Second", font);
    EXPECT_EQ(FontRebuildTracker::CountFor(font), 2);
    EXPECT_TRUE(FontRebuildTracker::get_Instance()->get_subscribed());
    // Tracking a text a second time does not list it twice, so a single untrack is enough to
    // remove it.
    FontRebuildTracker::Track(first);
    EXPECT_EQ(FontRebuildTracker::CountFor(font), 2);
    Text* fontless = MakeText("Fontless", nullptr);
    // Untracking a text that has no font is harmless and leaves the other entries alone.
    FontRebuildTracker::Untrack(fontless);
    first->set_enabled(false);
    second->set_enabled(false);
    EXPECT_EQ(FontRebuildTracker::CountFor(font), 0);
    EXPECT_FALSE(FontRebuildTracker::get_Instance()->get_subscribed());
    second->set_enabled(true);
    // The text stays enabled here. Losing its font is enough to drop it from the tracker, and as
    // it was the last one the tracker stops listening.
    second->set_fontAsset(nullptr);
    EXPECT_FALSE(FontRebuildTracker::get_Instance()->get_subscribed());
}

TEST_F(TextTest, AFontTextureRebuildRebuildsOnlyTheTextsOfThatFont)
{
    VexraEngine::Canvas* canvas = MakeCanvas();
    VexraEngine::Font* font = MakeFont();
    VexraEngine::Font* other = MakeFont();
    Text* mine = MakeText("Mine", font, canvas);
    Text* theirs = MakeText("Theirs", other, canvas);
    mine->set_content(CV_LIT(u"Hi"));
    theirs->set_content(CV_LIT(u"Yo"));
    // Creating the texts and setting their content has queued both, so the queue is emptied before
    // the event is sent.
    Pass();
    ASSERT_EQ(QueuedGraphics(), 0);
    VexraEngine::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(QueuedGraphics(), 1);
    EXPECT_TRUE(mine->m_GeometryDirty);
    EXPECT_FALSE(theirs->m_GeometryDirty);
    Pass();
    // A disabled text has left the tracker, so a rebuild of its font finds nobody to queue.
    theirs->set_enabled(false);
    VexraEngine::Font::InvokeTextureRebuilt_Internal(other);
    EXPECT_EQ(QueuedGraphics(), 0);
}

TEST_F(TextTest, NullContentClearsOnlyANonEmptyTextAndMarksOnlyItsGeometry)
{
    VexraEngine::Canvas* canvas = MakeCanvas();
    Text* text = MakeText("Label", MakeFont(), canvas);
    // Static because the listener lambda captures nothing, and set to zero on its own line because
    // a static keeps its value if the test runs again in the same process.
    static int32_t layoutMarks = 0;
    layoutMarks = 0;
    text->AddLayoutDirtyListener(Graphic::DirtyListener::FromLambda([]() { ++layoutMarks; }));
    Pass();
    text->set_content(cv::Str());
    EXPECT_EQ(QueuedGraphics(), 0);
    EXPECT_EQ(layoutMarks, 0);

    text->set_content(CV_LIT(u"Score"));
    EXPECT_EQ(layoutMarks, 1);
    Pass();
    text->set_content(CV_LIT(u"Score"));
    EXPECT_EQ(QueuedGraphics(), 0);
    // Null is stored as an empty string that is not null. The geometry is queued, but the layout
    // count stays at 1 from setting the content before.
    text->set_content(cv::Str());
    EXPECT_EQ(Utf8Of(text->get_content()), "");
    EXPECT_NE(text->get_content().Get(), nullptr);
    EXPECT_EQ(QueuedGraphics(), 1);
    EXPECT_EQ(layoutMarks, 1);
    Pass();
}

TEST_F(TextTest, ABitmapFontAtHalfItsSizeDrawsAtTwoPixelsPerUnit)
{
    VexraEngine::Canvas* canvas = MakeCanvas();
    Text* text = MakeText("Bitmap", MakeFont(32), canvas);
    text->set_pointSize(16);
    // A bitmap font cannot be rendered at another size, so the ratio is font size over point size:
    // 32 / 16 = 2. A point size of 0 gives 1 instead of a division by zero.
    EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f);
    text->set_pointSize(0);
    EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f);
    Text* dynamic = MakeText("Dynamic", MakeFont(), canvas);
    EXPECT_EQ(dynamic->get_pixelsPerUnit(), canvas->get_scaleFactor());
    Text* loose = MakeText("Loose", MakeFont(32));
    // Without a canvas the answer is 1, whatever the font's size.
    EXPECT_EQ(loose->get_pixelsPerUnit(), 1.0f);

    // The pivot runs from 0 at the left to 1 at the right and from 0 at the bottom to 1 at the
    // top. The value cast in below matches no named anchor and gets (0, 0).
    EXPECT_EQ(Text::AnchorPivot(TextAnchor::MiddleRight), Vector2f(1.0f, 0.5f));
    EXPECT_EQ(Text::AnchorPivot(TextAnchor::UpperLeft), Vector2f(0.0f, 1.0f));
    EXPECT_EQ(Text::AnchorPivot(static_cast<TextAnchor>(9)), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(dynamic->GetWidthFlexible(), -1.0f);
    EXPECT_EQ(dynamic->GetPriority(), 0);
}

TEST_F(TextTest, GlyphQuadsBecomeGeometryWithoutTheGeneratorsLastFour)
{
    VexraEngine::Canvas* canvas = MakeCanvas();
    Text* text = MakeText("Glyphs", MakeFont(), canvas);
    text->set_content(CV_LIT(u"AB"));
    VertexHelper* builder = BuildGeometry(text);
    // Read after the geometry is built, because building it is what fills the generator.
    const int32_t generated = text->get_renderGenerator()->get_verts()->get_Count();
    ASSERT_GE(generated, 12);
    EXPECT_EQ(builder->get_vertexCount(), generated - 4);
    // Each quad has four vertices and two triangles, so six indices. With 12 generated vertices, 8
    // are kept and they make 12 indices.
    EXPECT_EQ(builder->get_indexCount(), (generated - 4) / 4 * 6);
    EXPECT_GT(text->GetWidthPreferred(), 0.0f);
    EXPECT_GT(text->GetHeightPreferred(), 0.0f);

    // No font: the builder is left as it was.
    text->set_fontAsset(nullptr);
    text->OnPopulateMesh(builder);
    EXPECT_EQ(builder->get_vertexCount(), generated - 4);
}
}  // namespace
}  // namespace UIEventTests
