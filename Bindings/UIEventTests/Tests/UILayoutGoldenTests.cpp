// The rectangles of a nested layout under a scale-with-screen canvas scaler, after the layout pass,
// at two screen sizes, against their golden text (Tests/Golden/layout-<width>x<height>.txt;
// VEXRA_UPDATE_GOLDENS=1 rewrites them).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Runtime/UI/Canvas.h"
#include "UI/Graphics/Image.h"
#include "UI/Layout/CanvasScaler.h"
#include "UI/Layout/Fitters.h"
#include "UI/Layout/LayoutGroups.h"
#include "Kits/Corvic/Scanned.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
using VexraEngine::RectTransform;

class LayoutGoldenTest : public UIEventTest
{
protected:
    // Rects made here keep their default size and anchors; the layout components or the caller set
    // those afterwards.
    RectTransform* MakeRect(const char* name, RectTransform* parent)
    {
        VexraEngine::GameObject* object = Make(name, parent != nullptr ? parent->get_gameObject() : nullptr);
        return object->AddComponent<RectTransform>();
    }
    LayoutElement* Sized(RectTransform* rect, float preferredWidth, float preferredHeight, float flexibleWidth)
    {
        LayoutElement* element = rect->get_gameObject()->AddComponent<LayoutElement>();
        element->set_widthPreferred(preferredWidth);
        element->set_heightPreferred(preferredHeight);
        element->set_widthFlexible(flexibleWidth);
        return element;
    }
    // A panel over the whole canvas: a column of four rows (an icon image and a stretching label,
    // gap 6) and a grid of five tiles, with a 2:1 banner sized from its width.
    void BuildScene()
    {
        VexraEngine::GameObject* root = Make("Canvas");
        root->AddComponent<RectTransform>();
        m_Canvas = root->AddComponent<VexraEngine::Canvas>();
        // The render mode is written straight to the native canvas behind the managed wrapper.
        static_cast<UI::Canvas*>(Native(m_Canvas))->m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
        m_Scaler = root->AddComponent<CanvasScaler>();
        m_Scaler->set_scalingMode(ScalingMode::ScreenRelative);
        m_Scaler->set_designResolution(Vector2f(400.0f, 300.0f));
        // Half weight takes the geometric mean of the width and height ratios. At 800x600 both are
        // 2, so the scale is 2; at 480x800 they are 1.2 and 2.667, so it is the root of 3.2, about
        // 1.789, and the canvas measures about 268 by 447 units.
        m_Scaler->set_widthHeightWeight(0.5f);
        RectTransform* canvasRect = cv::As<RectTransform>(root->get_transform());
        RectTransform* panel = MakeRect("Panel", canvasRect);
        // Anchors at opposite corners and a zero size delta make the panel take the canvas's size,
        // so it follows the screen with no code of its own.
        panel->set_anchorMin(Vector2f(0.0f, 0.0f));
        panel->set_anchorMax(Vector2f(1.0f, 1.0f));
        panel->set_sizeDelta(Vector2f(0.0f, 0.0f));
        VerticalLayoutGroup* column = panel->get_gameObject()->AddComponent<VerticalLayoutGroup>();
        column->set_edgePadding(VexraEngine::RectOffset::Create(8, 8, 6, 6));
        column->set_itemGap(4.0f);
        column->set_forceGrowHeight(false);
        for (int32_t i = 0; i < 4; ++i)
        {
            RectTransform* row = MakeRect(("Row" + std::to_string(i)).c_str(), panel);
            HorizontalLayoutGroup* line = row->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
            line->set_itemGap(6.0f);
            line->set_forceGrowWidth(false);
            line->set_forceGrowHeight(false);
            // Anchor 3 is the left column and the middle row, so an 18 high label in a 24 high row
            // sits 3 units below the row's top.
            line->set_childAnchor(3);
            RectTransform* icon = MakeRect(("Icon" + std::to_string(i)).c_str(), row);
            icon->get_gameObject()->AddComponent<VexraEngine::CanvasRenderer>();
            icon->get_gameObject()->AddComponent<Image>();
            Sized(icon, 24.0f, 24.0f, -1.0f);
            RectTransform* label = MakeRect(("Label" + std::to_string(i)).c_str(), row);
            // The label is the one flexible child, so it takes what the icon and the gap leave. At
            // 800x600 a row is 400 - 16 = 384 wide and the label 384 - 24 - 6 = 354, whatever its
            // preferred width.
            Sized(label, 60.0f + 10.0f * static_cast<float>(i), 18.0f, 1.0f);
        }
        RectTransform* tiles = MakeRect("Tiles", panel);
        GridLayoutGroup* grid = tiles->get_gameObject()->AddComponent<GridLayoutGroup>();
        grid->set_cellExtent(Vector2f(48.0f, 32.0f));
        grid->set_cellGap(Vector2f(4.0f, 4.0f));
        grid->set_childAnchor(1);
        // 68 is the height of two rows of tiles, 32 + 4 + 32. A width of 384 holds seven tiles, so
        // the five fit in one row, while about 252 at the tall screen holds four and wraps the
        // fifth.
        Sized(tiles, -1.0f, 68.0f, -1.0f);
        for (int32_t i = 0; i < 5; ++i)
            MakeRect(("Tile" + std::to_string(i)).c_str(), tiles);
        RectTransform* banner = MakeRect("Banner", canvasRect);
        // The height of 10 is a placeholder the fitter replaces with 120 / 2 = 60. The banner
        // hangs from the canvas and not from the panel, so the column does not arrange it.
        banner->set_sizeDelta(Vector2f(120.0f, 10.0f));
        AspectRatioFitter* fitter = banner->get_gameObject()->AddComponent<AspectRatioFitter>();
        fitter->set_ratio(2.0f);
        fitter->set_fitMode(AspectFitMode::HeightFromWidth);
        // The order here is the order of the lines in the golden text, so moving or adding a name
        // changes both goldens. Each name must be one made above, because Find returns null for
        // any other and FrameAt uses the pointers unchecked.
        m_Rects = {canvasRect, panel};
        for (const char* name : {"Row0", "Icon0", "Label0", "Row1", "Label1", "Row2", "Label2", "Row3", "Icon3",
                                 "Label3", "Tiles", "Tile0", "Tile1", "Tile2", "Tile3", "Tile4", "Banner"})
            m_Rects.push_back(Find(name));
    }
    RectTransform* Find(const char* name)
    {
        for (VexraEngine::GameObject* object : m_Objects)
            if (Utf8Of(object->get_name()) == name)
                return cv::As<RectTransform>(object->get_transform());
        return nullptr;
    }
    // One frame at the screen size: the scaler's update, then the canvases' pass.
    std::string FrameAt(int32_t width, int32_t height)
    {
        // The order matters: the canvas takes its rectangle from the new screen size, the scaler
        // sets the scale from it, and the layout pass then works with both. Running the pass
        // earlier would print the previous size's layout.
        GetFixedSizeScreenManager().SetSize(width, height);
        static_cast<UI::Canvas*>(Native(m_Canvas))->UpdateCanvasRectTransform(false);
        m_Scaler->Update();
        VexraEngine::Canvas::SendWillRenderCanvases();
        char line[160];
        std::snprintf(line, sizeof(line), "screen %dx%d scale %.4f\n", width, height, m_Canvas->get_scaleFactor());
        std::string text = line;
        for (RectTransform* rect : m_Rects)
        {
            // Sizes and positions are in canvas units, not pixels. Two decimals keep small
            // rounding differences out of the comparison.
            const Rectf r = rect->get_rect();
            const Vector2f at = rect->get_anchoredPosition();
            std::snprintf(line, sizeof(line), "%s size %.2f %.2f at %.2f %.2f\n", Utf8Of(rect->get_name()).c_str(),
                          r.width, r.height, at.x, at.y);
            text += line;
        }
        return text;
    }
    static void ExpectGolden(const std::string& name, const std::string& text)
    {
        const std::string path = std::string(VEXRA_SOURCE_DIR) + "/Bindings/UIEventTests/Tests/Golden/" + name + ".txt";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is read below. A run that rewrites the goldens therefore compares the text
        // with itself; a plain run does the real check. A file that cannot be opened reads as
        // empty and fails the comparison.
        if (std::getenv("VEXRA_UPDATE_GOLDENS") != nullptr)
            std::ofstream(path) << text;
        std::ifstream in(path);
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(text, golden.str()) << name;
    }
    VexraEngine::Canvas* m_Canvas = nullptr;
    CanvasScaler* m_Scaler = nullptr;
    cv::ScannedVector<RectTransform*> m_Rects;
};

TEST_F(LayoutGoldenTest, EveryRectangleAfterTheLayoutPassMatchesItsGoldenAtTwoScreenSizes)
{
    BuildScene();
    ExpectGolden("layout-800x600", FrameAt(800, 600));
    ExpectGolden("layout-480x800", FrameAt(480, 800));
    // Back at the first size the layout is the first one again.
    ExpectGolden("layout-800x600", FrameAt(800, 600));
}
}  // namespace
}  // namespace UIEventTests
