/*
 * Turns sensor and location readings by the current content orientation and passes them to the
 * engine's input state. Accelerometer samples arrive through the motion manager's callback,
 * location and heading through the delegate functions. Vectors, quaternions and headings have
 * separate conversions, which ask GetContentOrientation anew at each call. One shared status pair
 * records how far the location services have got and is republished after it changes. The motion
 * manager and its queue exist only between IOSCoreMotionStart and IOSCoreMotionStop.
 */
#include "Classes/MotionSensors.h"

#include <cmath>
#include <memory>

#include "Classes/TouchTracking.h"
#include "Kits/UIKit/Motion.h"
#include "Runtime/Platform/InputState.h"

namespace
{
using OrientationSource = int32_t (*)();
constinit OrientationSource g_ContentOrientationSource = nullptr;
constinit LocationServiceStatus g_Status{};

struct Rotation
{
    float x, y, z, w;
};
// Turns about z: 3 and 4 are quarter turns in opposite directions, 2 is a half turn. A quaternion
// and its negative are the same rotation, so 3 equals (0, 0, -0.7071, 0.7071).
constexpr Rotation kRotation3{0, 0, 0.70710677f, -0.70710677f};
constexpr Rotation kRotation2{0, 0, 1, 0};
constexpr Rotation kRotation4{0, 0, -0.70710677f, -0.70710677f};
}  // namespace

void SetContentOrientationSource(int32_t (*source)())
{
    g_ContentOrientationSource = source;
}

int32_t GetContentOrientation()
{
    return g_ContentOrientationSource ? g_ContentOrientationSource() : 1;
}

void IOSReorientVector(float& x, float& y)
{
    // Copies, because the second assignment of a case still needs the old x: orientation 4 turns
    // (1, 0) into (0, -1).
    const float ox = x, oy = y;
    switch (GetContentOrientation())
    {
        case 2: x = -ox; y = -oy; break;
        case 3: x = -oy; y = ox; break;
        case 4: x = oy; y = -ox; break;
        default: break;
    }
}

void IOSReorientQuaternion(float& qx, float& qy, float& qz, float& qw)
{
    Rotation r;
    switch (GetContentOrientation())
    {
        case 2: r = kRotation2; break;
        case 3: r = kRotation3; break;
        case 4: r = kRotation4; break;
        default: return;
    }
    // The quaternion product q * r with the reading on the left; swapping the factors would give
    // another rotation. The locals are needed because each line reads all four old components.
    const float x = r.x * qw + r.w * qx + r.z * qy - r.y * qz;
    const float y = r.x * qz + r.w * qy + r.y * qw - r.z * qx;
    const float z = r.w * qz + r.z * qw + r.y * qx - r.x * qy;
    const float w = r.w * qw - r.x * qx - r.y * qy - r.z * qz;
    qx = x;
    qy = y;
    qz = z;
    qw = w;
}

float ReorientHeading(float degrees)
{
    float offset = 0;
    switch (GetContentOrientation())
    {
        case 2: offset = -180; break;
        case 3: offset = -270; break;
        case 4: offset = -90; break;
        default: break;
    }
    // std::fmod keeps the sign of its dividend, so 360 is added first: 10 degrees in orientation 3
    // gives 10 + 360 - 270 = 100, where the bare sum would be -260.
    return std::fmod(degrees + 360.0f + offset, 360.0f);
}

void HandleAccelerometerSample(double x, double y, double z, double timestamp)
{
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    IOSReorientVector(fx, fy);
    IOSQueueAcceleration(fx, fy, static_cast<float>(z), timestamp);
}

const LocationServiceStatus& GetLocationServiceStatus()
{
    return g_Status;
}

namespace
{
// The engine reads the statuses too (the scripts' location service).
void PublishStatus()
{
    SetLocationServiceStatuses(g_Status.location, g_Status.heading);
}
}  // namespace

void ResetLocationServiceStatus()
{
    g_Status = {};
    PublishStatus();
}

void IOSApplyLocationRequests(uikit::LocationManager& manager)
{
    const LocationRequest& request = GetLocationRequest();
    // Acts only when the request and the manager disagree, so repeated calls neither restart a
    // running service nor set status 2 back to 1. Accuracy and distance filter are passed on only
    // with a start.
    if (request.location != manager.IsUpdatingLocation())
    {
        if (request.location)
            manager.StartUpdatingLocation(request.desiredAccuracy, request.distanceFilter);
        else
            manager.StopUpdatingLocation();
        g_Status.location = request.location ? 1 : 0;
    }
    if (request.heading != manager.IsUpdatingHeading())
    {
        if (request.heading)
            manager.StartUpdatingHeading();
        else
            manager.StopUpdatingHeading();
        g_Status.heading = request.heading ? 1 : 0;
    }
    PublishStatus();
}

void LocationDidUpdate(double timestamp, double latitude, double longitude, double altitude,
                       double horizontalAccuracy, double verticalAccuracy)
{
    g_Status.location = 2;
    PublishStatus();
    UpdateLocation(timestamp, static_cast<float>(latitude), static_cast<float>(longitude), static_cast<float>(altitude),
                   static_cast<float>(horizontalAccuracy), static_cast<float>(verticalAccuracy));
}

void LocationDidUpdateHeading(double magneticHeading, double trueHeading, double rawX, double rawY, double rawZ,
                              double timestamp)
{
    g_Status.heading = 2;
    PublishStatus();
    float x = static_cast<float>(rawX), y = static_cast<float>(rawY);
    IOSReorientVector(x, y);
    UpdateHeading(ReorientHeading(static_cast<float>(magneticHeading)), ReorientHeading(static_cast<float>(trueHeading)),
                  x, y, static_cast<float>(rawZ), timestamp);
}

void LocationDidFail()
{
    // One failure report marks both services, whichever of them was running; a later update sets
    // its own status back to 2.
    g_Status.location = 3;
    g_Status.heading = 3;
    PublishStatus();
}

void IOSUpdateGyroData()
{
    // The gyroscope switch is off: the manager never holds gyroscope data or device motion, so
    // the readings are the starting values, turned like any reading.
    float v[4][3] = {};
    for (auto& r : v)
        IOSReorientVector(r[0], r[1]);
    float qx = 0, qy = 0, qz = 0, qw = 1;
    // The identity times r is r itself, so outside portrait the attitude handed over is the turn
    // alone, such as (0, 0, 1, 0) in orientation 2.
    IOSReorientQuaternion(qx, qy, qz, qw);
    UpdateGyroRotationRate(v[0][0], v[0][1], v[0][2]);
    UpdateDeviceRotationRate(v[1][0], v[1][1], v[1][2]);
    UpdateUserAcceleration(v[2][0], v[2][1], v[2][2]);
    UpdateGravity(v[3][0], v[3][1], v[3][2]);
    UpdateAttitude(qx, qy, qz, qw);
}

namespace
{
// Declared before the manager, which is given a raw pointer to it: destruction at exit runs in
// reverse order, so the queue outlives the manager.
std::unique_ptr<uikit::OperationQueue> g_MotionQueue;
std::unique_ptr<uikit::MotionManager> g_MotionManager;
}  // namespace

void IOSCoreMotionStart(int32_t accelerometerFrequency)
{
    if (!g_MotionQueue)
        g_MotionQueue = std::make_unique<uikit::OperationQueue>();
    // Only the call that makes the manager can start the accelerometer. After a first call with
    // frequency 0 the manager exists, but a later call with 60 returns early until
    // IOSCoreMotionStop has run.
    const bool created = !g_MotionManager;
    if (created)
        g_MotionManager = std::make_unique<uikit::MotionManager>();
    // The gyroscope and device-motion updates stay off.
    if (!created || !g_MotionManager->IsAccelerometerAvailable() || accelerometerFrequency <= 0)
        return;
    g_MotionManager->StartAccelerometerUpdates(g_MotionQueue.get(), [](const uikit::AccelerometerSample& s) {
        HandleAccelerometerSample(s.x, s.y, s.z, s.timestamp);
    });
    // The manager takes seconds between samples: 50 hertz becomes 0.02. The check above has ruled
    // out a division by zero.
    g_MotionManager->SetAccelerometerUpdateInterval(1.0f / static_cast<float>(accelerometerFrequency));
}

void IOSCoreMotionStop()
{
    if (g_MotionManager)
        g_MotionManager->StopAccelerometerUpdates();
    // The manager goes before the queue it was started with.
    g_MotionManager.reset();
    g_MotionQueue.reset();
}

bool IOSIsGyroAvailable()
{
    return g_MotionManager && g_MotionManager->IsGyroAvailable();
}

bool IOSIsCompassAvailable() { return uikit::LocationManager::IsHeadingAvailable(); }

uikit::MotionManager* GetMotionManager()
{
    return g_MotionManager.get();
}
