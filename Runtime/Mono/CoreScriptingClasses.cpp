#include "Runtime/Mono/CoreScriptingClasses.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/ScriptingManager.h"

namespace
{
enum RowKind : uint8_t
{
    kOptionalClass,
    kRequiredClass,
    kOptionalMethod,
    kRequiredMethod,
};
struct Row
{
    RowKind kind;
    const char* nameSpace;
    const char* className;  // '/' names nested classes
    const char* method;
    size_t offset;
};
#define CLASS_ROW(kind, ns, name, member) {kind, ns, name, nullptr, offsetof(CoreScriptingClasses, member)}
#define METHOD_ROW(kind, ns, name, method, member) {kind, ns, name, method, offsetof(CoreScriptingClasses, member)}
constexpr const char* kNs = "VexraEngine";
// Lookups in table order; later issues add their rows in place.
constexpr Row kRows[] = {
    CLASS_ROW(kRequiredClass, kNs, "AnimationCurve", animationCurve),
    METHOD_ROW(kRequiredMethod, kNs, "Application", "CallLogCallback", application_CallLogCallback),
    METHOD_ROW(kRequiredMethod, kNs, "Application", "CallLowMemory", application_CallLowMemory),
    CLASS_ROW(kRequiredClass, kNs, "AssetBundleCreateRequest", assetBundleCreateRequest),
    CLASS_ROW(kRequiredClass, kNs, "AssetBundleRequest", assetBundleRequest),
    CLASS_ROW(kRequiredClass, kNs, "AsyncOperation", asyncOperation),
    METHOD_ROW(kRequiredMethod, kNs, "AttributeHelperEngine", "CheckIsEditorScript", attributeHelperEngine_CheckIsEditorScript),
    METHOD_ROW(kRequiredMethod, kNs, "AttributeHelperEngine", "GetDefaultExecutionOrderFor", attributeHelperEngine_GetDefaultExecutionOrderFor),
    METHOD_ROW(kRequiredMethod, kNs, "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion),
    METHOD_ROW(kRequiredMethod, kNs, "AttributeHelperEngine", "GetRequiredComponents", attributeHelperEngine_GetRequiredComponents),
    CLASS_ROW(kOptionalClass, kNs, "Behaviour", behaviour),
    CLASS_ROW(kOptionalClass, kNs, "Bounds", bounds),
    CLASS_ROW(kOptionalClass, kNs, "Camera", camera),
    CLASS_ROW(kOptionalClass, kNs, "Color", color),
    CLASS_ROW(kOptionalClass, kNs, "Color32", color32),
    CLASS_ROW(kRequiredClass, kNs, "Component", component),
    CLASS_ROW(kRequiredClass, kNs, "Coroutine", coroutine),
    CLASS_ROW(kOptionalClass, kNs, "ExposedReference`1", exposedReference),
    CLASS_ROW(kRequiredClass, kNs, "Gradient", gradient),
    CLASS_ROW(kRequiredClass, "VexraEngine.iOS", "LocalNotification", localNotification),
    CLASS_ROW(kRequiredClass, "VexraEngine.iOS", "RemoteNotification", remoteNotification),
    CLASS_ROW(kRequiredClass, kNs, "ISerializationCallbackReceiver", iSerializationCallbackReceiver),
    METHOD_ROW(kOptionalMethod, kNs, "ISerializationCallbackReceiver", "OnAfterDeserialize", iSerializationCallbackReceiver_OnAfterDeserialize),
    METHOD_ROW(kOptionalMethod, kNs, "ISerializationCallbackReceiver", "OnBeforeSerialize", iSerializationCallbackReceiver_OnBeforeSerialize),
    CLASS_ROW(kOptionalClass, kNs, "LayerMask", layerMask),
    CLASS_ROW(kOptionalClass, kNs, "Matrix4x4", matrix4x4),
    CLASS_ROW(kRequiredClass, kNs, "MonoBehaviour", monoBehaviour),
    CLASS_ROW(kRequiredClass, kNs, "Object", object),
    CLASS_ROW(kOptionalClass, kNs, "PropertyName", propertyName),
    CLASS_ROW(kOptionalClass, kNs, "Quaternion", quaternion),
    CLASS_ROW(kOptionalClass, kNs, "Rect", rect),
    CLASS_ROW(kOptionalClass, kNs, "RectOffset", rectOffset),
    METHOD_ROW(kRequiredMethod, kNs, "RectTransform", "SendReapplyDrivenProperties", rectTransform_SendReapplyDrivenProperties),
    CLASS_ROW(kRequiredClass, kNs, "ResourceRequest", resourceRequest),
    CLASS_ROW(kRequiredClass, kNs, "ScriptableObject", scriptableObject),
    CLASS_ROW(kRequiredClass, "VexraEngine.Serialization", "FormerlySerializedAsAttribute", formerlySerializedAsAttribute),
    CLASS_ROW(kRequiredClass, kNs, "SerializeField", serializeField),
    CLASS_ROW(kRequiredClass, kNs, "SerializePrivateVariables", serializePrivateVariables),
    CLASS_ROW(kRequiredClass, kNs, "SetupCoroutine", setupCoroutine),
    METHOD_ROW(kRequiredMethod, kNs, "SetupCoroutine", "InvokeMember", setupCoroutine_InvokeMember),
    METHOD_ROW(kRequiredMethod, kNs, "SetupCoroutine", "InvokeMoveNext", setupCoroutine_InvokeMoveNext),
    METHOD_ROW(kRequiredMethod, kNs, "StackTraceUtility", "ExtractStackTrace", stackTraceUtility_ExtractStackTrace),
    METHOD_ROW(kRequiredMethod, kNs, "StackTraceUtility", "PostprocessStacktrace", stackTraceUtility_PostprocessStacktrace),
    METHOD_ROW(kRequiredMethod, kNs, "StackTraceUtility", "ExtractStringFromExceptionInternal", stackTraceUtility_ExtractStringFromExceptionInternal),
    METHOD_ROW(kRequiredMethod, kNs, "StackTraceUtility", "SetProjectFolder", stackTraceUtility_SetProjectFolder),
    CLASS_ROW(kOptionalClass, kNs, "Texture", texture),
    METHOD_ROW(kRequiredMethod, kNs, "UnhandledExceptionHandler", "RegisterUECatcher", unhandledExceptionHandler_RegisterUECatcher),
    CLASS_ROW(kRequiredClass, kNs, "VexraException", vexraException),
    CLASS_ROW(kOptionalClass, kNs, "Vector2", vector2),
    CLASS_ROW(kOptionalClass, kNs, "Vector3", vector3),
    CLASS_ROW(kOptionalClass, kNs, "Vector4", vector4),
    CLASS_ROW(kRequiredClass, kNs, "WaitForEndOfFrame", waitForEndOfFrame),
    CLASS_ROW(kRequiredClass, kNs, "WaitForFixedUpdate", waitForFixedUpdate),
    CLASS_ROW(kRequiredClass, kNs, "WaitForSeconds", waitForSeconds),
    CLASS_ROW(kOptionalClass, kNs, "YieldInstruction", yieldInstruction),
};
#undef CLASS_ROW
#undef METHOD_ROW

constexpr const char* kEngineAssembly = "VexraEngine.dll";
CoreScriptingClasses* gTable = nullptr;

void Fill(CoreScriptingClasses& table)
{
    for (const Row& row : kRows)
    {
        void** slot = reinterpret_cast<void**>(reinterpret_cast<char*>(&table) + row.offset);
        switch (row.kind)
        {
        case kOptionalClass:
            *slot = Scripting::FindClass(kEngineAssembly, row.nameSpace, row.className);
            break;
        case kRequiredClass:
            *slot = Scripting::FindClassOrReport(kEngineAssembly, row.nameSpace, row.className);
            break;
        case kOptionalMethod:
            *slot = Scripting::FindMethod(kEngineAssembly, row.nameSpace, row.className, row.method);
            break;
        case kRequiredMethod:
            *slot = Scripting::FindMethodOrReport(kEngineAssembly, row.nameSpace, row.className, row.method);
            break;
        }
    }
}
}  // namespace

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (gTable != nullptr)
        return *gTable;
    // Published before filling, so lookups made while filling see the table.
    gTable = static_cast<CoreScriptingClasses*>(
        MemoryAllocate(sizeof(CoreScriptingClasses), 16, MemLabel::ScriptManager, 0, __FILE__, __LINE__));
    std::memset(static_cast<void*>(gTable), 0, sizeof(CoreScriptingClasses));
    Fill(*gTable);
    RegisterScriptingClassCache(&RebuildCoreScriptingClasses, &ReleaseCoreScriptingClasses);
    return *gTable;
}

void RebuildCoreScriptingClasses()
{
    ReleaseCoreScriptingClasses();
    GetCoreScriptingClasses();
}

void ReleaseCoreScriptingClasses()
{
    if (gTable == nullptr)
        return;
    MemoryFree(gTable, MemLabel::ScriptManager);
    gTable = nullptr;
}
