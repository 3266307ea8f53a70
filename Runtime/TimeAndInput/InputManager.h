#pragma once
// The input manager (manager slot 1, class id 13): turns raw key, button, mouse and joystick state
// into what scripts ask for, named virtual axes (InputAxis) with smoothing and per-key state (held,
// went down this frame, went up this frame).
//
//     InputManager& input = GetInputManager();
//     input.SetKeyState(kSpace, true);     // the platform layer, before the player loop
//     input.ProcessInput();                // the early input stage: every axis advances
//     input.GetAxis("Horizontal");         // scripts
//     input.InputEndFrame();               // the end of the frame clears the per-frame state
//
// The axis list is persistent ("m_Axes", buttons stored by key name, KeyNames.h); a new or reset
// manager holds the default axes. Key codes are 0..569; joystick state is 12 rows of 28 axes, row 0
// the combination of all joysticks rebuilt every frame. Main thread only; no locks.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/TimeAndInput/KeyNames.h"
#include "Runtime/Objects/GameManager.h"

namespace InputManagerServices
{
struct QuitRequestFlags
{
    uint8_t quitRequested;
    uint8_t quitRequestedByScript;
};

// The manager's two quit-request bytes: the scripting interface's quit call sets both, a script
// cancels a quit by clearing them while it receives "OnApplicationQuit", and the player's quit
// request reads them after each frame.
inline constinit QuitRequestFlags g_QuitRequestFlags = {0, 0};

inline QuitRequestFlags& GetQuitRequestFlags() { return g_QuitRequestFlags; }
inline void SetQuitRequested()
{
    g_QuitRequestFlags.quitRequested = 1;
    g_QuitRequestFlags.quitRequestedByScript = 1;
}
// A script's cancellation of the quit.
inline void CancelQuit()
{
    g_QuitRequestFlags.quitRequested = 0;
    g_QuitRequestFlags.quitRequestedByScript = 0;
}
inline bool IsQuitRequested()
{
    return g_QuitRequestFlags.quitRequested != 0 || g_QuitRequestFlags.quitRequestedByScript != 0;
}
}  // namespace InputManagerServices

class InputManager;

enum InputAxisType : int32_t
{
    kAxisKeyOrButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystick = 2,
};

// 32-bit FNV-1a of the bytes.
uint32_t HashInputAxisName(const char* bytes, size_t length);

class InputAxis
{
public:
    InputAxis() = default;
    explicit InputAxis(const core::string& name);
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // Advances the value by dt seconds from the manager's state.
    virtual void Update(const InputManager& input, float dt);
    // Moves a type-0 value towards 0 by gravity x dt, stopping at 0.
    void ApplyGravity(float dt);

    const core::string& GetName() const { return m_Name; }
    void SetName(const core::string& name);
    uint32_t GetNameHash() const { return m_NameHash; }

    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kAxisKeyOrButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

    static const char* GetTypeString() { return "InputAxis"; }
    // Seven length-prefixed strings, three floats, two bools aligned, three ints.
    static constexpr uint32_t kMinimumStreamedSize = 7 * 4 + 3 * 4 + 4 + 3 * 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    core::string m_Name;
    uint32_t m_NameHash = HashInputAxisName("", 0);
};

class InputManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
public:
    static constexpr int32_t kJoystickRows = 12;
    static constexpr int32_t kJoystickAxes = 28;

    // Builds the key-name map; the clean-up destroys it.
    static void InitializeClass();
    static void CleanupClass();

    InputManager(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    // Resets the input state (ResetInputAxes).
    void CheckConsistency() override;

    float GetAxis(const core::string& name) const;
    float GetAxisRaw(const core::string& name) const;
    bool GetButton(const core::string& name) const;
    bool GetButtonDown(const core::string& name) const;
    bool GetButtonUp(const core::string& name) const;

    bool GetKey(int32_t code) const { return TestBit(m_Held, code) || TestBit(m_DownThisFrame, code); }
    bool GetKeyDown(int32_t code) const { return TestBit(m_DownThisFrame, code); }
    bool GetKeyUp(int32_t code) const { return TestBit(m_UpThisFrame, code); }
    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;
    // code 0..569.
    void SetKeyState(int32_t code, bool down);

    void SetJoystickAxis(int32_t row, int32_t axis, float value);
    float GetJoystickAxis(int32_t row, int32_t axis) const;

    // The per-frame axis update, with dt the time manager's active deltaTime (0 without one).
    void ProcessInput();
    void ProcessInput(float dt);
    void InputEndFrame();
    void ResetInputAxes();

    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }
    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }

    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetScrollDelta() const { return m_ScrollDelta; }
    void SetScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const core::string& GetInputString() const { return m_InputString; }
    void AppendInputString(const core::string& text) { m_InputString += text; }
    const core::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const core::string& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    static constexpr int32_t kBitWords = (kKeyCodeCount + 31) / 32;
    using KeyBits = uint32_t[kBitWords];

    static bool TestBit(const KeyBits& bits, int32_t code)
    {
        return code >= 0 && code < kKeyCodeCount && (bits[code >> 5] >> (code & 31) & 1u) != 0;
    }
    bool IsPressed(int32_t code) const { return GetKey(code); }
    friend class InputAxis;

    dynamic_array<InputAxis> m_Axes;
    KeyBits m_Held = {};
    KeyBits m_DownThisFrame = {};
    KeyBits m_UpThisFrame = {};
    Vector2f m_MouseDelta{0.0f, 0.0f};
    Vector2f m_ScrollDelta{0.0f, 0.0f};
    Vector2f m_MousePosition{0.0f, 0.0f};
    float m_JoystickAxes[kJoystickRows][kJoystickAxes] = {};
    core::string m_InputString;
    core::string m_CompositionString;
    Vector2f m_CompositionCursorPos{0.0f, 0.0f};
    bool m_TextFieldInput = false;
    int32_t m_IMECompositionMode = 0;
    bool m_SimulateMouseWithTouches = true;
};

// Appends the default axes (movement, fire, jump, mouse, joystick, then the Submit/Cancel group).
void MakeDefaultInputAxes(InputManager& manager);
// Appends the three axes of the "Submit"/"Cancel" group.
void AddDefaultSubmitCancelAxes(dynamic_array<InputAxis>& axes);

InputManager& GetInputManager();
InputManager* GetInputManagerIfExists();
