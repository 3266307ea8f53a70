#pragma once
// The engine assembly's managed classes of one area (InputClasses.h): touches, the compass, location services and Input.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// A finger on the screen as scripts read it: the engine's touch record, copied bytewise.
enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};
CV_ENUM(TouchPhase)

struct Touch
{
    int32_t m_FingerId;
    Vector2f m_Position;       // screen pixels, origin bottom-left
    Vector2f m_RawPosition;
    Vector2f m_PositionDelta;  // during this frame
    float m_TimeDelta;
    int32_t m_TapCount;
    int32_t m_Phase;
    int32_t m_Type;
    float m_Pressure, m_maximumPossiblePressure, m_Radius, m_RadiusVariance, m_AltitudeAngle, m_AzimuthAngle;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2f get_position() const { return m_Position; }
    Vector2f get_rawPosition() const { return m_RawPosition; }
    Vector2f get_deltaPosition() const { return m_PositionDelta; }
    float get_deltaTime() const { return m_TimeDelta; }
    int32_t get_tapCount() const { return m_TapCount; }
    // 0 began, 1 moved, 2 stationary, 3 ended, 4 canceled.
    TouchPhase get_phase() const { return static_cast<TouchPhase>(m_Phase); }
    // 0 direct, 1 indirect, 2 stylus.
    int32_t get_type() const { return m_Type; }
    float get_force() const { return m_Pressure; }
    float get_maximumPossibleForce() const { return m_maximumPossiblePressure; }
    float get_majorRadius() const { return m_Radius; }
    float get_majorRadiusTolerance() const { return m_RadiusVariance; }
    float get_altitudeAngle() const { return m_AltitudeAngle; }
    float get_azimuthAngle() const { return m_AzimuthAngle; }
    bool Equals(const Touch& other) const { return std::memcmp(this, &other, sizeof(Touch)) == 0; }
    CV_STRUCT(Touch, CV_PRIVATE(m_FingerId, m_Position, m_RawPosition, m_PositionDelta, m_TimeDelta, m_TapCount, m_Phase,
                                m_Type, m_Pressure, m_maximumPossiblePressure, m_Radius, m_RadiusVariance,
                                m_AltitudeAngle, m_AzimuthAngle),
              CV_METHODS(get_fingerId, get_position, get_rawPosition, get_deltaPosition, get_deltaTime, get_tapCount,
                         get_phase, get_type, get_force, get_maximumPossibleForce, get_majorRadius,
                         get_majorRadiusTolerance, get_altitudeAngle, get_azimuthAngle));
};
static_assert(sizeof(Touch) == 68 && offsetof(Touch, m_Position) == 4 && offsetof(Touch, m_TimeDelta) == 28 &&
                  offsetof(Touch, m_Phase) == 36 && offsetof(Touch, m_AzimuthAngle) == 64,
              "the engine's touch record");

// Keys, named axes and buttons, the mouse (simulated from the touches) and the touches of the
// current frame. Key and mouse-button queries out of range raise an argument error; GetTouch
// raises "Index out of bounds." past touchCount.
// The device's compass: the latest heading (degrees turned into the screen's frame, the raw field
// in microtesla, the time in seconds since 1970), zero before any reading; setting `enabled`
// starts or stops its updates at the shell's next repaint.
class Compass final : public System::Object
{
public:
#include "ScriptingAPI/Members/CompassMembers.h"
    CV_CLASS(Compass, System::Object);
};

// A location fix: degrees, metres, seconds since 1970.
struct LocationInfo
{
    double m_Timestamp = 0;
    float m_Latitude = 0, m_Longitude = 0, m_Altitude = 0, m_HorizontalAccuracy = 0, m_VerticalAccuracy = 0;

    double get_timestamp() const { return m_Timestamp; }
    float get_latitude() const { return m_Latitude; }
    float get_longitude() const { return m_Longitude; }
    float get_altitude() const { return m_Altitude; }
    float get_horizontalAccuracy() const { return m_HorizontalAccuracy; }
    float get_verticalAccuracy() const { return m_VerticalAccuracy; }
    CV_STRUCT(LocationInfo, CV_FIELD(m_Timestamp, {cv::kFieldAttrPrivate}), CV_FIELD(m_Latitude, {cv::kFieldAttrPrivate}),
              CV_FIELD(m_Longitude, {cv::kFieldAttrPrivate}), CV_FIELD(m_Altitude, {cv::kFieldAttrPrivate}),
              CV_FIELD(m_HorizontalAccuracy, {cv::kFieldAttrPrivate}), CV_FIELD(m_VerticalAccuracy, {cv::kFieldAttrPrivate}),
              CV_METHODS(get_timestamp, get_latitude, get_longitude, get_altitude, get_horizontalAccuracy,
                         get_verticalAccuracy));
};

// The device's location service: Start and Stop take effect at the shell's next repaint; status
// 0 stopped, 1 initialising, 2 running, 3 failed.
class LocationService final : public System::Object
{
public:
#include "ScriptingAPI/Members/LocationServiceMembers.h"
    void Start() { Start(10.0f, 10.0f); }
    void Start(float desiredAccuracyInMeters) { Start(desiredAccuracyInMeters, 10.0f); }
    CV_CLASS(LocationService, System::Object);
};

class Input final : public System::Object
{
public:
#include "ScriptingAPI/Members/InputMembers.h"
    static bool GetKey(int32_t key) { return GetKeyInt(key); }
    static bool GetKeyDown(int32_t key) { return GetKeyDownInt(key); }
    static bool GetKeyUp(int32_t key) { return GetKeyUpInt(key); }
    static bool GetKey(cv::Str name) { return GetKeyString(name); }
    static Vector3f get_mousePosition() { return INTERNAL_get_mousePosition(); }
    static Vector2f get_mouseScrollDelta() { return INTERNAL_get_mouseScrollDelta(); }
    // The latest accelerometer reading in the screen's frame (G), zero before any.
    static Vector3f get_acceleration() { return INTERNAL_get_acceleration(); }
    static Compass* get_compass() { return cv::New<Compass>(); }
    static LocationService* get_location() { return cv::New<LocationService>(); }
    // The touches of this frame ordered by slot, a new array each read (empty, never null, without
    // a finger): element i is GetTouch(i).
    static cv::Array<Touch>* get_touches();
    CV_CLASS(Input, System::Object, CV_METHODS(get_touches));
};
}  // namespace VexraEngine

#undef VEXRA_ROW
