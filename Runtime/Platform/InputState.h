#pragma once
// The engine's copy of the device's motion sensors, location and compass heading: the shell's
// sensor code writes the latest reading of each, the engine's input interface reads them for the
// scripts. Every update replaces the whole record; nothing accumulates.
//
//     UpdateAttitude(0, 0, 0, 1);                  // from the shell, once a frame
//     const MotionState& m = GetMotionState();     // from the input interface
//
// Main thread (the shell's sensor callbacks and the readers both run there). The joystick side
// (forwarding to the input manager) lives with the shell's controller polling, which sees the
// input manager; this area sits below it.
#include <cstdint>

struct Vector3Record
{
    float x, y, z;
};

struct QuaternionRecord
{
    float x, y, z, w;
};

struct MotionState
{
    Vector3Record rotationRate;          // gyroscope, radians per second
    Vector3Record unbiasedRotationRate;  // device motion, radians per second
    Vector3Record gravity;               // G
    Vector3Record userAcceleration;      // G
    QuaternionRecord attitude;           // unit quaternion, (0, 0, 0, 1) before any update
};

struct LocationState
{
    double timestamp;  // seconds since 1970
    float latitude, longitude;  // degrees
    float altitude, horizontalAccuracy, verticalAccuracy;  // metres
};

struct HeadingState
{
    float magneticHeading, trueHeading;  // degrees
    float rawX, rawY, rawZ;              // microtesla
    double timestamp;                    // seconds since 1970
};

void UpdateGyroRotationRate(float x, float y, float z);
void UpdateDeviceRotationRate(float x, float y, float z);
void UpdateGravity(float x, float y, float z);
void UpdateUserAcceleration(float x, float y, float z);
void UpdateAttitude(float x, float y, float z, float w);
void UpdateLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                    float verticalAccuracy);
void UpdateHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp);

// What the scripts ask of the location service (updates on or off, the accuracy and distance
// filter in metres, compass updates on or off); the shell applies it at its next repaint.
struct LocationRequest
{
    bool location = false, heading = false;
    float desiredAccuracy = 1000, distanceFilter = 500;
};
void RequestLocationUpdates(bool on, float desiredAccuracy, float distanceFilter);
void RequestHeadingUpdates(bool on);
const LocationRequest& GetLocationRequest();
// The service's statuses as the shell reports them: 0 stopped, 1 initialising (started, no
// report yet), 2 running, 3 failed.
void SetLocationServiceStatuses(int32_t location, int32_t heading);
int32_t GetLocationStatus();
int32_t GetHeadingStatus();

const MotionState& GetMotionState();
const LocationState& GetLocationState();
const HeadingState& GetHeadingState();
// Back to the start-up values: zero vectors, the identity attitude, zero location and heading, no
// requests, both statuses stopped.
void ResetInputState();
