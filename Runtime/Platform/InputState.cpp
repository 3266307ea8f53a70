/*
 * Holds one process-wide record each for motion, location, heading, the scripts' request and the
 * two service statuses. Data runs both ways: sensor updates flow from the shell to the scripts,
 * requests flow from the scripts to the shell. The getters for records return references to the
 * live globals, so a caller that needs a stable reading across an update must copy it.
 */
#include "Runtime/Platform/InputState.h"

namespace
{
// Used for both the initial value and the reset, so the two can't drift apart.
constexpr MotionState kStartMotion{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};

constinit MotionState g_Motion = kStartMotion;
constinit LocationState g_Location{};
constinit HeadingState g_Heading{};
constinit LocationRequest g_Request{};
constinit int32_t g_LocationStatus = 0, g_HeadingStatus = 0;
}  // namespace

void RequestLocationUpdates(bool on, float desiredAccuracy, float distanceFilter)
{
    g_Request.location = on;
    // Switching off leaves the last figures in place: a request of (true, 10, 5) followed by
    // (false, 0, 0) still reads 10 and 5.
    if (on)
    {
        g_Request.desiredAccuracy = desiredAccuracy;
        g_Request.distanceFilter = distanceFilter;
    }
}

void RequestHeadingUpdates(bool on)
{
    g_Request.heading = on;
}

const LocationRequest& GetLocationRequest()
{
    return g_Request;
}

void SetLocationServiceStatuses(int32_t location, int32_t heading)
{
    g_LocationStatus = location;
    g_HeadingStatus = heading;
}

int32_t GetLocationStatus()
{
    return g_LocationStatus;
}

int32_t GetHeadingStatus()
{
    return g_HeadingStatus;
}

void UpdateGyroRotationRate(float x, float y, float z)
{
    g_Motion.rotationRate = {x, y, z};
}

void UpdateDeviceRotationRate(float x, float y, float z)
{
    g_Motion.unbiasedRotationRate = {x, y, z};
}

void UpdateGravity(float x, float y, float z)
{
    g_Motion.gravity = {x, y, z};
}

void UpdateUserAcceleration(float x, float y, float z)
{
    g_Motion.userAcceleration = {x, y, z};
}

void UpdateAttitude(float x, float y, float z, float w)
{
    g_Motion.attitude = {x, y, z, w};
}

void UpdateLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                    float verticalAccuracy)
{
    // Filled by position, so the arguments must follow the field order of LocationState; two
    // swapped floats would still compile.
    g_Location = {timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void UpdateHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp)
{
    // The timestamp comes last here, while LocationState has it first.
    g_Heading = {magneticHeading, trueHeading, rawX, rawY, rawZ, timestamp};
}

const MotionState& GetMotionState()
{
    return g_Motion;
}

const LocationState& GetLocationState()
{
    return g_Location;
}

const HeadingState& GetHeadingState()
{
    return g_Heading;
}

void ResetInputState()
{
    g_Motion = kStartMotion;
    g_Location = {};
    g_Heading = {};
    // The empty braces bring back the member defaults, so accuracy and filter return to 1000 and
    // 500, not to zero.
    g_Request = {};
    g_LocationStatus = g_HeadingStatus = 0;
}
