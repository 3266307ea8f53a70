// The clip stack's coordinate conversions and its reports, and the windows' declarations.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/Tests/GUITestScript.h"

namespace
{
// One clip group to open: its rectangle in the parent's local coordinates, and the scroll offset
// added to its content.
struct Push
{
    Rectf rect;
    Vector2f scroll;
};

// Each case opens its groups around one mouse event, compares the converted position and the two
// rectangles with the expected ones, then closes everything and expects the original position
// back.
TEST(GUIClip, NestedPushesConvertCoordinatesClampAndReportVisibility)
{
    struct Case
    {
        const char* name;
        std::vector<Push> pushes;
        // The mouse and the physical rectangle are absolute, while local and visible are in the
        // coordinates of the innermost group.
        Vector2f mouse;
        Vector2f local;
        Rectf physical;
        Rectf visible;
        bool inside;
    };
    // In the scrolled case the inner group's corner is at (10, 10) and its offset is (-30, -20),
    // so the mouse at (15, 15) is locally 15 - 10 + 30 = 35 and 15 - 10 + 20 = 25. The visible
    // rectangle starts at (30, 20) for the same reason. In the wholly outside case the corner
    // stays at x = 210, giving 12 - 210 = -198, but the clamped width is 0 and so nothing can be
    // inside.
    const Case cases[] = {
        {"root only: local is absolute", {}, {37, 41}, {37, 41}, {-10000, -10000, 40000, 40000},
         {-10000, -10000, 40000, 40000}, true},
        {"one group", {{{10, 20, 100, 50}, {0, 0}}}, {15, 30}, {5, 10}, {10, 20, 100, 50}, {0, 0, 100, 50}, true},
        {"nested groups add up", {{{10, 20, 100, 50}, {0, 0}}, {{5, 5, 20, 20}, {0, 0}}}, {16, 26}, {1, 1},
         {15, 25, 20, 20}, {0, 0, 20, 20}, true},
        {"scrolled group", {{{10, 10, 100, 100}, {0, 0}}, {{0, 0, 50, 50}, {-30, -20}}}, {15, 15}, {35, 25},
         {10, 10, 50, 50}, {30, 20, 50, 50}, true},
        // Starts left of the parent: clamped, the scroll offset moves by the clamped amount, so
        // local coordinates stay where they were.
        {"clamped to the parent", {{{10, 10, 100, 100}, {0, 0}}, {{-5, 0, 20, 20}, {0, 0}}}, {12, 12}, {7, 2},
         {10, 10, 15, 20}, {5, 0, 15, 20}, true},
        {"wholly outside the parent", {{{10, 10, 100, 100}, {0, 0}}, {{200, 0, 20, 20}, {0, 0}}}, {12, 12},
         {-198, 2}, {210, 10, 0, 20}, {0, 0, 0, 20}, false},
        {"mouse outside the group", {{{10, 20, 100, 50}, {0, 0}}}, {5, 30}, {-5, 10}, {10, 20, 100, 50},
         {0, 0, 100, 50}, false},
        {"right edge is outside", {{{10, 20, 100, 50}, {0, 0}}}, {110, 30}, {100, 10}, {10, 20, 100, 50},
         {0, 0, 100, 50}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIClipState clip;
        InputEvent event;
        event.type = kEventMouseDown;
        event.mousePosition = c.mouse;
        clip.BeginOnEvent(event);
        for (const Push& push : c.pushes)
            clip.Push(event, push.rect, push.scroll, Vector2f(0, 0), false);
        // Push rewrites the event's own mouse position, whereas ToLocal converts an absolute point
        // on request; both must agree.
        EXPECT_EQ(event.mousePosition, c.local);
        EXPECT_EQ(clip.ToLocal(c.mouse), c.local);
        EXPECT_EQ(clip.GetTop()->physicalRect, c.physical);
        EXPECT_EQ(clip.GetVisibleRect(), c.visible);
        EXPECT_EQ(clip.IsMouseInside(), c.inside);
        // Only the pushed groups are popped here. The root that BeginOnEvent opened is left for
        // EndOnEvent, which also has to return the event to absolute coordinates.
        for (size_t i = 0; i < c.pushes.size(); ++i)
            clip.Pop(event);
        clip.EndOnEvent(event);
        EXPECT_EQ(event.mousePosition, c.mouse);
    }
}

// The mouse is taken through the inverse of the GUI matrix: under a scale of 2, (40, 60) becomes
// (20, 30). A matrix without an inverse cannot do this and is refused.
TEST(GUIClip, AScaledGUIMatrixMapsTheMouseAndASingularOneIsIgnored)
{
    GUIClipState clip;
    InputEvent event;
    event.type = kEventMouseDown;
    event.mousePosition = Vector2f(40, 60);
    clip.BeginOnEvent(event);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(event, scale);
    EXPECT_EQ(event.mousePosition, Vector2f(20, 30));
    LogCapture log;
    Matrix4x4f flat;
    // A zero scale on z alone makes the matrix singular, even though x and y would still be
    // convertible.
    flat.SetScale(Vector3f(1, 1, 0));
    clip.SetMatrix(event, flat);
    EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                             "Did you scale by 0 on Z-axis?"));
    // The refused matrix must leave no trace: the scale of 2 and the mouse position derived from
    // it both remain.
    EXPECT_EQ(clip.GetMatrix()[0], 2.0f);
    EXPECT_EQ(event.mousePosition, Vector2f(20, 30));
}

// Every block has its own clip state and log capture, so a message can only come from the misuse
// in that block.
TEST(GUIClip, UnbalancedUseIsReportedAndTheStackStaysUsable)
{
    const std::string pushingMore =
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    const std::string poppingMore =
        "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    {
        SCOPED_TRACE("push twice, pop once");
        LogCapture log;
        GUIClipState clip;
        InputEvent event;
        event.type = kEventRepaint;
        event.mousePosition = Vector2f(30, 30);
        clip.BeginOnEvent(event);
        clip.Push(event, Rectf(10, 10, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
        clip.Push(event, Rectf(5, 5, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        // One of the two groups stays open above the root when the event ends. EndOnEvent must
        // report it and still restore the absolute mouse position.
        clip.Pop(event);
        clip.EndOnEvent(event);
        EXPECT_TRUE(log.Contains(pushingMore));
        EXPECT_EQ(event.mousePosition, Vector2f(30, 30));
    }
    {
        SCOPED_TRACE("popping the root, pushing on an empty stack, ending an empty stack");
        LogCapture log;
        GUIClipState clip;
        InputEvent event;
        event.type = kEventMouseDown;
        clip.BeginOnEvent(event);
        // Only the root is on the stack here. Popping it is reported and refused, which is why the
        // depth is still 1.
        clip.Pop(event);
        EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
        EXPECT_EQ(clip.GetDepth(), 1u);
        // Clear takes the root away as well, so the next Push has no parent to clip against and is
        // refused with a report. The stack is then still empty when EndOnEvent runs, which counts
        // as popping too much.
        clip.Clear();
        clip.Push(event, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed."));
        clip.EndOnEvent(event);
        EXPECT_TRUE(log.Contains(poppingMore));
    }
    {
        SCOPED_TRACE("used events are not checked");
        LogCapture log;
        GUIClipState clip;
        InputEvent event;
        event.type = kEventMouseDown;
        clip.BeginOnEvent(event);
        clip.Push(event, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
        // The group is deliberately left open. Changing the type to used before EndOnEvent is what
        // suppresses the balance report, so the log must stay empty.
        event.type = kEventUsed;
        clip.EndOnEvent(event);
        EXPECT_EQ(log.Count(), 0u);
    }
}

// The rectangle's corners land at 1/16 and 15/16 of the texture instead of 0 and 1, which leaves a
// border around the interior. For the width of 100 the x scale is therefore 0.875 / 100 = 0.00875.
TEST(GUIClip, ClipTextureMatrixMapsTheRectOntoTheTextureInterior)
{
    const Matrix4x4f m = CalculateGUIClipTextureMatrix(Rectf(10, 20, 100, 50), Matrix4x4f::identity);
    const Vector3f lowCorner = m.MultiplyPoint3(Vector3f(10, 20, 0));
    const Vector3f highCorner = m.MultiplyPoint3(Vector3f(110, 70, 0));
    EXPECT_FLOAT_EQ(lowCorner.x, 0.0625f);
    EXPECT_FLOAT_EQ(lowCorner.y, 0.0625f);
    EXPECT_FLOAT_EQ(highCorner.x, 0.9375f);
    EXPECT_FLOAT_EQ(highCorner.y, 0.9375f);
    // A width of 0 leaves no finite scale to map with, so the first matrix element must not be
    // finite.
    const Matrix4x4f empty = CalculateGUIClipTextureMatrix(Rectf(10, 20, 0, 50), Matrix4x4f::identity);
    EXPECT_FALSE(std::isfinite(empty[0]));   // nothing maps inside: all is clipped away
}

// A window whose function is a C++ function of the GUI state.
class TestWindowFunction : public GUIWindowFunction
{
public:
    explicit TestWindowFunction(std::function<void(GUIState&, GUIWindow&)> body) : m_Body(std::move(body)) {}
    // The GUI state is fetched at the time of the call, so the body sees the event then being
    // handled and not the one current when the window was declared.
    void Call(GUIWindow& window) override { m_Body(GetGUIState(), window); }

private:
    std::function<void(GUIState&, GUIWindow&)> m_Body;
};

// Follows two windows through a press, a drag and repaints, then declares two modal windows in one
// pass. The steps build on each other: the window moved by the drag is the one whose rectangle the
// later repaint returns.
TEST_F(GUIManagerTest, WindowsAreDeclaredFocusedMovedAndRemovedAndModalMisuseIsReported)
{
    bool declareSecond = true;
    std::vector<std::string> calls;
    // As scripts do, the window's rectangle is what the declaration returned.
    Rectf windowRect(10, 10, 100, 100);
    GUITestScript script(1, [&](GUIState& state) {
        windowRect = GUIWindows::DoWindow(state, 1, 1, windowRect,
                             new TestWindowFunction([&](GUIState& inner, GUIWindow& window) {
                                 // The event type is logged as its number, so a mouse down gives
                                 // "w1:0" and a drag gives "w1:3".
                                 calls.push_back("w1:" + std::to_string(inner.event->type));
                                 // A window declared inside another's function is refused.
                                 EXPECT_EQ(GUIWindows::DoWindow(inner, 9, 1, Rectf(0, 0, 5, 5), nullptr, {}, 0),
                                           Rectf(0, 0, 0, 0));
                                 // Moving only on a drag keeps the window in place during the
                                 // other passes, so the new rectangle can only come from this
                                 // call.
                                 if (inner.event->type == kEventMouseDrag)
                                     GUIWindows::MoveWindow(inner, window.id, Rectf(30, 40, 100, 100));
                             }),
                             GUIContent{}, 1);
        if (declareSecond)
            GUIWindows::DoWindow(state, 2, 1, Rectf(50, 50, 100, 100),
                                 new TestWindowFunction([&](GUIState&, GUIWindow&) { calls.push_back("w2"); }),
                                 GUIContent{}, 1);
    });
    Manager().AddGUIBehaviour(script);
    LogCapture log;
    // The point (20, 20) lies in window 1, which spans 10 to 110, and outside window 2, which
    // starts at 50. Only window 1 is under the mouse.
    InputEvent down = MouseEvent(kEventMouseDown, 20, 20);
    Manager().DoGUIEvent(down, true);
    EXPECT_TRUE(log.Contains("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it "
                             "in a OnGUI code path."));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "w1:0"), calls.end());   // the window under the mouse
    calls.clear();
    // Still inside window 1, so the drag reaches the function that moves it.
    InputEvent drag = MouseEvent(kEventMouseDrag, 25, 25);
    Manager().DoGUIEvent(drag, true);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "w1:3"), calls.end()) << ::testing::PrintToString(calls);
    // OnGUI runs again here and stores what DoWindow returns, which brings the moved rectangle
    // back into windowRect.
    Manager().Repaint(0);
    EXPECT_EQ(windowRect, Rectf(30, 40, 100, 100));   // the moved rect survives the next declaration

    declareSecond = false;
    // Emptied so that the count below covers only the repaint in which window 2 is no longer
    // declared.
    calls.clear();
    Manager().Repaint(0);   // the second window is not declared in this layout pass: removed
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "w2"), 0);
    Manager().RemoveGUIBehaviour(script);

    // Both windows are declared from the same OnGUI call, so the second meets the first one still
    // showing. The log capture from above is still active and receives the report.
    GUITestScript modal(2, [&](GUIState& state) {
        GUIWindows::DoWindow(state, 5, 2, Rectf(0, 0, 10, 10), nullptr, GUIContent{}, 257);
        GUIWindows::DoWindow(state, 6, 2, Rectf(0, 0, 10, 10), nullptr, GUIContent{}, 257);
    });
    Manager().AddGUIBehaviour(modal);
    Manager().Repaint(0);
    EXPECT_TRUE(log.Contains("You cannot show two modal windows at once"));
    Manager().RemoveGUIBehaviour(modal);
}
}  // namespace

namespace
{
// A repaint programs the device so that a clip's local (0, 0) lands on its absolute corner.
TEST(GUIClip, ARepaintProjectsLocalCoordinatesOntoTheScreen)
{
    SpyGfxDevice device;
    SetGfxDevice(&device);
    // The expected values below divide by this size: 200 for x and 100 for y.
    GetFixedSizeScreenManager().SetSize(200, 100);
    GUIClipState clip;
    InputEvent event;
    event.type = kEventRepaint;
    clip.BeginOnEvent(event);
    clip.Push(event, Rectf(10, 20, 50, 30), Vector2f(0, 0), Vector2f(0, 0), false);
    struct Case
    {
        Vector2f local;
        Vector2f absolute;
    };
    // The group's corner (10, 20) is added to each local point. Local (0, 0) is absolute (10, 20),
    // which gives x = 2 * 10 / 200 - 1 = -0.9 and y = 1 - 2 * 20 / 100 = 0.6. The y term is
    // subtracted because GUI points count downwards while the projected y grows upwards.
    for (const Case c : {Case{{0, 0}, {10, 20}}, Case{{50, 30}, {60, 50}}, Case{{25, 10}, {35, 30}}})
    {
        const Vector4f ndc = device.GetProjectionMatrix().MultiplyVector4(Vector4f(c.local.x, c.local.y, 0, 1));
        EXPECT_NEAR(ndc.x / ndc.w, 2 * c.absolute.x / 200 - 1, 1e-5f);
        EXPECT_NEAR(ndc.y / ndc.w, 1 - 2 * c.absolute.y / 100, 1e-5f);
    }
    clip.Pop(event);
    clip.EndOnEvent(event);
    // The spy is a local object, so the global device pointer must be reset before it goes out of
    // scope.
    SetGfxDevice(nullptr);
}
}  // namespace
