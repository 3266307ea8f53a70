#pragma once
// The curve records of a clip and its events, as the clip stores them:
//   "QuaternionCurve": "curve" (quaternion AnimationCurve), "path" (transform path below the root)
//   "Vector3Curve":    "curve" (three-float AnimationCurve), "path"
//   "FloatCurve":      "curve", "attribute" (property name), "path", "classID" ("Type*"), "script"
//   "PPtrCurve":       "curve" (vector of "PPtrKeyframe": "time", "value"), "attribute", "path",
//                      "classID", "script"
//   "AnimationEvent":  "time", "functionName", "data", "objectReferenceParameter",
//                      "floatParameter", "intParameter", "messageOptions"
// "classID" is held as the engine's type record (null for none) and stored as its persistent id
// (-1 for none); an id no module registers reads as its placeholder type and writes back unchanged.
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Objects/PPtr.h"

struct ClassType;
class MonoScript;

// The type record of a stored class id: -1 none, else the registered type or its placeholder.
const ClassType* ResolveStoredClassID(int32_t classID);

// "classID" in each kind (the checked read accepts any stored integer width).
template <class TransferFunction>
void TransferClassID(TransferFunction& transfer, const ClassType*& type, const char* name);

struct QuaternionCurve
{
    AnimationCurveQuat curve{MemLabel::Animation};
    core::string path{MemLabel::Animation};
    // Not stored: see FloatCurve::curveIDHash.
    uint32_t curveIDHash = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Vector3Curve
{
    AnimationCurveVec3 curve{MemLabel::Animation};
    core::string path{MemLabel::Animation};
    // Not stored: see FloatCurve::curveIDHash.
    uint32_t curveIDHash = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Vector3Curve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct FloatCurve
{
    AnimationCurve curve{MemLabel::Animation};
    core::string attribute{MemLabel::Animation};
    core::string path{MemLabel::Animation};
    const ClassType* classID = nullptr;
    PPtr<MonoScript> script;
    // Not stored: the binding key of path and attribute, taken by the first rebind that meets the
    // record and kept until the clip's range is invalidated (a load, or code that edited curves).
    uint32_t curveIDHash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static constexpr uint32_t kMinimumStreamedSize = 16;
    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    dynamic_array<PPtrKeyframe> curve{MemLabel::Animation};
    core::string attribute{MemLabel::Animation};
    core::string path{MemLabel::Animation};
    const ClassType* classID = nullptr;
    PPtr<MonoScript> script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AnimationEvent
{
    float time = 0.0f;
    core::string functionName{MemLabel::Animation};
    core::string data{MemLabel::Animation};
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};
