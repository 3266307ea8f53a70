/*
 * Lets a test run a C++ function as a script's OnGUI, and gives it the events and the manager to
 * do so. A test adds a script to the manager, sends events through DoGUIEvent and removes the
 * script before it goes out of scope. DoGUI passes the script itself to CallOnGUI as the set of
 * script calls, and OnGUI then runs the body with the state of the display noted by DoGUI.
 */
#pragma once
// A behaviour for the GUI tests whose OnGUI is a C++ function of the display's GUI state, with a
// fixture that makes and frees the GUI manager around each test.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <utility>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/IMGUI/GUIManager.h"

class GUITestScript : public GUIBehaviour, private GUIScriptCall
{
public:
    // Thrown by a body to act as a script exception. OnGUI turns it into a false result; other
    // exception types pass through.
    struct Raise
    {
    };
    using Body = std::function<void(GUIState&)>;
    // Bit n of the mask stands for display n, so the default covers display 0 only.
    GUITestScript(int32_t instanceID, Body body, uint32_t displayMask = 1u)
        : m_InstanceID(instanceID), m_Body(std::move(body)), m_Mask(displayMask)
    {
    }
    int32_t GetInstanceID() const override { return m_InstanceID; }
    uint32_t GetDisplayMask() const override { return m_Mask; }
    bool GetUseGUILayout() const override { return useLayout; }
    ObjectGUIState& GetObjectGUIState() override { return m_Object; }
    bool DoGUI(bool layout, int32_t skinMode, int32_t display) override
    {
        // OnGUI takes no arguments, so the display has to be stored before CallOnGUI runs.
        m_Display = display;
        return CallOnGUI(display, m_Object, layout, skinMode, *this, m_InstanceID);
    }

    bool useLayout = true;
    bool handlesException = false;
    int32_t endFromExceptionCalls = 0;

private:
    void BeginGUI(int32_t, int32_t, bool) override {}
    bool OnGUI() override
    {
        try
        {
            m_Body(*GetGUIStateForDisplay(m_Display));
            return true;
        }
        catch (const Raise&)
        {
            return false;
        }
    }
    void EndGUI(bool) override {}
    bool EndGUIFromException() override
    {
        ++endFromExceptionCalls;
        return handlesException;
    }
    void LogException(int32_t instanceID) override
    {
        ErrorString(("OnGUI raised in " + std::to_string(instanceID)).c_str());
    }

    int32_t m_InstanceID;
    Body m_Body;
    uint32_t m_Mask;
    int32_t m_Display = 0;
    ObjectGUIState m_Object;
};

// For tests whose fixture derives from something other than GUIManagerTest but still need a
// manager.
struct GUIManagerScope
{
    GUIManagerScope() { InitGUIManager(); }
    ~GUIManagerScope() { CleanupGUIManager(); }
};

inline InputEvent MouseEvent(int64_t type, float x, float y, int32_t display = 0)
{
    InputEvent event(display);
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.pressure = 1.0f;
    return event;
}

inline InputEvent KeyEvent(uint16_t character, bool shift, int32_t display = 0)
{
    InputEvent event(display);
    event.type = kEventKeyDown;
    event.character = character;
    event.modifiers = shift ? 1 : 0;
    return event;
}

class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { InitGUIManager(); }
    void TearDown() override { CleanupGUIManager(); }
    // Valid only between SetUp and TearDown, as the pointer is not checked.
    static GUIManager& Manager() { return *GetGUIManagerIfExists(); }
    // The keyboard control a display keeps between events.
    static int32_t KeyboardControl(int32_t display)
    {
        InputEvent probe(display);
        probe.type = kEventIgnore;
        int32_t result = 0;
        // The mask limits the reader to the asked display; if the body does not run, the result
        // stays 0.
        GUITestScript reader(999, [&](GUIState& state) { result = state.keyboardControl; }, 1u << display);
        reader.useLayout = false;
        Manager().AddGUIBehaviour(reader);
        Manager().DoGUIEvent(probe, true);
        Manager().RemoveGUIBehaviour(reader);
        return result;
    }
    static void SetKeyboardControl(int32_t display, int32_t id)
    {
        InputEvent probe(display);
        probe.type = kEventIgnore;
        GUITestScript writer(998, [&](GUIState& state) { state.keyboardControl = id; }, 1u << display);
        writer.useLayout = false;
        Manager().AddGUIBehaviour(writer);
        Manager().DoGUIEvent(probe, true);
        Manager().RemoveGUIBehaviour(writer);
    }
};
