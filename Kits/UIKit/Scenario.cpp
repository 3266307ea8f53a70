/*
 * Turns scripted input text into a queue of events ordered by tick and hands them out as ticks
 * pass. Parse cuts the text into lines; ParseLine splits each into words, reads the tick and the
 * kind, then passes the name=value pairs to ApplyField, which converts each value and checks the
 * range of bounded ones. Errors travel upward as plain text, gaining the line number in Parse and
 * the path in ParseFile. Accepted events go through Push into m_Events, where m_Next divides the
 * events already taken from those still waiting; Push inserts in the waiting part, and
 * TakeEventsUpTo moves the divide forward.
 */
#include "Kits/UIKit/Scenario.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace uikit
{
namespace
{
// One row of the table that ties a word of the text form to its event kind.
struct KindName
{
    const char* name;
    ScenarioEventKind kind;
};

// ParseLine compares whole words, so "keyboard" does not catch "keyboard-done" and the order of
// the rows does not matter. A kind without a row cannot be written in a text.
constexpr KindName kKinds[] = {
    {"touch", ScenarioEventKind::Touch},
    {"accel", ScenarioEventKind::Acceleration},
    {"resign", ScenarioEventKind::Resign},
    {"active", ScenarioEventKind::Active},
    {"background", ScenarioEventKind::Background},
    {"foreground", ScenarioEventKind::Foreground},
    {"memory-warning", ScenarioEventKind::MemoryWarning},
    {"terminate", ScenarioEventKind::Terminate},
    {"quit", ScenarioEventKind::Quit},
    {"rotate", ScenarioEventKind::Rotate},
    {"screen-connect", ScenarioEventKind::ScreenConnect},
    {"screen-disconnect", ScenarioEventKind::ScreenDisconnect},
    {"keyboard", ScenarioEventKind::Keyboard},
    {"keyboard-done", ScenarioEventKind::KeyboardDone},
    {"keyboard-cancel", ScenarioEventKind::KeyboardCancel},
    {"keyboard-frame", ScenarioEventKind::KeyboardFrame},
    {"location", ScenarioEventKind::Location},
    {"heading", ScenarioEventKind::Heading},
    {"location-fail", ScenarioEventKind::LocationFailure},
    {"notification", ScenarioEventKind::Notification},
    {"remote-notification", ScenarioEventKind::RemoteNotification},
    {"open-url", ScenarioEventKind::OpenURL},
    {"controller-connect", ScenarioEventKind::ControllerConnect},
    {"controller-disconnect", ScenarioEventKind::ControllerDisconnect},
    {"controller-button", ScenarioEventKind::ControllerButton},
    {"controller-stick", ScenarioEventKind::ControllerStick},
    {"controller-pause", ScenarioEventKind::ControllerPause},
    {"key", ScenarioEventKind::Key},
    {"capture", ScenarioEventKind::Capture},
};

// A capture point's name: the file's name without its extension, so no path and no dot.
bool IsCaptureName(const std::string& name)
{
    if (name.empty() || name.size() > 100)
        return false;
    // Explicit ranges keep the answer independent of the C locale, which isalnum would follow.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// The highest key code ApplyField accepts, itself included. ParseLine's message for a missing code
// repeats the bound as text, so the two change together.
constexpr int64_t kLastKeyCode = 569;
// ParseLine reads index 1 as going down, so the order carries meaning.
constexpr const char* kKeyPhases[] = {"up", "down"};

// A word's position becomes the event's element unchanged, so the order has to match the button
// indices of the controller code: "up" gives 0, "a" gives 10, "x" gives 11.
constexpr const char* kControllerElements[] = {"up",           "right",         "down", "left", "left-shoulder",
                                               "right-shoulder", "left-trigger", "right-trigger", "y", "b", "a", "x"};
// Sticks are stored in the same element field as buttons but with their own numbering; the event
// kind tells which one applies.
constexpr const char* kSticks[] = {"left", "right", "dpad"};
constexpr const char* kProfiles[] = {"basic", "extended"};

// The index is cast straight to TouchPhase, so the words follow the order of its values.
constexpr const char* kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
// Cast to TouchType in the same way, so this order is bound to that enum.
constexpr const char* kTouchTypes[] = {"direct", "indirect", "stylus"};

// Splits a line into words; a word may hold a double-quoted part ("text=\"two words\"").
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    size_t i = 0;
    while (i < line.size())
    {
        // '\r' counts as white space, so a line that ends in "\r\n" leaves no stray character on
        // its last word.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        // '#' starts a comment just at the beginning of a word: "name=a#b" keeps its '#', and so
        // does a quoted one.
        if (i >= line.size() || line[i] == '#')
            break;
        std::string word;
        // Bare and quoted pieces join into one word until unquoted white space: vendor="Pad One"
        // becomes the single word vendor=Pad One.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        {
            if (line[i] == '"')
            {
                // There is no escape character; the next quote closes the part, so a value cannot
                // contain a double quote.
                const size_t close = line.find('"', i + 1);
                if (close == std::string::npos)
                {
                    error = "unclosed quote";
                    return false;
                }
                word.append(line, i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            word.push_back(line[i++]);
        }
        words.push_back(word);
    }
    return true;
}

// Accepts the text only if strtod consumes it to the end and the result is finite, which rules out
// "inf", "nan" and trailing characters. The output may be overwritten even when the answer is
// false.
bool ParseDouble(const std::string& text, double& out)
{
    // Without this test an empty text would pass as 0, because strtod would stop at once on the
    // terminator.
    if (text.empty())
        return false;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(out);
}

bool ParseFloat(const std::string& text, float& out)
{
    // Reads as double first and bounds the size below the largest float, so the narrowing cannot
    // overflow. Unlike ParseDouble, it leaves the output alone on failure.
    double value = 0;
    if (!ParseDouble(text, value) || std::fabs(value) > 3.0e38)
        return false;
    out = static_cast<float>(value);
    return true;
}

// Decimal integers within both bounds, ends included. The number is stored before the bounds are
// tested, so callers must not use it after a false answer.
bool ParseInt(const std::string& text, int64_t minimum, int64_t maximum, int64_t& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && out >= minimum && out <= maximum;
}

// The array's length comes from its type, so a table can grow without a separate count; -1 means
// the word is not in it.
template <size_t N>
int32_t IndexOf(const char* const (&names)[N], const std::string& word)
{
    for (size_t i = 0; i < N; ++i)
        if (word == names[i])
            return static_cast<int32_t>(i);
    return -1;
}

// One name=value pair into the event; false with the error set.
bool ApplyField(ScenarioEvent& event, const std::string& name, const std::string& value, std::string& error)
{
    // Integer fields are parsed here and then narrowed to 32 bits. The assignment after the comma
    // runs even when parsing failed, which has no effect because ParseLine drops the whole event
    // on false.
    int64_t number = 0;
    bool ok = true;
    if (name == "finger")
        ok = ParseInt(value, 0, 1'000'000, number), event.finger = static_cast<int32_t>(number);
    else if (name == "taps")
        ok = ParseInt(value, 0, 1'000'000, number), event.taps = static_cast<int32_t>(number);
    else if (name == "orientation")
        ok = ParseInt(value, 1, 4, number), event.orientation = static_cast<int32_t>(number);
    else if (name == "x")
        ok = ParseFloat(value, event.x);
    else if (name == "y")
        ok = ParseFloat(value, event.y);
    else if (name == "z")
        ok = ParseFloat(value, event.z);
    else if (name == "width")
        ok = ParseFloat(value, event.frameWidth) && event.frameWidth >= 0;
    else if (name == "height")
        ok = ParseFloat(value, event.frameHeight) && event.frameHeight >= 0;
    else if (name == "latitude")
        ok = ParseDouble(value, event.latitude) && std::fabs(event.latitude) <= 90;
    else if (name == "longitude")
        ok = ParseDouble(value, event.longitude) && std::fabs(event.longitude) <= 180;
    else if (name == "altitude")
        ok = ParseDouble(value, event.altitude);
    else if (name == "accuracy")
        ok = ParseDouble(value, event.horizontalAccuracy);
    else if (name == "vertical-accuracy")
        ok = ParseDouble(value, event.verticalAccuracy);
    else if (name == "magnetic")
        ok = ParseFloat(value, event.magneticHeading) && event.magneticHeading >= 0 && event.magneticHeading < 360;
    else if (name == "true")
        ok = ParseFloat(value, event.trueHeading) && event.trueHeading >= 0 && event.trueHeading < 360;
    else if (name == "force")
        ok = ParseFloat(value, event.force);
    else if (name == "maxforce")
        ok = ParseFloat(value, event.maximumForce);
    else if (name == "radius")
        ok = ParseFloat(value, event.radius);
    else if (name == "variance")
        ok = ParseFloat(value, event.radiusVariance);
    else if (name == "time")
        ok = ParseDouble(value, event.time) && event.time >= 0;
    else if (name == "type")
    {
        // An unknown word gives -1, and the cast value goes away with the rejected event.
        const int32_t type = IndexOf(kTouchTypes, value);
        ok = type >= 0;
        event.touchType = static_cast<TouchType>(type);
    }
    else if (name == "size")
        ok = ParseScreenSize(value.c_str(), event.width, event.height, event.scale);
    else if (name == "index")
        ok = ParseInt(value, 0, 1'000, number), event.controllerIndex = static_cast<int32_t>(number);
    else if (name == "profile")
    {
        const int32_t profile = IndexOf(kProfiles, value);
        ok = profile >= 0;
        event.extendedProfile = profile == 1;
    }
    else if (name == "button")
        ok = (event.element = IndexOf(kControllerElements, value)) >= 0;
    else if (name == "stick")
        ok = (event.element = IndexOf(kSticks, value)) >= 0;
    else if (name == "code")
        ok = ParseInt(value, 0, kLastKeyCode, number), event.keyCode = static_cast<int32_t>(number);
    else if (name == "value")
        ok = ParseFloat(value, event.value);
    else if (name == "pressed")
        ok = ParseInt(value, 0, 1, number), event.pressed = static_cast<int32_t>(number);
    else if (name == "text" || name == "name" || name == "url" || name == "vendor")
        event.text = value;
    else if (name == "source")
        event.source = value;
    else if (name == "annotation")
        event.payload = PropertyValue::String(value);
    else if (name == "payload")
    {
        // The decoder's own reason stays local; the line's error is the general "bad value"
        // message. A property list that decodes to something other than a dictionary fails too.
        std::string reason;
        ok = DecodePropertyList(value, event.payload, reason) &&
             event.payload.GetKind() == PropertyValue::Kind::Dictionary;
    }
    else
    {
        error = "unknown field '" + name + "'";
        return false;
    }
    if (!ok)
        error = "bad value '" + value + "' for " + name;
    return ok;
}

// Appends at most one event. The event starts with the header's defaults and is appended as the
// last step, so a rejected line leaves the list as it was.
bool ParseLine(const std::string& line, std::vector<ScenarioEvent>& out, std::string& error)
{
    std::vector<std::string> words;
    if (!SplitWords(line, words, error))
        return false;
    // A blank line or one with just a comment succeeds without an event.
    if (words.empty())
        return true;
    ScenarioEvent event;
    int64_t tick = 0;
    if (!ParseInt(words[0], 0, INT64_MAX, tick))
    {
        error = "bad tick '" + words[0] + "'";
        return false;
    }
    event.tick = static_cast<uint64_t>(tick);
    if (words.size() < 2)
    {
        error = "missing event kind";
        return false;
    }
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const KindName& entry) { return words[1] == entry.name; });
    if (kind == std::end(kKinds))
    {
        error = "unknown event '" + words[1] + "'";
        return false;
    }
    event.kind = kind->kind;
    // Index of the first name=value word: 2 after tick and kind, 3 when a phase or capture name
    // stands between.
    size_t first = 2;
    if (event.kind == ScenarioEventKind::Touch)
    {
        const int32_t phase = words.size() > 2 ? IndexOf(kPhases, words[2]) : -1;
        if (phase < 0)
        {
            error = "touch needs a phase (began, moved, stationary, ended, cancelled)";
            return false;
        }
        event.phase = static_cast<TouchPhase>(phase);
        first = 3;
    }
    else if (event.kind == ScenarioEventKind::Key)
    {
        const int32_t phase = words.size() > 2 ? IndexOf(kKeyPhases, words[2]) : -1;
        if (phase < 0)
        {
            error = "key needs a phase (down, up)";
            return false;
        }
        event.keyDown = phase == 1;
        first = 3;
    }
    else if (event.kind == ScenarioEventKind::Capture)
    {
        // Exactly three words are allowed, so the field loop below has nothing to read for a
        // capture.
        if (words.size() != 3 || !IsCaptureName(words[2]))
        {
            error = "capture needs one name of letters, digits, '-' and '_' (at most 100)";
            return false;
        }
        event.text = words[2];
        first = 3;
    }
    for (size_t i = first; i < words.size(); ++i)
    {
        // The split is at the first '=', so later ones belong to the value: url=app:go?a=b gives
        // the name "url" and the value "app:go?a=b".
        const size_t equals = words[i].find('=');
        if (equals == std::string::npos || equals == 0)
        {
            error = "expected name=value, got '" + words[i] + "'";
            return false;
        }
        if (!ApplyField(event, words[i].substr(0, equals), words[i].substr(equals + 1), error))
            return false;
    }
    // ParseScreenSize accepts no width below 1, so 0 here means that no size field was given.
    if (event.kind == ScenarioEventKind::ScreenConnect && event.width == 0)
    {
        error = "screen-connect needs size=<w>x<h>@<scale>";
        return false;
    }
    if (event.kind == ScenarioEventKind::RemoteNotification && event.payload.IsNone())
    {
        error = "remote-notification needs payload=\"<plist>...</plist>\"";
        return false;
    }
    // The sizes default to 0, so this catches a missing field as well as an explicit zero.
    if (event.kind == ScenarioEventKind::KeyboardFrame && (event.frameWidth == 0 || event.frameHeight == 0))
    {
        error = "keyboard-frame needs width=<points> height=<points>";
        return false;
    }
    // The default code is -1 and ApplyField accepts nothing below 0, so a negative code means the
    // field was left out.
    if (event.kind == ScenarioEventKind::Key && event.keyCode < 0)
    {
        error = "key needs code=<0..569>";
        return false;
    }
    if (event.kind == ScenarioEventKind::OpenURL && event.text.empty())
    {
        error = "open-url needs url=<url>";
        return false;
    }
    out.push_back(event);
    return true;
}
}  // namespace

// For "667x375@2" the 'x' is at 3 and the '@' at 7, so the pieces are "667", "375" and "2". The
// outputs are written after the three have passed, so a refused text leaves them unchanged. The
// scale may be fractional, up to 16.
bool ParseScreenSize(const char* text, int32_t& width, int32_t& height, float& scale)
{
    if (text == nullptr)
        return false;
    const std::string value(text);
    const size_t x = value.find('x');
    const size_t at = value.find('@');
    // With '@' before 'x' the length at - x - 1 used below would wrap around, so that order is
    // refused first.
    if (x == std::string::npos || at == std::string::npos || at < x)
        return false;
    int64_t w = 0, h = 0;
    float s = 0;
    if (!ParseInt(value.substr(0, x), 1, 65535, w) || !ParseInt(value.substr(x + 1, at - x - 1), 1, 65535, h) ||
        !ParseFloat(value.substr(at + 1), s) || !(s > 0.0f) || s > 16.0f)
        return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    scale = s;
    return true;
}

bool Scenario::Parse(const std::string& text, std::string& error)
{
    // Events gather here and reach the scenario after the last line has parsed; a fault midway
    // therefore leaves earlier events untouched.
    std::vector<ScenarioEvent> parsed;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(lines, line))
    {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        std::string fault;
        if (!ParseLine(line, parsed, fault))
        {
            error = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
    }
    // Pushing in text order, with Push placing equal ticks behind each other, keeps the order of
    // events within a tick.
    for (const ScenarioEvent& event : parsed)
        Push(event);
    return true;
}

bool Scenario::ParseFile(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot open '" + path + "'";
        return false;
    }
    std::ostringstream text;
    // An empty file puts no characters in the stream, so Parse gets an empty text and succeeds
    // with no events.
    text << file.rdbuf();
    if (!Parse(text.str(), error))
    {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void Scenario::Push(const ScenarioEvent& event)
{
    // The search starts at m_Next, so a late event never lands among those already taken: with
    // ticks 1 and 2 taken and 5 waiting, a new tick 1 goes just before 5 and comes out with the
    // next take. upper_bound puts it behind waiting events of the same tick.
    const auto at = std::upper_bound(m_Events.begin() + static_cast<std::ptrdiff_t>(m_Next), m_Events.end(), event.tick,
                                     [](uint64_t tick, const ScenarioEvent& other) { return tick < other.tick; });
    m_Events.insert(at, event);
}

// Returns copies and advances m_Next; the events stay in m_Events. A second call with the same
// tick returns nothing unless more were pushed in between.
std::vector<ScenarioEvent> Scenario::TakeEventsUpTo(uint64_t tick)
{
    std::vector<ScenarioEvent> taken;
    while (m_Next < m_Events.size() && m_Events[m_Next].tick <= tick)
        taken.push_back(m_Events[m_Next++]);
    return taken;
}
bool Scenario::DrivesControllers() const
{
    // Goes through taken events as well, so the answer does not change as the scenario plays.
    for (const ScenarioEvent& event : m_Events)
        switch (event.kind)
        {
            case ScenarioEventKind::ControllerConnect:
            case ScenarioEventKind::ControllerDisconnect:
            case ScenarioEventKind::ControllerButton:
            case ScenarioEventKind::ControllerStick:
            case ScenarioEventKind::ControllerPause: return true;
            default: break;
        }
    return false;
}
}  // namespace uikit
