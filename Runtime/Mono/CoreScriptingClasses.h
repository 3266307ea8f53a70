#pragma once
// The managed classes and methods of the engine assembly that native code needs, looked up once
// per domain load (on first use, then again after every load) from one table of rows.
#include "Runtime/Mono/ScriptingAPI.h"

struct CoreScriptingClasses
{
    ScriptingClassPtr animationCurve;
    ScriptingMethodPtr application_CallLogCallback, application_CallLowMemory;
    ScriptingClassPtr asyncOperation, assetBundleCreateRequest, assetBundleRequest;
    ScriptingMethodPtr attributeHelperEngine_CheckIsEditorScript, attributeHelperEngine_GetDefaultExecutionOrderFor,
        attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, attributeHelperEngine_GetRequiredComponents;
    ScriptingClassPtr behaviour, bounds, camera, color, color32, component, coroutine, gradient, layerMask, matrix4x4,
        monoBehaviour, object, propertyName, quaternion, rect, rectOffset, scriptableObject, serializeField,
        serializePrivateVariables, setupCoroutine, texture, vexraException, vector2, vector3, vector4,
        waitForEndOfFrame, waitForFixedUpdate, waitForSeconds, yieldInstruction, exposedReference,
        iSerializationCallbackReceiver, formerlySerializedAsAttribute, resourceRequest, localNotification,
        remoteNotification;
    ScriptingMethodPtr iSerializationCallbackReceiver_OnAfterDeserialize,
        iSerializationCallbackReceiver_OnBeforeSerialize;
    ScriptingMethodPtr rectTransform_SendReapplyDrivenProperties, setupCoroutine_InvokeMember,
        setupCoroutine_InvokeMoveNext;
    ScriptingMethodPtr stackTraceUtility_ExtractStackTrace, stackTraceUtility_PostprocessStacktrace,
        stackTraceUtility_ExtractStringFromExceptionInternal, stackTraceUtility_SetProjectFolder;
    ScriptingMethodPtr unhandledExceptionHandler_RegisterUECatcher;
};

// Built on first use; rebuilt after each domain load.
const CoreScriptingClasses& GetCoreScriptingClasses();
void RebuildCoreScriptingClasses();
void ReleaseCoreScriptingClasses();
