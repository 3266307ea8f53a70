/*
 * Packs the state of a rigid body, transform, legacy animation or script behaviour through a
 * StatePacker, and applies what was read back to the object. An observer looks its object up by
 * instance id on each call and hands it to the serialiser for its kind. The same sequence of
 * packer calls serves both directions, and that sequence is the message layout: values carry no
 * tags, so both peers must run it in the same order. The built-in kinds gather values into locals
 * and write to the object only after the last value has passed through the packer.
 */
#include "Runtime/Networking/Legacy/NetworkViewSerializers.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationStateNetworkProvider.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Networking/Legacy/NetworkScriptInvocation.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/StatePacker.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// The packer works on float arrays, so the vector goes through one. Writing leaves the array as it
// was; reading replaces the components.
void SerializeVector(StatePacker& packer, Vector3f& v, float precision)
{
    float xyz[3] = {v.x, v.y, v.z};
    packer.SerializeVector3(xyz, precision);
    v = Vector3f(xyz[0], xyz[1], xyz[2]);
}

void SerializeRotation(StatePacker& packer, Quaternionf& q)
{
    float xyzw[4] = {q.x, q.y, q.z, q.w};
    packer.SerializeQuaternion(xyzw, kNetworkRotationPrecision);
    q = Quaternionf(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

bool IsFiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A received rotation as a unit quaternion: non-finite or zero ones read as identity.
Quaternionf UnitRotation(const Quaternionf& q)
{
    // A NaN or infinite component makes the length non-finite, and a length near zero would blow
    // up the division. Otherwise (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1). Components
    // are unpacked one by one, so even a good stream can give a quaternion slightly off unit
    // length.
    const float length = Magnitude(q);
    if (!std::isfinite(length) || length < 1e-6f)
        return Quaternionf(0, 0, 0, 1);
    return q / length;
}
}  // namespace

bool SerializeRigidbodyState(Rigidbody& body, StatePacker& packer)
{
    // The locals start from the body's own values: what a writer sends and, when reading without a
    // new-state record, what remains where the stream runs out.
    Vector3f position = body.GetPosition(), velocity = body.GetVelocity(), angular = body.GetAngularVelocity();
    Quaternionf rotation = body.GetRotation();
    SerializeVector(packer, position, kNetworkVectorPrecision);
    SerializeRotation(packer, rotation);
    SerializeVector(packer, velocity, kNetworkVectorPrecision);
    SerializeVector(packer, angular, kNetworkVectorPrecision);
    if (packer.IsReading())
    {
        body.SetPosition(position);
        body.SetRotation(UnitRotation(rotation));
        body.SetVelocity(velocity);
        body.SetAngularVelocity(angular);
    }
    // Only writing raises this flag, so a fresh packer that reads returns false here even when the
    // body was moved.
    return packer.IsChanged();
}

namespace
{
struct LocalPose
{
    Vector3f position, scale;
    Quaternionf rotation;
};

LocalPose SerializeLocalPose(Transform& transform, StatePacker& packer)
{
    LocalPose pose{transform.GetLocalPosition(), transform.GetLocalScale(), transform.GetLocalRotation()};
    // Scale is packed last although the struct declares it before rotation; peers must share this
    // packing order, not the field order.
    SerializeVector(packer, pose.position, kNetworkVectorPrecision);
    SerializeRotation(packer, pose.rotation);
    SerializeVector(packer, pose.scale, kNetworkVectorPrecision);
    return pose;
}
}  // namespace

bool WriteTransformState(Transform& transform, StatePacker& packer)
{
    SerializeLocalPose(transform, packer);
    return packer.IsChanged();
}

bool ReadTransformState(Transform& transform, StatePacker& packer)
{
    const LocalPose pose = SerializeLocalPose(transform, packer);
    // A non-finite position or scale from a peer would spread through the hierarchy: keep the
    // transform's own.
    const Vector3f position = IsFiniteVector(pose.position) ? pose.position : transform.GetLocalPosition();
    const Vector3f scale = IsFiniteVector(pose.scale) ? pose.scale : transform.GetLocalScale();
    transform.SetLocalTRS(position, UnitRotation(pose.rotation), scale);
    return packer.IsChanged();
}

bool SerializeAnimationState(Animation& animation, StatePacker& packer)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    if (provider == nullptr)
        return false;
    const int32_t count = provider->GetStateCount(animation);
    if (count <= 0)
        return packer.IsChanged();
    // Records lie back to back. In each, byte 0 is the enabled flag, bytes 4 to 7 the weight and
    // bytes 8 to 11 the time.
    const size_t bytes = size_t(count) * kAnimationStateRecordSize;
    constexpr size_t kStackBytes = 2000;
    uint8_t stackRecords[kStackBytes];
    std::unique_ptr<uint8_t[]> heapRecords;
    uint8_t* records = stackRecords;
    // Up to 1999 bytes stay on the stack; from 2000 on the records go to the heap, which the
    // unique_ptr frees on return.
    if (bytes >= kStackBytes)
    {
        heapRecords.reset(new uint8_t[bytes]());
        records = heapRecords.get();
    }
    // Reading starts from the states' own records too: values a short stream leaves unread and
    // bytes 1..3 stay as they are.
    provider->SaveStates(animation, records, count);
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t* record = records + size_t(i) * kAnimationStateRecordSize;
        bool enabled = record[0] != 0;
        float weight, time;
        std::memcpy(&weight, record + 4, 4);
        std::memcpy(&time, record + 8, 4);
        packer.SerializeBool(enabled);
        packer.SerializeFloat(weight, kNetworkAnimationPrecision);
        packer.SerializeFloat(time, kNetworkAnimationPrecision);
        record[0] = enabled ? 1 : 0;
        std::memcpy(record + 4, &weight, 4);
        std::memcpy(record + 8, &time, 4);
    }
    // The states are loaded in one go after the loop; when writing, the changed records are simply
    // dropped.
    if (packer.IsReading())
        provider->LoadStates(animation, records, count);
    return packer.IsChanged();
}

void ObservedComponent::SerializeState(StatePacker& packer, const NetworkMessageInfo*)
{
    Object* object = Object::IDToPointer(m_Component);
    if (object == nullptr)
        return;
    // The serialisers' results are dropped here; a caller takes the changed flag from the packer
    // itself, as NetworkViewState::WriteState does.
    if (object->Is<Rigidbody>())
        SerializeRigidbodyState(*static_cast<Rigidbody*>(object), packer);
    else if (object->Is<Transform>())
    {
        if (packer.IsReading())
            ReadTransformState(*static_cast<Transform*>(object), packer);
        else
            WriteTransformState(*static_cast<Transform*>(object), packer);
    }
    else if (object->Is<Animation>())
        SerializeAnimationState(*static_cast<Animation*>(object), packer);
    else if (m_Manager != nullptr)
        m_Manager->NetworkLogError(m_ViewInstanceID,
                                   "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                                   object->GetClassName());
}

bool SerializeScriptState(MonoBehaviour& behaviour, StatePacker& packer, const NetworkMessageInfo& info)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    ScriptingObject* instance = behaviour.GetInstance();
    ScriptingMethodPtr method = behaviour.GetMethod(kSerializeNetView);
    ScriptingClassPtr streamClass = GetCoreScriptingClasses().bitStream;
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || instance == nullptr || method == nullptr ||
        streamClass == nullptr)
        return packer.IsChanged();
    ScriptingObject* stream = Scripting::NewObjectNoException(streamClass);
    if (stream == nullptr)
        return packer.IsChanged();
    // The script's stream wrapper only borrows the packer, which belongs to the caller and may be
    // gone once this call returns.
    Scripting::SetNativePointerOfWrapper(stream, &packer);
    NetworkMessageInfoValue value{info.timestamp, info.sender, info.viewID};
    ScriptingInvocation call;
    call.InitForObject(instance, method);
    call.instanceID = behaviour.GetInstanceID();
    call.AddObject(stream);
    // Passed by address, so value must stay alive until Invoke returns.
    call.AddObject(static_cast<void*>(&value));
    call.Invoke();  // an exception is logged against the behaviour
    Scripting::SetNativePointerOfWrapper(stream, nullptr);
    return packer.IsChanged();
}

void ScriptStateObserver::SerializeState(StatePacker& packer, const NetworkMessageInfo* info)
{
    Object* object = Object::IDToPointer(m_Behaviour);
    if (object == nullptr || !object->Is<MonoBehaviour>())
        return;
    // Stands in when no info is given: time stamp -1, sender -1 and an unassigned view id.
    const NetworkMessageInfo none;
    SerializeScriptState(*static_cast<MonoBehaviour*>(object), packer, info != nullptr ? *info : none);
}
