#pragma once
// What animation curves bind to: the curve's generic binding (transform path and attribute
// hashes), the bound curve record that remembers the target, and the interface through which a
// module exposes native properties of its classes as custom bindings.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TypeRegistry.h"

class Object;
struct ClassType;

// A stored class id (a "Type*" of 4 bytes, or an integer of any width; all ones is -1) read by the
// checked reader, which would otherwise convert a stored integer into the type record's pointer.
// An id no class registered gets its placeholder type, which keeps the id. False, classID
// unchanged, when the stored data lacks the field.
template <class CheckedReader>
bool ReadCheckedClassID(CheckedReader& reader, const char* name, int32_t& classID)
{
    if (reader.BeginTransfer(name, "Type*", nullptr, true) == 0)
        return false;
    uint64_t value = 0;
    uint64_t storedBits = 0;
    if (std::strcmp(reader.GetCurrentStoredNode().Type(), "Type*") == 0)
        reader.TransferBasicData(classID);
    else if (ReadCurrentStoredInteger(reader, value, storedBits))
        classID = (value & storedBits) == storedBits ? -1 : static_cast<int32_t>(value);
    reader.EndTransfer();
    if (classID != -1 && FindTypeByClassID(classID) == nullptr)
        FindOrCreateTypeByClassID(classID);
    return true;
}

// A curve's address: hashes of the transform path and of the attribute.
//
// Stored form ("GenericBinding", version 2): "path", "attribute" (unsigned int), "script"
// (PPtr<Object>), "typeID" (int), "customType", "isPPtrCurve" (UInt8), aligned to 4: 28 bytes.
// Version 1 stored the class as "classID" ("Type*"), read as the same persistent id.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t script = 0;        // instance id of the script asset, for script fields
    int32_t typeID = -1;       // persistent class id of the target; -1 for none
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;   // the curve animates an object reference

    static constexpr uint32_t kMinimumStreamedSize = 28;
    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        PPtr<Object> scriptPointer = PPtr<Object>::FromInstanceID(script);
        transfer.Transfer(scriptPointer, "script");
        script = scriptPointer.GetInstanceID();
        // Only the checked read knows a stored version.
        if constexpr (requires { transfer.GetCurrentStoredNode(); })
        {
            if (transfer.IsStoredVersionAtMost(1))
                ReadCheckedClassID(transfer, "classID", typeID);
            else
                transfer.Transfer(typeID, "typeID");
        }
        else
            transfer.Transfer(typeID, "typeID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
        transfer.Align();
    }

};

// The result of binding one generic binding.
struct BoundCurve
{
    // The bound value's address inside the target; a custom binding stores its own word here
    // (GenericPropertyBinding: the property index).
    void* targetPtr = nullptr;
    int32_t bindType = 0;      // 0 unbound; 5 float; 6 byte bool; 7 active flag; 9 reference; 20..30 custom
    class IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};

// A custom binding. No destructor: bindings are static records of their modules.
class IAnimationBinding
{
public:
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // Claims an attribute of a class this binding is registered for; may rewrite the binding's
    // attribute to its own code. False: not handled.
    virtual bool GenerateBinding(const core::string& attribute, bool isPPtrCurve, GenericBinding& binding) const = 0;
    // Binds a claimed binding on a target: fills the bound curve's target word and answers the
    // value's class (null: cannot bind).
    virtual const ClassType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    virtual core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const = 0;
    virtual core::string CurveAttributeToSerializedPath(const GenericBinding& binding) const = 0;

protected:
    ~IAnimationBinding() = default;
};
