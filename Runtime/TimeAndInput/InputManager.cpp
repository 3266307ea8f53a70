/*
 * Collects key, mouse and joystick state and turns it into named axis values and button queries.
 * Raw key and joystick state enters through SetKeyState and SetJoystickAxis; ProcessInput then
 * merges the joysticks and updates each axis, after which GetAxis and GetAxisRaw answer by name.
 * InputEndFrame clears what belongs to one frame and so has to come after the frame's queries.
 * Several axes may share a name, and lookups consider all of them.
 */
#include "Runtime/TimeAndInput/InputManager.h"

#include <cmath>

#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(InputManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(InputManager)

uint32_t HashInputAxisName(const char* bytes, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
    {
        // This is 32-bit FNV-1a: xor first, then multiply. The cast to an unsigned byte makes
        // bytes above 127 hash alike whether char is signed or not.
        hash ^= static_cast<uint8_t>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

// ---------------------------------------------------------------------------------------------
// InputAxis

InputAxis::InputAxis(const core::string& name) { SetName(name); }

// Name and hash change together, as lookups compare the hash before the name; with a stale hash
// the axis could not be found.
void InputAxis::SetName(const core::string& name)
{
    m_Name = name;
    m_NameHash = HashInputAxisName(m_Name.data(), m_Name.size());
}

void InputAxis::ApplyGravity(float dt)
{
    if (gravity == 0.0f)
        return;
    // Moves the value towards 0 without crossing it. With gravity 3 and dt 0.1 the step is 0.3, so
    // 0.5 becomes 0.2 and then 0, not -0.1.
    const float step = gravity * dt;
    if (value > 0.0f)
        value = std::fmax(value - step, 0.0f);
    else if (value < 0.0f)
        value = std::fmin(value + step, 0.0f);
}

void InputAxis::Update(const InputManager& input, float dt)
{
    // A key axis builds on its previous value, so the ramp has to continue from the uninverted
    // one. Without this step an inverted axis resting at a level would flip its sign with each
    // update.
    if (invert)
        value = -value;   // undo the previous frame's inversion
    switch (type)
    {
    case kAxisJoystick:
    {
        const float v = input.GetJoystickAxis(joyNum, axis);
        rawValue = v;
        // Sensitivity is applied before the clamp and the dead zone, and the rest is stretched so
        // that output starts at 0 on the zone's edge and still reaches 1. With dead 0.19 and
        // sensitivity 1, a reading of 0.5 gives 0.31 / 0.81, about 0.38.
        const float s = v * sensitivity;
        if (s > 1.0f)
            value = 1.0f;
        else if (s < -1.0f)
            value = -1.0f;
        else if (s > -dead && s < dead)
            value = 0.0f;
        else if (s > 0.0f)
            value = (s - dead) / (1.0f - dead);
        else
            value = -((-s - dead) / (1.0f - dead));
        break;
    }
    case kAxisMouseMovement:
    {
        const float m = axis == 0   ? input.m_MouseDelta.x
                        : axis == 1 ? input.m_MouseDelta.y
                        : axis == 3 ? input.m_ScrollDelta.x
                                    : input.m_ScrollDelta.y;
        rawValue = m;
        // Not scaled by dt, since the delta is already a frame's movement, and not clamped, so
        // fast movement may exceed 1.
        value = m * sensitivity;
        break;
    }
    case kAxisKeyOrButton:
    {
        const bool positive = input.IsPressed(positiveButton) || input.IsPressed(altPositiveButton);
        const bool negative = input.IsPressed(negativeButton) || input.IsPressed(altNegativeButton);
        rawValue = 0.0f;
        if (positive && negative)
            break;   // the value keeps its level
        if (positive)
        {
            // With snap, a press against the current direction spends this update on going to 0;
            // the climb starts with the next one.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                value += dt * sensitivity;
                // Still on the far side of 0, the value also gets the gravity step. With both
                // rates 3 and dt 0.1, -0.5 goes to -0.2 and then to 0.1 in one update.
                if (value < 0.0f)
                    value += dt * gravity;
                value = std::fmin(value, 1.0f);
            }
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= dt * sensitivity;
                if (value > 0.0f)
                    value -= dt * gravity;
                value = std::fmax(value, -1.0f);
            }
            rawValue = -1.0f;
        }
        else
            ApplyGravity(dt);
        break;
    }
    default:
        return;   // other types leave the axis untouched
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

namespace
{
// A button stored by key name: codes outside the table write as the empty name; empty or unknown
// names read as 0 (no button), without a report.
template <class TransferFunction>
void TransferButton(TransferFunction& transfer, int32_t& code, const char* name)
{
    core::string text;
    if (!transfer.IsReading())
        text = KeyCodeToName(code);
    transfer.Transfer(text, name);
    transfer.Align();
    // A stream without the field leaves the current button in place instead of clearing it.
    if (transfer.IsReading() && transfer.DidReadLastProperty())
        code = KeyNameToCode(text);
}
}  // namespace

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    // The hash is not stored, so it is computed anew from the name just read.
    if (transfer.IsReading())
        m_NameHash = HashInputAxisName(m_Name.data(), m_Name.size());
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Align();
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    transfer.Align();
    TransferButton(transfer, negativeButton, "negativeButton");
    TransferButton(transfer, positiveButton, "positiveButton");
    TransferButton(transfer, altNegativeButton, "altNegativeButton");
    TransferButton(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

// ---------------------------------------------------------------------------------------------
// InputManager

void InputManager::InitializeClass() { BuildKeyNameMap(); }
void InputManager::CleanupClass() { DestroyKeyNameMap(); }

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Axes(label)
{
    MakeDefaultInputAxes(*this);
}

void InputManager::Reset()
{
    Super::Reset();
    // Cleared first because MakeDefaultInputAxes only appends; otherwise the defaults would be
    // added behind the old axes.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultInputAxes(*this);
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Live state is dropped with the check. A key still held down then counts as released until
    // SetKeyState reports it down again.
    ResetInputAxes();
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (!transfer.IsReading())
    {
        transfer.Transfer(m_Axes, "m_Axes");
        return;
    }
    // Read into a copy so that a list the stream cannot hold leaves the current axes in place.
    dynamic_array<InputAxis> axes(m_Axes);
    transfer.Transfer(axes, "m_Axes");
    if constexpr (requires { transfer.HasFailed(); })
    {
        if (transfer.HasFailed())
            return;
    }
    if (transfer.IsStoredVersionAtMost(1))
        AddDefaultSubmitCancelAxes(axes);
    m_Axes.swap(axes);
}

float InputManager::GetAxis(const core::string& name) const
{
    const uint32_t hash = HashInputAxisName(name.data(), name.size());
    float result = 0.0f;
    // The axis furthest from 0 wins: a key axis at 0.4 and a joystick axis of the same name at
    // -0.7 give -0.7. On equal distance the earlier one stays, and an unknown name gives 0.
    for (const InputAxis& axis : m_Axes)
        if (axis.GetNameHash() == hash && axis.GetName() == name && std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    return result;
}

float InputManager::GetAxisRaw(const core::string& name) const
{
    const uint32_t hash = HashInputAxisName(name.data(), name.size());
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetNameHash() != hash || axis.GetName() != name)
            continue;
        // Key axes report -1, 0 or 1 with no ramp; mouse and joystick axes report the processed
        // value, so their sensitivity still counts.
        const float v = axis.type == kAxisKeyOrButton ? axis.rawValue : axis.value;
        if (std::fabs(v) > std::fabs(result))
            result = v;
    }
    return result;
}

bool InputManager::GetButton(const core::string& name) const
{
    const uint32_t hash = HashInputAxisName(name.data(), name.size());
    // Reads key state directly rather than the axis value, so ramp and gravity have no say. Unlike
    // the Down and Up queries it does not look at the axis type.
    for (const InputAxis& axis : m_Axes)
        if (axis.GetNameHash() == hash && axis.GetName() == name &&
            (GetKey(axis.positiveButton) || GetKey(axis.negativeButton) || GetKey(axis.altPositiveButton) ||
             GetKey(axis.altNegativeButton)))
            return true;
    return false;
}

bool InputManager::GetButtonDown(const core::string& name) const
{
    const uint32_t hash = HashInputAxisName(name.data(), name.size());
    for (const InputAxis& axis : m_Axes)
        if (axis.type == kAxisKeyOrButton && axis.GetNameHash() == hash && axis.GetName() == name &&
            (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
             GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton)))
            return true;
    return false;
}

bool InputManager::GetButtonUp(const core::string& name) const
{
    const uint32_t hash = HashInputAxisName(name.data(), name.size());
    for (const InputAxis& axis : m_Axes)
        if (axis.type == kAxisKeyOrButton && axis.GetNameHash() == hash && axis.GetName() == name &&
            (GetKeyUp(axis.positiveButton) || GetKeyUp(axis.negativeButton) || GetKeyUp(axis.altPositiveButton) ||
             GetKeyUp(axis.altNegativeButton)))
            return true;
    return false;
}

bool InputManager::GetAnyKey() const
{
    // The down bits catch a key that was pressed and released within the same frame and is no
    // longer held.
    for (int32_t i = 0; i < kBitWords; ++i)
        if ((m_Held[i] | m_DownThisFrame[i]) != 0)
            return true;
    return false;
}

bool InputManager::GetAnyKeyDown() const
{
    for (int32_t i = 0; i < kBitWords; ++i)
        if (m_DownThisFrame[i] != 0)
            return true;
    return false;
}

void InputManager::SetKeyState(int32_t code, bool down)
{
    if (code < 0 || code >= kKeyCodeCount)
        return;
    // The low five bits choose the bit and the rest the word: code 37 is bit 5 of word 1.
    const uint32_t bit = 1u << (code & 31);
    uint32_t& held = m_Held[code >> 5];
    if (down)
    {
        // Only a change sets the down bit, so repeated reports of a held key count as one press. A
        // press and release in one frame leaves both the down and the up bit set.
        if ((held & bit) == 0)
            m_DownThisFrame[code >> 5] |= bit;
        held |= bit;
    }
    else
    {
        if ((held & bit) != 0)
            m_UpThisFrame[code >> 5] |= bit;
        held &= ~bit;
    }
}

void InputManager::SetJoystickAxis(int32_t row, int32_t axis, float value)
{
    if (row >= 0 && row < kJoystickRows && axis >= 0 && axis < kJoystickAxes)
        m_JoystickAxes[row][axis] = value;
}

float InputManager::GetJoystickAxis(int32_t row, int32_t axis) const
{
    if (row >= 0 && row < kJoystickRows && axis >= 0 && axis < kJoystickAxes)
        return m_JoystickAxes[row][axis];
    return 0.0f;
}

void InputManager::ProcessInput()
{
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager dt is 0, so key axes neither ramp nor decay; joystick and mouse axes
    // still update.
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float dt)
{
    // Row 0 holds, for each axis, the strongest reading of the other rows; 0.2 and -0.6 give -0.6.
    // It is cleared first so that last frame's reading cannot win, and filled before the axes
    // update because an axis with joyNum 0 reads it.
    float* combined = m_JoystickAxes[0];
    for (int32_t i = 0; i < kJoystickAxes; ++i)
        combined[i] = 0.0f;
    for (int32_t row = 1; row < kJoystickRows; ++row)
        for (int32_t i = 0; i < kJoystickAxes; ++i)
            if (std::fabs(m_JoystickAxes[row][i]) > std::fabs(combined[i]))
                combined[i] = m_JoystickAxes[row][i];
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

void InputManager::InputEndFrame()
{
    for (int32_t i = 0; i < kBitWords; ++i)
    {
        m_DownThisFrame[i] = 0;
        m_UpThisFrame[i] = 0;
    }
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    for (int32_t i = 0; i < kBitWords; ++i)
    {
        // Held bits go without setting up bits, so GetButtonUp does not fire for keys cut off
        // here.
        m_Held[i] = 0;
        m_DownThisFrame[i] = 0;
        m_UpThisFrame[i] = 0;
    }
    for (auto& row : m_JoystickAxes)
        for (float& v : row)
            v = 0.0f;
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// The default axes

namespace
{
// The tables fill these rows by position, so the field order must match theirs. Buttons are names,
// which AppendAxis turns into codes.
struct DefaultAxisRow
{
    const char* name;
    int32_t type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity, dead, sensitivity;
    bool snap, invert;
    int32_t axis, joyNum;
};

// Names may repeat: Horizontal has one row with buttons and one without, and GetAxis picks the
// stronger. A rate of 1000 makes a button act as on or off, since a frame of 1/60 second steps
// about 16.7 and is clamped to 1; a rate of 3 takes a third of a second.
constexpr DefaultAxisRow kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0, 0},
    {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0, 0},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire3", 0, "left shift", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0, 0},
    {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1, 0},
    {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2, 0},
    {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0, 0},
    {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1, 0},
    {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
};

// Submit takes two rows because a row has only two positive buttons and Submit has four.
constexpr DefaultAxisRow kSubmitCancelAxes[] = {
    {"Submit", 0, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Submit", 0, "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Cancel", 0, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
};

void AppendAxis(dynamic_array<InputAxis>& axes, const DefaultAxisRow& row)
{
    // The reference is good only until the list grows again, so the row is finished before another
    // is added.
    InputAxis& axis = axes.emplace_back(core::string(row.name));
    axis.type = row.type;
    axis.positiveButton = KeyNameToCode(row.positive);
    axis.negativeButton = KeyNameToCode(row.negative);
    axis.altPositiveButton = KeyNameToCode(row.altPositive);
    axis.altNegativeButton = KeyNameToCode(row.altNegative);
    axis.gravity = row.gravity;
    axis.dead = row.dead;
    axis.sensitivity = row.sensitivity;
    axis.snap = row.snap;
    axis.invert = row.invert;
    axis.axis = row.axis;
    axis.joyNum = row.joyNum;
}
}  // namespace

void AddDefaultSubmitCancelAxes(dynamic_array<InputAxis>& axes)
{
    for (const DefaultAxisRow& row : kSubmitCancelAxes)
        AppendAxis(axes, row);
}

void MakeDefaultInputAxes(InputManager& manager)
{
    for (const DefaultAxisRow& row : kDefaultAxes)
        AppendAxis(manager.GetAxes(), row);
    AddDefaultSubmitCancelAxes(manager.GetAxes());
}

InputManager* GetInputManagerIfExists() { return static_cast<InputManager*>(GetGameManagerIfExists(kInputManager)); }
// The manager must exist already; where it may not, GetInputManagerIfExists is the one to call.
InputManager& GetInputManager() { return *GetInputManagerIfExists(); }
