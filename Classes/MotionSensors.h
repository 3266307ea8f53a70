#pragma once
// The device's motion and location readings turned into the frame of the game view's content
// orientation (x and y follow the game's screen, not the housing) and handed to the engine: every
// accelerometer sample to the acceleration queue of the touch step, the gyroscope records once per
// input pass, location and heading into the engine's input state.
//
//     SetContentOrientationSource([] { return gameView.contentOrientation; });
//     IOSReorientVector(x, y);          // (1, 0) in orientation 3 -> (0, 1)
//
// Content orientation codes: 1 portrait, 2 upside down, 3 landscape left, 4 landscape right; any
// other value converts like portrait. The accelerometer handler runs on the motion queue's thread
// and only queues its sample; everything else is main-thread.
#include <cstdint>

namespace uikit
{
class LocationManager;
class MotionManager;
}

// Where the content orientation is read at each conversion; unset, portrait.
void SetContentOrientationSource(int32_t (*source)());
int32_t GetContentOrientation();

void IOSReorientVector(float& x, float& y);
void IOSReorientQuaternion(float& x, float& y, float& z, float& w);
// A compass heading in degrees turned the same way (in [0, 360)).
float ReorientHeading(float degrees);

// The accelerometer sample handler: turned and appended with IOSQueueAcceleration.
void HandleAccelerometerSample(double x, double y, double z, double timestamp);

// Location service statuses: 0 stopped, 1 initialising (started, no report yet), 2 running (an
// update arrived), 3 failed; each change is also handed to the engine (SetLocationServiceStatuses).
struct LocationServiceStatus
{
    int32_t location = 0, heading = 0;
};
const LocationServiceStatus& GetLocationServiceStatus();
void ResetLocationServiceStatus();
// The location delegate's three reports.
void LocationDidUpdate(double timestamp, double latitude, double longitude, double altitude,
                       double horizontalAccuracy, double verticalAccuracy);
void LocationDidUpdateHeading(double magneticHeading, double trueHeading, double rawX, double rawY, double rawZ,
                              double timestamp);
void LocationDidFail();
// Starts or stops the manager's location and compass updates as the scripts last asked
// (Runtime/Platform/InputState.h): a start makes the status initialising, a stop stopped.
void IOSApplyLocationRequests(uikit::LocationManager& manager);

// The gyroscope records for this pass: zero vectors and the identity attitude while the gyroscope
// and device-motion updates are off (they are never started).
void IOSUpdateGyroData();

// Starts the accelerometer at `accelerometerFrequency` hertz (the player setting; 0 or less leaves
// it off) with the process's motion manager and queue, made by the first call; a second call
// changes nothing. Stop ends the updates and drops both.
void IOSCoreMotionStart(int32_t accelerometerFrequency);
void IOSCoreMotionStop();
// The sensors the kit's device has: a gyroscope only once the motion manager exists and reports
// one; the compass from the location manager class (the engine's device facts read both).
bool IOSIsGyroAvailable();
bool IOSIsCompassAvailable();
// The process's motion manager (null before the first start; scenarios feed it samples).
uikit::MotionManager* GetMotionManager();
