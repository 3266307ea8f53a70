#pragma once
// Scripted input: a list of events, each stamped with the display-link tick before whose frame it
// arrives. Read from a text file (`-scenario <file>`) or pushed by tests.
//
// The text form, one event a line; "#" starts a comment; fields after the kind are name=value
// pairs in any order (missing ones keep the defaults below):
//
//     <tick> touch <phase> finger=<n> x=<points> y=<points> [taps=1] [force=1] [maxforce=1]
//                          [radius=0] [variance=0] [time=<seconds>] [type=direct|indirect|stylus]
//     <tick> accel x=<g> y=<g> z=<g> [time=<seconds>]
//     <tick> resign | active | background | foreground | memory-warning | terminate | quit
//                          (foreground also makes the application active, as the system does)
//     <tick> rotate orientation=<1..4>
//     <tick> screen-connect size=<w>x<h>@<scale>     <tick> screen-disconnect
//     <tick> keyboard text="<text>"          (typed into the focused input)
//     <tick> keyboard-done | keyboard-cancel  (the input's Done and Cancel buttons)
//     <tick> keyboard-frame x=<points> y=<points> width=<points> height=<points>
//     <tick> key down|up code=<0..569>          (a hardware key: the engine's key code; 27 the back key)
//     <tick> location latitude=<deg> longitude=<deg> [altitude=0] [accuracy=0]
//                     [vertical-accuracy=0] [time=<seconds since 1970>]
//     <tick> heading magnetic=<deg> true=<deg> [x=0] [y=0] [z=0] [time=<seconds since 1970>]
//     <tick> location-fail
//     <tick> notification name=<name>
//     <tick> remote-notification payload="<plist>...</plist>"
//     <tick> open-url url=<url> [source=<bundle identifier>] [annotation=<text>]
//     <tick> controller-connect profile=extended|basic [vendor=<name>]
//     <tick> controller-disconnect index=<n>
//     <tick> controller-button index=<n> button=<element> [value=1] [pressed=1]
//     <tick> controller-stick index=<n> stick=left|right|dpad x=<v> y=<v>
//     <tick> controller-pause index=<n>
//     <tick> capture <name>                     (a capture point: the frame of the tick is stored as
//                                                <name>.png when the player captures; letters, digits, '-', '_')
//
// A keyboard frame is the system keyboard's new frame while it is up (ignored while it is down);
// location and heading reports and failures pass only while the location manager's matching
// updates run; their times default to the application's date when delivered.
// Controller elements: up, right, down, left, left-shoulder, right-shoulder, left-trigger,
// right-trigger, y, b, a, x; `pressed` defaults to whether the value is above 0.5; an index that
// names no connected controller is skipped when the event is delivered.
// Phases: began, moved, stationary, ended, cancelled. Touch positions are in the key window's
// points, origin top-left; a finger's touch lands on the view under its began position and
// keeps it; a touch's time defaults to the application clock's time when it is delivered.
// A remote notification's payload is a property list in the XML form (its dictionary on one line);
// a payload that does not parse as a dictionary fails the line. Events of one tick keep their
// order in the text.
//
// Parse reports the first fault with its line number and takes nothing from a bad text.
#include <cstdint>
#include <string>
#include <vector>

#include "Kits/UIKit/PropertyList.h"

namespace uikit
{
enum class ScenarioEventKind : int32_t
{
    Touch,
    Acceleration,
    Resign,
    Active,
    Background,
    Foreground,
    MemoryWarning,
    Terminate,
    Quit,
    Rotate,
    ScreenConnect,
    ScreenDisconnect,
    Keyboard,
    KeyboardDone,
    KeyboardCancel,
    KeyboardFrame,
    Location,
    Heading,
    LocationFailure,
    Notification,
    RemoteNotification,
    OpenURL,
    ControllerConnect,
    ControllerDisconnect,
    ControllerButton,
    ControllerStick,
    ControllerPause,
    Key,
    Capture,
};

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Cancelled = 4,
};

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1,
    Stylus = 2,
};

struct ScenarioEvent
{
    uint64_t tick = 0;
    ScenarioEventKind kind = ScenarioEventKind::Touch;
    // Touch.
    int32_t finger = 0;
    TouchPhase phase = TouchPhase::Began;
    TouchType touchType = TouchType::Direct;
    float x = 0, y = 0;
    int32_t taps = 1;
    float force = 1, maximumForce = 1, radius = 0, radiusVariance = 0;
    double time = -1;  // below 0: the tick's own time
    // Acceleration, a heading's raw field (x, y above too); a keyboard frame's origin is x, y.
    float z = 0;
    // A keyboard frame's size.
    float frameWidth = 0, frameHeight = 0;
    // Location: degrees, metres; heading: magnetic and true degrees (its time is `time`).
    double latitude = 0, longitude = 0, altitude = 0, horizontalAccuracy = 0, verticalAccuracy = 0;
    float magneticHeading = 0, trueHeading = 0;
    // Rotate.
    int32_t orientation = 1;
    // Screen connect.
    int32_t width = 0, height = 0;
    float scale = 1;
    // Keyboard text, notification name, the URL to open, a capture point's name.
    std::string text;
    // A remote notification's payload; the annotation of a URL to open (None when absent).
    PropertyValue payload;
    // The application that asks to open the URL ("" when none).
    std::string source;
    // Key: the engine's key code and whether it goes down (the key line's phase).
    int32_t keyCode = -1;
    bool keyDown = true;
    // Controllers: the index in connection order, the profile (extended: true), the element
    // (ControllerButtonIndex of GameController.h; for a stick 0 left, 1 right, 2 dpad), its value
    // and pressed state (-1: from the value); the vendor is in `text`.
    int32_t controllerIndex = 0;
    bool extendedProfile = true;
    int32_t element = 0;
    float value = 1;
    int32_t pressed = -1;
};

// Applies a controller event to the controller registry (GameController.h); false for an index
// that names no connected controller, or an element the profile lacks.
bool ApplyControllerEvent(const ScenarioEvent& event);

class Scenario
{
public:
    // Appends the events of the text; false with `error` set ("line N: ...") and nothing taken.
    bool Parse(const std::string& text, std::string& error);
    bool ParseFile(const std::string& path, std::string& error);
    // Inserts after the events already stamped with the same tick or an earlier one.
    void Push(const ScenarioEvent& event);

    // The events stamped with ticks up to `tick` that were not taken yet, in order.
    std::vector<ScenarioEvent> TakeEventsUpTo(uint64_t tick);
    bool Empty() const { return m_Next >= m_Events.size(); }
    // Whether any event connects, presses, moves or pauses a game controller.
    bool DrivesControllers() const;

private:
    std::vector<ScenarioEvent> m_Events;  // sorted by tick, stable
    size_t m_Next = 0;
};

// "667x375@2" -> width, height, scale; false for anything else (sizes 1..65535, scale above 0).
bool ParseScreenSize(const char* text, int32_t& width, int32_t& height, float& scale);
}  // namespace uikit
