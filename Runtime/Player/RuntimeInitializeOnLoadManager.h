#pragma once
// RuntimeInitializeOnLoadManager (class 300, manager slot 19): the script methods the player calls
// by itself around the first scene load, stored with the global managers. Two order lists run
// before the first scene's objects are awakened (the engine's assemblies first, then the game's),
// two after that scene has loaded. Each entry is resolved afresh by assembly, namespace, class and
// method name and invoked as a static method without arguments.
//
// Stored form (version 1): "m_AssemblyNames", "m_NamespaceNames" (string vectors, align),
// "m_ClassInfos", "m_ClassMethodInfos" (align after each), then the four int vectors
// "m_BeforeVexraMethodExecutionOrders", "m_AfterVexraMethodExecutionOrders",
// "m_BeforeMethodExecutionOrders", "m_AfterMethodExecutionOrders", align, align.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/GameManager.h"

struct RuntimeInitializeClassInfo
{
    int32_t assemblyNameIndex = 0;
    int32_t namespaceIndex = 0;
    core::string className;
    int32_t numOfMethods = 0;
    int32_t methodIndex = 0;
    bool isVexraClass = false;

    static const char* GetTypeString() { return "ClassInfo"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4 * 5 + 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct RuntimeInitializeMethodInfo
{
    int32_t classIndex = 0;
    core::string methodName;
    int32_t orderNumber = 0;

    static const char* GetTypeString() { return "ClassMethodInfo"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4 * 3;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
public:
    RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;

    void AwakeFromLoad(AwakeFromLoadMode) override {}

    // Before (true): the engine's "before" list, then the game's; after (false): the "after" lists.
    void ExecuteInitializeOnLoad(bool beforeSceneLoad);
    // Runs one order list in stored order. An index outside its table is reported and skipped.
    void ExecuteMethods(const dynamic_array<int32_t>& order);

    // The tables, for the build tools and the tests.
    dynamic_array<core::string>& GetAssemblyNames() { return m_AssemblyNames; }
    dynamic_array<core::string>& GetNamespaceNames() { return m_NamespaceNames; }
    dynamic_array<RuntimeInitializeClassInfo>& GetClassInfos() { return m_ClassInfos; }
    dynamic_array<RuntimeInitializeMethodInfo>& GetMethodInfos() { return m_MethodInfos; }
    dynamic_array<int32_t>& GetBeforeVexraOrder() { return m_BeforeVexraOrder; }
    dynamic_array<int32_t>& GetAfterVexraOrder() { return m_AfterVexraOrder; }
    dynamic_array<int32_t>& GetBeforeOrder() { return m_BeforeOrder; }
    dynamic_array<int32_t>& GetAfterOrder() { return m_AfterOrder; }

    static void InitializeClass();
    static void CleanupClass();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    virtual void RuntimeInitializeOnLoadReserved() {}

private:
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<RuntimeInitializeClassInfo> m_ClassInfos;
    dynamic_array<RuntimeInitializeMethodInfo> m_MethodInfos;
    dynamic_array<int32_t> m_BeforeVexraOrder;
    dynamic_array<int32_t> m_AfterVexraOrder;
    dynamic_array<int32_t> m_BeforeOrder;
    dynamic_array<int32_t> m_AfterOrder;
};

// The manager of slot 19 (expected to exist) and the same or null.
RuntimeInitializeOnLoadManager& GetRuntimeInitializeOnLoadManager();
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerIfExists();
