/*
 * Answers attribute questions about a script class by calling managed static helpers. The queries
 * take a method from the core class table, pass the class's type object through CallHelper and
 * convert what comes back. They are static and use no state of the instance held in gManager.
 */
#include "Runtime/Mono/ManagedAttributeManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
ManagedAttributeManager* gManager = nullptr;

ScriptingObject* CallHelper(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    // A helper absent from the class table, or a null class, gives null without a managed call.
    if (method == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(static_cast<ScriptingObject*>(Scripting::TypeObjectForClass(klass)));
    return invocation.Invoke(exception);
}
}  // namespace

ScriptingClassPtr ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    ScriptingObject* result = CallHelper(
        GetCoreScriptingClasses().attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, klass, nullptr);
    return result != nullptr ? Scripting::ClassFromTypeObject(static_cast<ScriptingTypePtr>(result)) : nullptr;
}

ScriptingArrayPtr ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass)
{
    return static_cast<ScriptingArrayPtr>(
        CallHelper(GetCoreScriptingClasses().attributeHelperEngine_GetRequiredComponents, klass, nullptr));
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrderFor(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* result =
        CallHelper(GetCoreScriptingClasses().attributeHelperEngine_GetDefaultExecutionOrderFor, klass, &exception);
    if (exception != nullptr || result == nullptr)
        return 0;
    // Unboxing reads raw memory as int32_t, so a boxed value of another class, say an Int64, gives
    // 0 instead of being reinterpreted.
    if (Scripting::GetObjectClass(result) != cv::corlib::Int32())
        return 0;
    return *static_cast<int32_t*>(Scripting::Unbox(result));
}

void CreateManagedAttributeManager()
{
    if (gManager == nullptr)
        gManager = VEXRA_NEW(ManagedAttributeManager, MemLabel::ManagedAttributeManager)();
}

void DestroyManagedAttributeManager()
{
    if (gManager != nullptr)
        VEXRA_DELETE(gManager, MemLabel::ManagedAttributeManager);
    // Cleared so that a second destroy does nothing and a later create allocates again.
    gManager = nullptr;
}

ManagedAttributeManager* GetManagedAttributeManager()
{
    return gManager;
}
