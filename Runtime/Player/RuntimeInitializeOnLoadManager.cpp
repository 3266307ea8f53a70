/*
 * Runs the script methods that a build lists for the time before and after the first scene loads.
 * The stored order lists hold indices into a method table, whose rows point to a class table,
 * whose rows point to assembly and namespace names; ExecuteMethods follows that chain and invokes
 * what it finds. The "before" lists are started by a scene callback that InitializeClass
 * registers, the "after" lists by a call to ExecuteInitializeOnLoad(false). Bad indices are
 * reported and skipped, so one damaged entry does not stop the rest.
 */
#include "Runtime/Player/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(RuntimeInitializeOnLoadManager)

namespace
{
// The first scene load (mode 2) and its counterpart (mode 4) run the "before" lists.
void OnSceneLoadBeforeAwake(int32_t /*sceneHandle*/, AwakeFromLoadQueue& /*queue*/, int32_t loadMode)
{
    if (loadMode != 2 && loadMode != 4)
        return;
    // The manager is looked up at the time of the load and may be missing, in which case there is
    // nothing to run.
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerIfExists())
        manager->ExecuteInitializeOnLoad(true);
}

// The sign is tested before the cast to an unsigned type. A table of 3 entries accepts 0 to 2; -1
// and 3 are refused, and an empty table refuses everything.
template <class T>
bool InTable(int32_t index, const dynamic_array<T>& table)
{
    return index >= 0 && static_cast<size_t>(index) < table.size();
}

void ReportOutOfRange(const char* what, int32_t index, size_t count)
{
    const core::string message = Format("RuntimeInitializeOnLoadManager: %s index %d is outside its table of %d entries; "
                                        "the entry is skipped.",
                                        what, index, static_cast<int>(count));
    ErrorString(message.c_str());
}
}  // namespace

// Reading and writing share this function, so the order of the fields and the places of the Align
// calls are the stored layout. Moving one shifts what is read after it.
template <class TransferFunction>
void RuntimeInitializeClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(assemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(namespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(className, "m_ClassName");
    transfer.Align();
    transfer.Transfer(numOfMethods, "m_NumOfMethods");
    transfer.Transfer(methodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(isVexraClass, "m_IsVexraClass");
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(classIndex, "m_ClassIndex");
    transfer.Transfer(methodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(orderNumber, "m_OrderNumber");
    transfer.Align();
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_AssemblyNames(label),
      m_NamespaceNames(label),
      m_ClassInfos(label),
      m_MethodInfos(label),
      m_BeforeVexraOrder(label),
      m_AfterVexraOrder(label),
      m_BeforeOrder(label),
      m_AfterOrder(label)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    // The stored name differs from the member's name, here and for the order lists below. The
    // strings belong to the data format and must stay when a member is renamed.
    transfer.Transfer(m_MethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeVexraOrder, "m_BeforeVexraMethodExecutionOrders");
    transfer.Transfer(m_AfterVexraOrder, "m_AfterVexraMethodExecutionOrders");
    transfer.Transfer(m_BeforeOrder, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterOrder, "m_AfterMethodExecutionOrders");
    transfer.Align();
    transfer.Align();
}

// The engine's own list runs to its end before the other list starts, so those later methods can
// rely on what the engine's methods set up.
void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(bool beforeSceneLoad)
{
    // Copies: a method may in principle reach the manager again.
    dynamic_array<int32_t> first(beforeSceneLoad ? m_BeforeVexraOrder : m_AfterVexraOrder, MemLabel::TempAlloc);
    ExecuteMethods(first);
    // Copied after the first list has run, so a change its methods made to this list is still
    // seen.
    dynamic_array<int32_t> second(beforeSceneLoad ? m_BeforeOrder : m_AfterOrder, MemLabel::TempAlloc);
    ExecuteMethods(second);
}

// The position in the list is the order of execution; the orderNumber of a method is not
// consulted. An entry 4 may lead to m_MethodInfos[4] with classIndex 2, then to m_ClassInfos[2],
// whose two indices give the assembly and the namespace.
void RuntimeInitializeOnLoadManager::ExecuteMethods(const dynamic_array<int32_t>& order)
{
    // May be null. The loop still runs then, so bad indices are reported, but no method is
    // invoked.
    MonoManager* scripting = GetMonoManagerIfExists();
    const size_t count = order.size();
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t methodIndex = order[i];
        if (!InTable(methodIndex, m_MethodInfos))
        {
            ReportOutOfRange("method", methodIndex, m_MethodInfos.size());
            continue;
        }
        // This reference and the one to the class stay unused after the invocation and are fetched
        // anew for the next entry, so a method that changes the tables does not leave the loop
        // with a dangling one.
        const RuntimeInitializeMethodInfo& method = m_MethodInfos[static_cast<size_t>(methodIndex)];
        if (!InTable(method.classIndex, m_ClassInfos))
        {
            ReportOutOfRange("class", method.classIndex, m_ClassInfos.size());
            continue;
        }
        const RuntimeInitializeClassInfo& info = m_ClassInfos[static_cast<size_t>(method.classIndex)];
        if (!InTable(info.assemblyNameIndex, m_AssemblyNames))
        {
            ReportOutOfRange("assembly name", info.assemblyNameIndex, m_AssemblyNames.size());
            continue;
        }
        if (!InTable(info.namespaceIndex, m_NamespaceNames))
        {
            ReportOutOfRange("namespace", info.namespaceIndex, m_NamespaceNames.size());
            continue;
        }
        if (scripting == nullptr)
            continue;
        // A class or method that cannot be found is passed over without a message, unlike an index
        // outside its table.
        ScriptingClassPtr klass =
            scripting->FindClassInAssemblies(m_AssemblyNames[static_cast<size_t>(info.assemblyNameIndex)].c_str(),
                                             m_NamespaceNames[static_cast<size_t>(info.namespaceIndex)].c_str(),
                                             info.className.c_str());
        if (klass == nullptr)
            continue;
        ScriptingMethodPtr found = ScriptingClass::FindMethod(klass, method.methodName.c_str(), -1);
        if (found == nullptr)
            continue;
        ScriptingInvocation invocation(found);
        // The result of the call is not looked at, so logging is how an exception thrown by the
        // script method becomes visible.
        invocation.logException = true;
        invocation.Invoke();
    }
}

// Without this registration the "before" lists do not run. CleanupClass must unregister the same
// function.
void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GetGlobalCallbackArrays().beforeSceneAwake.Register(&OnSceneLoadBeforeAwake);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GetGlobalCallbackArrays().beforeSceneAwake.Unregister(&OnSceneLoadBeforeAwake);
}

RuntimeInitializeOnLoadManager& GetRuntimeInitializeOnLoadManager()
{
    // Casts without checking slot or class, so it requires the manager to be present; the variant
    // below tests both and returns null.
    return *static_cast<RuntimeInitializeOnLoadManager*>(GetGameManager(kRuntimeInitializeOnLoadManager));
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerIfExists()
{
    Object* manager = GetGameManagerIfExists(kRuntimeInitializeOnLoadManager);
    return manager != nullptr && manager->Is<RuntimeInitializeOnLoadManager>()
               ? static_cast<RuntimeInitializeOnLoadManager*>(manager)
               : nullptr;
}
