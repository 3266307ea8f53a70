#pragma once
// Engine classes and set-up shared by the serialization tests.
//
//   Object
//   +- SerializeTestObject (30001): an int, a float, a name, a list of ints, a strong pointer
//   +- LayoutTestObject (30002): four ints, for reading older stored layouts
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PPtr.h"

class SerializeTestObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(SerializeTestObject, Object)
public:
    SerializeTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Values(label) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override { m_Int = -1; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Target, "m_Target", kStrongPPtrMask);
    }

    int32_t m_Int = 0;
    float m_Float = 0;
    core::string m_Name;
    dynamic_array<int32_t> m_Values;
    PPtr<Object> m_Target;
    int32_t m_AwakeOrder = 0;
    static int32_t s_AwakeCounter;
};

class LayoutTestObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(LayoutTestObject, Object)
public:
    LayoutTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_A, "m_A");
        transfer.Transfer(m_B, "m_B");
        transfer.Transfer(m_C, "m_C");
        transfer.Transfer(m_D, "m_D");
    }

    int32_t m_A = 0;
    int32_t m_B = 0;
    int32_t m_C = 0;
    int32_t m_D = 77;
};

inline constexpr int32_t kSerializeTestClassID = 30001;
inline constexpr int32_t kLayoutTestClassID = 30002;

// Registry with Object and the test classes, the object model and the file system (once per
// process).
void EnsureSerializeTestEnvironment();
// Deletes every object of the test classes.
void DeleteSerializeTestObjects();

// A fresh directory for the files of one test.
std::string MakeTestDirectory();
// Removes what MakeTestDirectory made, with everything the test wrote into it.
void RemoveTestDirectory(const std::string& path);
