#pragma once
// NamedObject: the base of every asset class that carries a name (materials, meshes, textures,
// shaders, text assets, audio clips, motions, ...). Its one field is the name, a ConstantString:
// built-in names share the common-string buffer, others are reference-counted copies.
//
// Stored form: "m_Name" (string).
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/ConstantString.h"

class NamedObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(NamedObject, Object)
public:
    NamedObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // Stores the text with the object's label; the same text (byte for byte) changes nothing, so
    // the name keeps sharing what it shared.
    void SetName(const char* name) override;
    const ConstantString& GetNameString() const { return m_Name; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ConstantString m_Name;
};
