// The GUI manager's dispatch with scripted behaviours: control ids, keyboard navigation, the
// event type filters, which queued events are removed, and OnGUI calls that raise.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/Tests/GUITestScript.h"
#include "Runtime/Textures/ScreenManager.h"
#include <gtest/gtest.h>

namespace
{
// Records the ids handed out in every OnGUI pass. Layout, input and repaint passes that ask for
// the same controls in the same order must get the same ids, or a control would lose its identity
// between passes.
TEST_F(GUIManagerTest, ControlIDsAreStableAcrossPassesAndFramesAndAnExtraControlGetsAFreshID)
{
    std::vector<std::vector<int32_t>> seen;
    int32_t controls = 3;
    GUITestScript script(1, [&](GUIState& state) {
        std::vector<int32_t> ids;
        // The hints run 100, 101, 100, so the first and third controls share a hint and can be
        // told apart only by their order.
        for (int32_t i = 0; i < controls; ++i)
            ids.push_back(state.GetControlID(100 + i % 2, kGUIFocusKeyboard));
        seen.push_back(ids);
    });
    Manager().AddGUIBehaviour(script);
    InputEvent down = MouseEvent(kEventMouseDown, 5, 5);
    Manager().DoGUIEvent(down, true);     // layout + input
    Manager().Repaint(0);                 // layout + repaint
    ASSERT_EQ(seen.size(), 4u);
    for (const std::vector<int32_t>& ids : seen)
        EXPECT_EQ(ids, seen[0]);
    EXPECT_NE(seen[0][0], seen[0][1]);
    EXPECT_NE(seen[0][0], seen[0][2]);    // same hint, later in the sequence: its own id
    // The fourth control has hint 101, like the second. It must still get an id of its own,
    // without disturbing the three before it.
    controls = 4;
    Manager().Repaint(0);
    ASSERT_EQ(seen.size(), 6u);
    // Entry 5 is the second pass of this repaint; entry 4 is its layout pass.
    EXPECT_EQ(std::vector<int32_t>(seen[5].begin(), seen[5].begin() + 3), seen[0]);
    // Being above all earlier ids shows that the new one was not reused from them.
    EXPECT_GT(seen[5][3], *std::max_element(seen[0].begin(), seen[0].end()));
    Manager().RemoveGUIBehaviour(script);
}

// Two objects of focusable controls (and a passive one that is never focused) with Tab and
// Shift+Tab from a starting keyboard control.
TEST_F(GUIManagerTest, TabAndShiftTabMoveKeyboardControlThroughObjectsAndWrap)
{
    std::vector<int32_t> firstIDs, secondIDs;
    // Builds an OnGUI body that keeps a reference to the given vector, so the vector must outlive
    // the script. Clearing it first leaves just the ids of the latest pass.
    auto issue = [](std::vector<int32_t>& ids) {
        return [&ids](GUIState& state) {
            ids.clear();
            ids.push_back(state.GetControlID(1, kGUIFocusKeyboard));
            ids.push_back(state.GetControlID(2, kGUIFocusPassive));
            ids.push_back(state.GetControlID(3, kGUIFocusKeyboard));
        };
    };
    GUITestScript first(1, issue(firstIDs));
    GUITestScript second(2, issue(secondIDs));
    Manager().AddGUIBehaviour(first);
    Manager().AddGUIBehaviour(second);
    // Ids exist only after OnGUI has run, so one repaint must come before they are read.
    Manager().Repaint(0);
    // Index 1 is skipped: it is the passive control, which must never appear as a target.
    const int32_t a0 = firstIDs[0], a1 = firstIDs[2], b0 = secondIDs[0], b1 = secondIDs[2];

    struct Case
    {
        const char* name;
        int32_t from;
        uint16_t character;
        bool shift;
        int32_t to;
    };
    // The focusable controls form the ring a0, a1, b0, b1. Tab from b1 wraps to a0, and Shift+Tab
    // from a0 wraps to b1. A starting control of 0 means none has the focus, and Tab then picks
    // a0.
    const Case cases[] = {
        {"next in the object", a0, 9, false, a1},
        {"on to the next object", a1, 9, false, b0},
        {"wraps to the first object", b1, 9, false, a0},
        {"none yet: the first control", 0, 9, false, a0},
        {"back in the object", b1, 9, true, b0},
        {"back to the previous object's last", b0, 9, true, a1},
        {"back wraps to the last object", a0, 9, true, b1},
        {"back tab character", b0, 25, true, a1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so no case depends on where the previous one ended.
        SetKeyboardControl(0, c.from);
        InputEvent key = KeyEvent(c.character, c.shift);
        Manager().DoGUIEvent(key, true);
        EXPECT_EQ(KeyboardControl(0), c.to);
    }
    Manager().RemoveGUIBehaviour(first);
    Manager().RemoveGUIBehaviour(second);
}

// The script asks for a control but never uses the event, so the press on display 1 remains
// unused. That clears 43 there, while 42 on display 0 must survive.
TEST_F(GUIManagerTest, AnUnusedMouseDownClearsKeyboardControlOfItsDisplayOnly)
{
    GUITestScript script(1, [](GUIState& state) { state.GetControlID(1, kGUIFocusKeyboard); }, 0x3u);
    Manager().AddGUIBehaviour(script);
    SetKeyboardControl(0, 42);
    SetKeyboardControl(1, 43);
    InputEvent down = MouseEvent(kEventMouseDown, 5, 5, 1);
    Manager().DoGUIEvent(down, true);
    EXPECT_EQ(KeyboardControl(1), 0);
    EXPECT_EQ(KeyboardControl(0), 42);
    Manager().RemoveGUIBehaviour(script);
}

// Calls the filter directly on display 0's state, without a behaviour. Each row sets up the clip,
// enabled flag and hot control, then compares the type that one control gets to see.
TEST(GUIEventType, FiltersByEnabledVisibleRectAndHotControl)
{
    GUIManagerScope scope;
    GUIState& state = *GetGUIStateForDisplay(0);
    struct Case
    {
        const char* name;
        int64_t type;
        bool enabled;
        bool inside;
        int32_t hot;
        int32_t control;
        int64_t expected;
    };
    // The keyboard control is 7 in every row, so a key event outside the clip reaches control 7
    // but not control 6. A drag outside passes when no control is hot or when the asking control
    // is the hot one; with 5 hot, control 6 gets ignore.
    const Case cases[] = {
        {"disabled mouse down", kEventMouseDown, false, true, 0, 5, kEventIgnore},
        {"disabled repaint", kEventRepaint, false, true, 0, 5, kEventRepaint},
        {"disabled layout", kEventLayout, false, true, 0, 5, kEventLayout},
        {"inside", kEventMouseDown, true, true, 0, 5, kEventMouseDown},
        {"press outside", kEventMouseDown, true, false, 0, 5, kEventIgnore},
        {"drag outside, no hot control", kEventMouseDrag, true, false, 0, 5, kEventMouseDrag},
        {"drag outside for the hot control", kEventMouseDrag, true, false, 5, 5, kEventMouseDrag},
        {"drag outside for another control", kEventMouseDrag, true, false, 5, 6, kEventIgnore},
        {"key outside for the keyboard control", kEventKeyDown, true, false, 5, 7, kEventKeyDown},
        {"key outside for another control", kEventKeyDown, true, false, 5, 6, kEventIgnore},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The clip pushed below is 100 wide, so x = 10 is inside and x = 500 outside.
        InputEvent event = MouseEvent(c.type, c.inside ? 10.0f : 500.0f, 10.0f);
        *state.event = event;
        state.clip.BeginOnEvent(*state.event);
        state.clip.Push(*state.event, Rectf(0, 0, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
        state.enabled = c.enabled ? 1 : 0;
        state.keyboardControl = 7;
        state.control->hotControl = c.hot;
        EXPECT_EQ(GetEventTypeForControl(state, c.control), c.expected);
        state.clip.Pop(*state.event);
        state.clip.EndOnEvent(*state.event);
    }
    state.enabled = 1;
    state.keyboardControl = 0;
    state.control->hotControl = 0;
}

// The queue is shared, so it is emptied before and after. The first run has no behaviour to use an
// event and must leave both in place.
TEST_F(GUIManagerTest, OnlyUsedQueuedEventsAreRemovedAndWithoutBehavioursAllPassThrough)
{
    GetGUIEventManager().Clear();
    GetGUIEventManager().QueueEvent(MouseEvent(kEventMouseDown, 5, 5));
    GetGUIEventManager().QueueEvent(MouseEvent(kEventMouseDown, 50, 50));
    Manager().DoGUIEventsFromQueue(1.0f);
    EXPECT_EQ(GetGUIEventManager().GetCount(), 2u);

    // Marks just the press at x = 50 as used. The one at x = 5 fails the test, stays unused and is
    // therefore the one left in the queue.
    GUITestScript script(1, [](GUIState& state) {
        if (state.event->type == kEventMouseDown && state.event->mousePosition.x > 20.0f)
            state.event->type = kEventUsed;
    });
    Manager().AddGUIBehaviour(script);
    Manager().DoGUIEventsFromQueue(2.0f);
    ASSERT_EQ(GetGUIEventManager().GetCount(), 1u);
    EXPECT_EQ(GetGUIEventManager().GetAt(0).mousePosition.x, 5.0f);
    // The last input time is the value passed to the second queue run.
    EXPECT_EQ(Manager().GetLastInputTime(0), 2.0f);
    GetGUIEventManager().Clear();
    Manager().RemoveGUIBehaviour(script);
}

// With the cursor locked (state 1) every event reaches OnGUI with the mouse far outside the screen
// (-10000, -10000), so no control is under it; unlocked or confined, where it was.
TEST_F(GUIManagerTest, ALockedCursorPutsTheMouseOfEveryEventFarOutside)
{
    // A screen whose lock state the test can change between events; its size is fixed at 640 by
    // 480.
    struct LockableScreen final : ScreenManager
    {
        int32_t GetWidth() const override { return 640; }
        int32_t GetHeight() const override { return 480; }
        int32_t GetLockCursorState() const override { return lock; }
        int32_t lock = 0;
    } screen;
    // The screen lives on the stack, so the pointer set here must be cleared again before the test
    // returns.
    SetScreenManager(&screen);
    std::vector<Vector2f> seen;
    GUITestScript script(1, [&](GUIState& state) { seen.push_back(state.event->mousePosition); });
    Manager().AddGUIBehaviour(script);
    struct Case
    {
        int32_t lock;
        Vector2f mouse;
    };
    // States 0 and 2 must deliver the mouse unchanged at (5, 6); only state 1 replaces it.
    for (const Case& c : {Case{0, Vector2f(5, 6)}, Case{1, Vector2f(-10000, -10000)}, Case{2, Vector2f(5, 6)}})
    {
        screen.lock = c.lock;
        seen.clear();
        InputEvent down = MouseEvent(kEventMouseDown, 5, 6);
        Manager().DoGUIEvent(down, true);   // layout and input
        // Guards the loop below, which would pass without checking anything if OnGUI had not run.
        ASSERT_FALSE(seen.empty());
        for (const Vector2f& mouse : seen)
            EXPECT_EQ(mouse, c.mouse) << "lock state " << c.lock;
    }
    Manager().RemoveGUIBehaviour(script);
    SetScreenManager(nullptr);
}

// Between the engine's block and unblock notifications no OnGUI runs, for input and repaint alike;
// after the manager's clean-up the notifications reach nothing.
TEST_F(GUIManagerTest, NoOnGUIRunsBetweenTheBlockAndUnblockNotifications)
{
    int32_t calls = 0;
    GUITestScript script(1, [&](GUIState&) { ++calls; });
    Manager().AddGUIBehaviour(script);
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    // Sent through the global callback array, so this also proves that the GUI manager registered
    // itself there.
    callbacks.guiBlocked.Invoke();
    InputEvent down = MouseEvent(kEventMouseDown, 5, 5);
    Manager().DoGUIEvent(down, true);
    Manager().Repaint(0);
    EXPECT_EQ(calls, 0);
    callbacks.guiUnblocked.Invoke();
    Manager().Repaint(0);
    EXPECT_EQ(calls, 2);   // layout and repaint
    Manager().RemoveGUIBehaviour(script);
    CleanupGUIManager();
    EXPECT_EQ(callbacks.guiBlocked.GetNumRegistered() + callbacks.guiUnblocked.GetNumRegistered(), 0u);
    // The clean-up above removed the manager that the test started with, so one is created again
    // before the test ends.
    InitGUIManager();
}

// The first behaviour raises with a clip still open. Whether or not the script handles the
// exception, the second must run with a clean stack; handling it only decides whether the error is
// logged.
TEST_F(GUIManagerTest, AThrowingOnGUIEndsFromExceptionEmptiesTheClipStackAndTheNextBehaviourRuns)
{
    struct Case
    {
        bool handled;
        bool logged;
    };
    for (const Case c : {Case{false, true}, Case{true, false}})
    {
        SCOPED_TRACE(c.handled ? "handled" : "not handled");
        int32_t secondCalls = 0;
        GUITestScript first(1, [](GUIState& state) {
            // Pushed and never popped, because the throw on the next line leaves the function
            // first.
            state.clip.Push(*state.event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
            throw GUITestScript::Raise{};
        });
        first.handlesException = c.handled;
        GUITestScript second(2, [&](GUIState& state) {
            ++secondCalls;
            EXPECT_EQ(state.clip.GetDepth(), 1u);   // a fresh root, nothing left of the first
        });
        Manager().AddGUIBehaviour(first);
        Manager().AddGUIBehaviour(second);
        LogCapture log;
        Manager().Repaint(0);
        // One repaint makes a layout and a repaint pass, so the second behaviour runs twice and
        // the first ends from an exception twice.
        EXPECT_EQ(secondCalls, 2);
        EXPECT_EQ(first.endFromExceptionCalls, 2);
        EXPECT_EQ(log.Contains("OnGUI raised in 1"), c.logged);
        // The open clip is dropped as part of the exception path, so it must not be reported as a
        // balance error too.
        EXPECT_FALSE(log.Contains("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"));
        Manager().RemoveGUIBehaviour(first);
        Manager().RemoveGUIBehaviour(second);
    }
}
}  // namespace
