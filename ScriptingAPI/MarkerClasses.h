#pragma once
// The engine assembly's classes that the native side looks up by name and reads nothing of but
// their presence: attributes that change how it treats a script class or field, the serializer's
// callback interface, and the records the animation side knows by name. A class missing here is
// "not found" at start-up and the native feature that asks for it is skipped, so every row of the
// native class tables that names one of these must find it (MonoTests checks the tables).
//
// Attributes are attached with the class builder, the way the serializer then finds them:
//
//     CV_CLASS(Door, MonoBehaviour, CV_PRIVATE(m_open), cvb.MemberAttribute(SerializeField::StaticClass()))
//
// and a class whose stored form needs fixing up before a write or after a read declares the
// interface and registers its own two methods (the serializer calls them by name):
//
//     CV_CLASS(Door, MonoBehaviour, CV_METHODS(OnBeforeSerialize, OnAfterDeserialize),
//              VEXRA_SERIALIZATION_CALLBACKS)
//
// Kinds: field and class attributes (serialization), class attributes (animator behaviours, the
// editor's menu, assemblies), the job system's container attributes (VexraEngine.Collections),
// value records (the animation side's bones).
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "ScriptingAPI/EngineNamespace.h"
#include "ScriptingAPI/VectorClasses.h"

namespace VexraEngine
{
// On a non-public field: the serializer stores it as it stores public ones.
class SerializeField final : public System::Attribute
{
public:
    CV_CLASS(SerializeField, System::Attribute);
};

// On a class: every field of the class is stored, public or not (the older form of SerializeField).
class SerializePrivateVariables final : public System::Attribute
{
public:
    CV_CLASS(SerializePrivateVariables, System::Attribute);
};

// On a scriptable object's class: its assets are stored in the binary form even where text is
// the default.
class PreferBinarySerialization final : public System::Attribute
{
public:
    CV_CLASS(PreferBinarySerialization, System::Attribute);
};

// The serializer's callbacks: OnBeforeSerialize runs before an object of an implementing class is
// written, OnAfterDeserialize after it has been filled from stored data (on the loading thread:
// neither may touch other engine objects).
class ISerializationCallbackReceiver : public System::Interface
{
public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
    CV_INTERFACE(ISerializationCallbackReceiver, CV_METHODS(OnBeforeSerialize, OnAfterDeserialize));

protected:
    ~ISerializationCallbackReceiver() = default;
};

// On an animator state's behaviour class: one instance serves every animator that plays the state
// instead of one copy per animator.
class SharedBetweenAnimatorsAttribute final : public System::Attribute
{
public:
    CV_CLASS(SharedBetweenAnimatorsAttribute, System::Attribute);
};

// On a method of a script class: the editor lists it in the component's context menu under the
// attribute's text. The player never calls it.
class ContextMenu final : public System::Attribute
{
public:
    CV_CLASS(ContextMenu, System::Attribute);
};

// On an assembly: its scripts are the editor's; the player attaches none of them.
class AssemblyIsEditorAssembly final : public System::Attribute
{
public:
    CV_CLASS(AssemblyIsEditorAssembly, System::Attribute);
};

// A humanoid bone's mapping as the animation side reads it: the skeleton's bone name, the human
// bone it stands for, and the 48 bytes of its limit (the native side's own layout).
struct HumanBone
{
    cv::Str m_BoneName;
    cv::Str m_HumanName;
    uint8_t limit[48] = {};
    cv::Str get_boneName() const { return m_BoneName; }
    void set_boneName(cv::Str value) { m_BoneName = value; }
    cv::Str get_humanName() const { return m_HumanName; }
    void set_humanName(cv::Str value) { m_HumanName = value; }
    CV_STRUCT(HumanBone, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
              CV_SERIALIZED(m_BoneName, m_HumanName), CV_NATIVE(limit),
              CV_METHODS(get_boneName, set_boneName, get_humanName, set_humanName));
};

// A skeleton bone's rest pose: its name, its parent's name, and its local position, rotation and
// scale.
struct SkeletonBone
{
    cv::Str name;
    cv::Str parentName;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    CV_STRUCT(SkeletonBone, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
              CV_SERIALIZED(name, parentName, position, rotation, scale));
};

// Registers the classes above and those of VexraEngine.Collections below.
void RegisterMarkerClasses(cv::Image* image);
}  // namespace VexraEngine

// An implementing class's declaration of the serializer's callback interface (the class registers
// its two methods itself; the interface is found by name, so the class needs no C++ base for it).
#define VEXRA_SERIALIZATION_CALLBACKS \
    CV_BUILDER(cvBuilder.Implements<::VexraEngine::ISerializationCallbackReceiver>())

namespace VexraEngine::Collections
{
CV_NAMESPACE("VexraEngine.Collections");

// The job system's container attributes: a native container type, the writes it supports across
// jobs, how a job may touch a container field, and a container a job frees when it completes.
class NativeContainerAttribute final : public System::Attribute
{
public:
    CV_CLASS(NativeContainerAttribute, System::Attribute);
};
class NativeContainerSupportsAtomicWriteAttribute final : public System::Attribute
{
public:
    CV_CLASS(NativeContainerSupportsAtomicWriteAttribute, System::Attribute);
};
class NativeContainerSupportsMinMaxWriteRestrictionAttribute final : public System::Attribute
{
public:
    CV_CLASS(NativeContainerSupportsMinMaxWriteRestrictionAttribute, System::Attribute);
};
class ReadOnlyAttribute final : public System::Attribute
{
public:
    CV_CLASS(ReadOnlyAttribute, System::Attribute);
};
class ReadWriteAttribute final : public System::Attribute
{
public:
    CV_CLASS(ReadWriteAttribute, System::Attribute);
};
class WriteOnlyAttribute final : public System::Attribute
{
public:
    CV_CLASS(WriteOnlyAttribute, System::Attribute);
};
class DeallocateOnJobCompletionAttribute final : public System::Attribute
{
public:
    CV_CLASS(DeallocateOnJobCompletionAttribute, System::Attribute);
};
}  // namespace VexraEngine::Collections
