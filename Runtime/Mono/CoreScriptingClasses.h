/*
 * Gives native code one shared, read-only view of managed class and method pointers. A caller goes
 * through GetCoreScriptingClasses, which returns the table behind gTable or calls Build while that
 * pointer is null, and then checks the entry it needs before using it. The coroutine code takes
 * from it both the helper that moves an enumerator on and the classes by which it recognises a
 * yielded object.
 */
#pragma once
// The managed classes and methods of the engine assembly that native code needs, looked up once
// per domain load (on first use, then again after every load) from one table of rows. Entries
// not found stay null.
#include "Runtime/Mono/ScriptingAPI.h"

// The fields have no initialisers, so an entry that was not found reads as null only if the
// storage was zeroed before the lookup.
struct CoreScriptingClasses
{
    ScriptingClassPtr internalAndroidJNIHelper, androidJNIHelper, animationCurve;
    ScriptingMethodPtr application_CallLogCallback, application_CallLowMemory;
    // A yielded object deriving from asyncOperation resumes its coroutine through the operation's
    // completion callback. If its wrapper holds no native pointer, the coroutine is scheduled for
    // the next frame instead.
    ScriptingClassPtr assemblyIsEditorAssembly, assetBundleCreateRequest, assetBundleRequest, asyncOperation,
        atomicSafetyHandle;
    ScriptingMethodPtr attributeHelperEngine_CheckIsEditorScript, attributeHelperEngine_GetDefaultExecutionOrderFor,
        attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, attributeHelperEngine_GetRequiredComponents;
    ScriptingClassPtr behaviour, bitStream, boneWeight, bounds, cacheIndex, camera;
    ScriptingMethodPtr camera_FireOnPostRender, camera_FireOnPreCull, camera_FireOnPreRender;
    ScriptingMethodPtr canvas_SendWillRenderCanvases;
    // Coroutine::Wrap creates an object of class coroutine and stores the native record in it,
    // which ProcessYield reads back when one coroutine yields another. With this entry null, a
    // coroutine still starts, but its managed caller receives null.
    ScriptingClassPtr allocator, deallocateOnJobCompletionAttribute, nativeContainerAttribute,
        nativeContainerSupportsAtomicWriteAttribute, nativeContainerSupportsMinMaxWriteRestrictionAttribute,
        readOnlyAttribute, readWriteAttribute, writeOnlyAttribute, color, color32, component, contextMenu, coroutine;
    ScriptingMethodPtr cullingGroup_SendEvents;
    ScriptingClassPtr defaultExecutionOrder, diagnosticSwitch;
    ScriptingMethodPtr diagnosticSwitch_AppendDiagnosticSwitchToList;
    ScriptingClassPtr display;
    ScriptingMethodPtr display_FireDisplaysUpdated, display_RecreateDisplayList,
        enumInfo_CreateEnumInfoFromNativeEnum;
    ScriptingClassPtr vexraEventBase, playable, playableGraph, playableHandle, playableOutput, scriptPlayable,
        scriptPlayableOutput, cullingParameters, cullResults, drawShadowsSettings;
    ScriptingMethodPtr renderPipelineManager_DoRenderLoop_Internal, renderPipelineManager_CleanupRenderPipeline;
    ScriptingClassPtr shadowSplitData, visibleLight, visibleReflectionProbe, exposedReference, gradient,
        gradientAlphaKey, gradientColorKey, helpURLAttribute, hideInInspector, hostData, imageEffectOpaque,
        imageEffectTransformsToLDR, localNotification, onDemandResourcesRequest, remoteNotification,
        iSerializationCallbackReceiver;
    ScriptingMethodPtr iSerializationCallbackReceiver_OnAfterDeserialize,
        iSerializationCallbackReceiver_OnBeforeSerialize;
    ScriptingClassPtr keyframe, layerMask, lightmapData, lod, matrix4x4, monoBehaviour;
    ScriptingMethodPtr playerConnection_ConnectedCallbackInternal, playerConnection_DisconnectedCallback,
        playerConnection_MessageCallbackInternal;
    ScriptingClassPtr networkMessageInfo, networkPlayer, networkViewID, object, plane, preferBinarySerialization,
        proceduralPropertyDescription, customSampler, recorder, sampler, propertyName, quaternion, rect, rectOffset;
    ScriptingMethodPtr rectTransform_SendReapplyDrivenProperties;
    ScriptingClassPtr commandBuffer, graphicsDeviceType, reflectionProbeBlendInfo, sphericalHarmonicsL2,
        renderTexture, resolution, resourceRequest, rpc, sceneManager;
    ScriptingMethodPtr sceneManager_Internal_ActiveSceneChanged, sceneManager_Internal_SceneLoaded,
        sceneManager_Internal_SceneUnloaded;
    ScriptingClassPtr scriptableObject;
    ScriptingMethodPtr sendMouseEvents_DoSendMouseEvents, sendMouseEvents_SetMouseMoved;
    ScriptingClassPtr formerlySerializedAsAttribute, serializeField, serializePrivateVariables, setupCoroutine;
    // InvokeMoveNext receives the enumerator and the address of a result byte, where nonzero means
    // continue; when it is null, Run invokes the enumerator's own MoveNext. InvokeMember is the
    // fallback for an argument that InvokeMethodWithArgument cannot pass itself: an int 3 for a
    // float parameter is converted to 3.0f and passed directly, but an int for a string parameter
    // goes through InvokeMember.
    ScriptingMethodPtr setupCoroutine_InvokeMember, setupCoroutine_InvokeMoveNext;
    ScriptingClassPtr gameCenterPlatform;
    ScriptingMethodPtr gameCenterPlatform_AchievementCallbackWrapper, gameCenterPlatform_AuthenticateCallbackWrapper,
        gameCenterPlatform_ClearAchievementDescriptions, gameCenterPlatform_ClearFriends,
        gameCenterPlatform_ClearUsers, gameCenterPlatform_LeaderboardCallbackWrapper,
        gameCenterPlatform_PopulateLocalUser, gameCenterPlatform_ProgressCallbackWrapper,
        gameCenterPlatform_SafeSetUserImage, gameCenterPlatform_ScoreCallbackWrapper,
        gameCenterPlatform_ScoreLoaderCallbackWrapper, gameCenterPlatform_SetAchievementDescription,
        gameCenterPlatform_SetAchievementDescriptionImage, gameCenterPlatform_SetFriendImage,
        gameCenterPlatform_SetFriends, gameCenterPlatform_SetUser, gameCenterPlatform_SetUserImage,
        gameCenterPlatform_TriggerAchievementDescriptionCallback, gameCenterPlatform_TriggerFriendsCallbackWrapper,
        gameCenterPlatform_TriggerResetAchievementCallback, gameCenterPlatform_TriggerUsersCallbackWrapper;
    ScriptingClassPtr gcAchievementData, gcAchievementDescriptionData, gcScoreData, gcUserProfileData;
    ScriptingMethodPtr stackTraceUtility_ExtractStackTrace, stackTraceUtility_PostprocessStacktrace,
        stackTraceUtility_ExtractStringFromExceptionInternal, stackTraceUtility_SetProjectFolder;
    ScriptingClassPtr texture, trackedReference;
    ScriptingMethodPtr unhandledExceptionHandler_RegisterUECatcher;
    // ProcessYield reads the delay of a waitForSeconds object as a float 16 bytes into it, so the
    // managed field must stay at that offset. A null wait class matches nothing: the value falls
    // through to the later tests and, if none fits, the coroutine resumes on the next frame.
    ScriptingClassPtr vexraException, vector2, vector3, vector4, waitForEndOfFrame, waitForFixedUpdate,
        waitForSeconds, www, yieldInstruction;
};

// Built on first use; rebuilt after each domain load. Once built, the table is read in line
// (every coroutine step asks for it).
namespace CoreScriptingClassesDetail
{
// Null means not built yet. The getter casts this straight back from void*, so it must hold the
// address of a CoreScriptingClasses object.
extern void* gTable;
const CoreScriptingClasses& Build();
}  // namespace CoreScriptingClassesDetail
// Fetch the table again after running managed code rather than keeping the reference, as
// ProcessYield does after a step.
inline const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (void* table = CoreScriptingClassesDetail::gTable; table != nullptr) [[likely]]
        return *static_cast<const CoreScriptingClasses*>(table);
    // Build returns a reference, so callers check single entries for null but never the table.
    return CoreScriptingClassesDetail::Build();
}
// Method pointers kept outside the table can go stale here. Coroutine.cpp remembers the last
// callable helper, and Coroutine::ForgetCallableHelper resets it so that the next step checks the
// helper's invoker and class again.
void RebuildCoreScriptingClasses();
void ReleaseCoreScriptingClasses();
