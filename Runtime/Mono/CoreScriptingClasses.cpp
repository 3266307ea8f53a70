/*
 * Describes the managed classes and methods the engine's core needs by name, and gets them
 * resolved into one CoreScriptingClasses table. Each row ties a namespace, a class name and
 * perhaps a method name to the byte offset of the member that receives the result, so a generic
 * builder can fill the struct without knowing its type. Build passes the rows to that builder
 * together with gTable, the one slot shared by building and releasing. Releasing gives the table
 * up, and rebuilding releases it and then fetches it again from the same rows.
 */
#include "Runtime/Mono/CoreScriptingClasses.h"

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingClassTable.h"

namespace
{
// A row for a class: the method name is null and the last value is where in CoreScriptingClasses
// the result belongs. For example, the AnimationCurve row becomes {kRequiredClass, kNs,
// "AnimationCurve", nullptr, offsetof(CoreScriptingClasses, animationCurve)}. A wrong member name
// fails to compile, but the strings are plain data: a misspelt class name compiles and shows up
// only when the lookup runs. A new class needs both a member in the struct and a row here.
#define CLASS_ROW(kind, ns, name, member) {kind, ns, name, nullptr, offsetof(CoreScriptingClasses, member)}
// A row for a method, which differs from a class row only in carrying the method name. It holds no
// signature or parameter count, so the name is all that tells the methods of a class apart. Method
// rows do not depend on a class row: Application has two methods here and no entry of its own.
// Where both exist, each has its own member and its own kind. Camera is an optional class with
// three required methods, while ISerializationCallbackReceiver is a required class with two
// optional methods.
#define METHOD_ROW(kind, ns, name, method, member) {kind, ns, name, method, offsetof(CoreScriptingClasses, member)}
// The namespace shared by the rows that lie directly in it; nested namespaces such as
// "VexraEngine.Rendering" are written out in their rows. The names must match the managed side
// exactly, including the form .NET metadata gives to generic types: "ExposedReference`1" is the
// generic ExposedReference with one type parameter. A class moved to another namespace needs its
// class row and each of its method rows changed, as each row carries the full name.
constexpr const char* kNs = "VexraEngine";
// Lookups in table order.
constexpr ScriptingClassTableRow kRows[] = {
    CLASS_ROW(kOptionalClass, kNs, "_AndroidJNIHelper", internalAndroidJNIHelper),
    CLASS_ROW(kOptionalClass, kNs, "AndroidJNIHelper", androidJNIHelper),
    CLASS_ROW(kRequiredClass, kNs, "AnimationCurve", animationCurve),
    METHOD_ROW(kRequiredMethod, kNs, "Application", "CallLogCallback", application_CallLogCallback),
    METHOD_ROW(kRequiredMethod, kNs, "Application", "CallLowMemory", application_CallLowMemory),
    CLASS_ROW(kRequiredClass, kNs, "AssemblyIsEditorAssembly", assemblyIsEditorAssembly),
    CLASS_ROW(kRequiredClass, kNs, "AssetBundleCreateRequest", assetBundleCreateRequest),
    CLASS_ROW(kRequiredClass, kNs, "AssetBundleRequest", assetBundleRequest),
    CLASS_ROW(kRequiredClass, kNs, "AsyncOperation", asyncOperation),
    CLASS_ROW(kOptionalClass, kNs, "AtomicSafetyHandle", atomicSafetyHandle),
    METHOD_ROW(kRequiredMethod, kNs, "AttributeHelperEngine", "CheckIsEditorScript", attributeHelperEngine_CheckIsEditorScript),
    METHOD_ROW(kRequiredMethod, kNs, "AttributeHelperEngine", "GetDefaultExecutionOrderFor", attributeHelperEngine_GetDefaultExecutionOrderFor),
    METHOD_ROW(kRequiredMethod, kNs, "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion),
    METHOD_ROW(kRequiredMethod, kNs, "AttributeHelperEngine", "GetRequiredComponents", attributeHelperEngine_GetRequiredComponents),
    CLASS_ROW(kOptionalClass, kNs, "Behaviour", behaviour),
    CLASS_ROW(kOptionalClass, kNs, "BitStream", bitStream),
    CLASS_ROW(kOptionalClass, kNs, "BoneWeight", boneWeight),
    CLASS_ROW(kOptionalClass, kNs, "Bounds", bounds),
    CLASS_ROW(kOptionalClass, kNs, "CacheIndex", cacheIndex),
    CLASS_ROW(kOptionalClass, kNs, "Camera", camera),
    METHOD_ROW(kRequiredMethod, kNs, "Camera", "FireOnPostRender", camera_FireOnPostRender),
    METHOD_ROW(kRequiredMethod, kNs, "Camera", "FireOnPreCull", camera_FireOnPreCull),
    METHOD_ROW(kRequiredMethod, kNs, "Camera", "FireOnPreRender", camera_FireOnPreRender),
    METHOD_ROW(kOptionalMethod, kNs, "Canvas", "SendWillRenderCanvases", canvas_SendWillRenderCanvases),
    CLASS_ROW(kOptionalClass, "VexraEngine.Collections", "Allocator", allocator),
    CLASS_ROW(kRequiredClass, "VexraEngine.Collections", "DeallocateOnJobCompletionAttribute", deallocateOnJobCompletionAttribute),
    CLASS_ROW(kRequiredClass, "VexraEngine.Collections", "NativeContainerAttribute", nativeContainerAttribute),
    CLASS_ROW(kRequiredClass, "VexraEngine.Collections", "NativeContainerSupportsAtomicWriteAttribute", nativeContainerSupportsAtomicWriteAttribute),
    CLASS_ROW(kRequiredClass, "VexraEngine.Collections", "NativeContainerSupportsMinMaxWriteRestrictionAttribute", nativeContainerSupportsMinMaxWriteRestrictionAttribute),
    CLASS_ROW(kRequiredClass, "VexraEngine.Collections", "ReadOnlyAttribute", readOnlyAttribute),
    CLASS_ROW(kRequiredClass, "VexraEngine.Collections", "ReadWriteAttribute", readWriteAttribute),
    CLASS_ROW(kRequiredClass, "VexraEngine.Collections", "WriteOnlyAttribute", writeOnlyAttribute),
    CLASS_ROW(kOptionalClass, kNs, "Color", color),
    CLASS_ROW(kOptionalClass, kNs, "Color32", color32),
    CLASS_ROW(kRequiredClass, kNs, "Component", component),
    CLASS_ROW(kRequiredClass, kNs, "ContextMenu", contextMenu),
    CLASS_ROW(kRequiredClass, kNs, "Coroutine", coroutine),
    METHOD_ROW(kRequiredMethod, kNs, "CullingGroup", "SendEvents", cullingGroup_SendEvents),
    CLASS_ROW(kOptionalClass, kNs, "DefaultExecutionOrder", defaultExecutionOrder),
    CLASS_ROW(kOptionalClass, kNs, "DiagnosticSwitch", diagnosticSwitch),
    METHOD_ROW(kOptionalMethod, kNs, "DiagnosticSwitch", "AppendDiagnosticSwitchToList", diagnosticSwitch_AppendDiagnosticSwitchToList),
    CLASS_ROW(kOptionalClass, kNs, "Display", display),
    METHOD_ROW(kRequiredMethod, kNs, "Display", "FireDisplaysUpdated", display_FireDisplaysUpdated),
    METHOD_ROW(kRequiredMethod, kNs, "Display", "RecreateDisplayList", display_RecreateDisplayList),
    METHOD_ROW(kOptionalMethod, kNs, "EnumInfo", "CreateEnumInfoFromNativeEnum", enumInfo_CreateEnumInfoFromNativeEnum),
    CLASS_ROW(kOptionalClass, "VexraEngine.Events", "VexraEventBase", vexraEventBase),
    CLASS_ROW(kRequiredClass, "VexraEngine.Experimental.Director", "Playable", playable),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Director", "PlayableGraph", playableGraph),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Director", "PlayableHandle", playableHandle),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Director", "PlayableOutput", playableOutput),
    CLASS_ROW(kRequiredClass, "VexraEngine.Experimental.Director", "ScriptPlayable", scriptPlayable),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Director", "ScriptPlayableOutput", scriptPlayableOutput),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Rendering", "CullingParameters", cullingParameters),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Rendering", "CullResults", cullResults),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Rendering", "DrawShadowsSettings", drawShadowsSettings),
    METHOD_ROW(kRequiredMethod, "VexraEngine.Experimental.Rendering", "RenderPipelineManager", "DoRenderLoop_Internal", renderPipelineManager_DoRenderLoop_Internal),
    METHOD_ROW(kRequiredMethod, "VexraEngine.Experimental.Rendering", "RenderPipelineManager", "CleanupRenderPipeline", renderPipelineManager_CleanupRenderPipeline),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Rendering", "ShadowSplitData", shadowSplitData),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Rendering", "VisibleLight", visibleLight),
    CLASS_ROW(kOptionalClass, "VexraEngine.Experimental.Rendering", "VisibleReflectionProbe", visibleReflectionProbe),
    CLASS_ROW(kOptionalClass, kNs, "ExposedReference`1", exposedReference),
    CLASS_ROW(kRequiredClass, kNs, "Gradient", gradient),
    CLASS_ROW(kOptionalClass, kNs, "GradientAlphaKey", gradientAlphaKey),
    CLASS_ROW(kOptionalClass, kNs, "GradientColorKey", gradientColorKey),
    CLASS_ROW(kOptionalClass, kNs, "HelpURLAttribute", helpURLAttribute),
    CLASS_ROW(kOptionalClass, kNs, "HideInInspector", hideInInspector),
    CLASS_ROW(kOptionalClass, kNs, "HostData", hostData),
    CLASS_ROW(kOptionalClass, kNs, "ImageEffectOpaque", imageEffectOpaque),
    CLASS_ROW(kOptionalClass, kNs, "ImageEffectTransformsToLDR", imageEffectTransformsToLDR),
    CLASS_ROW(kRequiredClass, "VexraEngine.iOS", "LocalNotification", localNotification),
    CLASS_ROW(kOptionalClass, "VexraEngine.iOS", "OnDemandResourcesRequest", onDemandResourcesRequest),
    CLASS_ROW(kRequiredClass, "VexraEngine.iOS", "RemoteNotification", remoteNotification),
    CLASS_ROW(kRequiredClass, kNs, "ISerializationCallbackReceiver", iSerializationCallbackReceiver),
    METHOD_ROW(kOptionalMethod, kNs, "ISerializationCallbackReceiver", "OnAfterDeserialize", iSerializationCallbackReceiver_OnAfterDeserialize),
    METHOD_ROW(kOptionalMethod, kNs, "ISerializationCallbackReceiver", "OnBeforeSerialize", iSerializationCallbackReceiver_OnBeforeSerialize),
    CLASS_ROW(kRequiredClass, kNs, "Keyframe", keyframe),
    CLASS_ROW(kOptionalClass, kNs, "LayerMask", layerMask),
    CLASS_ROW(kOptionalClass, kNs, "LightmapData", lightmapData),
    CLASS_ROW(kOptionalClass, kNs, "LOD", lod),
    CLASS_ROW(kOptionalClass, kNs, "Matrix4x4", matrix4x4),
    CLASS_ROW(kRequiredClass, kNs, "MonoBehaviour", monoBehaviour),
    METHOD_ROW(kRequiredMethod, "VexraEngine.Networking.PlayerConnection", "PlayerConnection", "ConnectedCallbackInternal", playerConnection_ConnectedCallbackInternal),
    METHOD_ROW(kRequiredMethod, "VexraEngine.Networking.PlayerConnection", "PlayerConnection", "DisconnectedCallback", playerConnection_DisconnectedCallback),
    METHOD_ROW(kRequiredMethod, "VexraEngine.Networking.PlayerConnection", "PlayerConnection", "MessageCallbackInternal", playerConnection_MessageCallbackInternal),
    CLASS_ROW(kOptionalClass, kNs, "NetworkMessageInfo", networkMessageInfo),
    CLASS_ROW(kOptionalClass, kNs, "NetworkPlayer", networkPlayer),
    CLASS_ROW(kOptionalClass, kNs, "NetworkViewID", networkViewID),
    CLASS_ROW(kRequiredClass, kNs, "Object", object),
    CLASS_ROW(kOptionalClass, kNs, "Plane", plane),
    CLASS_ROW(kRequiredClass, kNs, "PreferBinarySerialization", preferBinarySerialization),
    CLASS_ROW(kOptionalClass, kNs, "ProceduralPropertyDescription", proceduralPropertyDescription),
    CLASS_ROW(kOptionalClass, "VexraEngine.Profiling", "CustomSampler", customSampler),
    CLASS_ROW(kOptionalClass, "VexraEngine.Profiling", "Recorder", recorder),
    CLASS_ROW(kOptionalClass, "VexraEngine.Profiling", "Sampler", sampler),
    CLASS_ROW(kOptionalClass, kNs, "PropertyName", propertyName),
    CLASS_ROW(kOptionalClass, kNs, "Quaternion", quaternion),
    CLASS_ROW(kOptionalClass, kNs, "Rect", rect),
    CLASS_ROW(kOptionalClass, kNs, "RectOffset", rectOffset),
    METHOD_ROW(kRequiredMethod, kNs, "RectTransform", "SendReapplyDrivenProperties", rectTransform_SendReapplyDrivenProperties),
    CLASS_ROW(kOptionalClass, "VexraEngine.Rendering", "CommandBuffer", commandBuffer),
    CLASS_ROW(kOptionalClass, "VexraEngine.Rendering", "GraphicsDeviceType", graphicsDeviceType),
    CLASS_ROW(kOptionalClass, "VexraEngine.Rendering", "ReflectionProbeBlendInfo", reflectionProbeBlendInfo),
    CLASS_ROW(kOptionalClass, "VexraEngine.Rendering", "SphericalHarmonicsL2", sphericalHarmonicsL2),
    CLASS_ROW(kOptionalClass, kNs, "RenderTexture", renderTexture),
    CLASS_ROW(kOptionalClass, kNs, "Resolution", resolution),
    CLASS_ROW(kRequiredClass, kNs, "ResourceRequest", resourceRequest),
    CLASS_ROW(kOptionalClass, kNs, "RPC", rpc),
    CLASS_ROW(kRequiredClass, "VexraEngine.SceneManagement", "SceneManager", sceneManager),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SceneManagement", "SceneManager", "Internal_ActiveSceneChanged", sceneManager_Internal_ActiveSceneChanged),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded", sceneManager_Internal_SceneLoaded),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded", sceneManager_Internal_SceneUnloaded),
    CLASS_ROW(kRequiredClass, kNs, "ScriptableObject", scriptableObject),
    METHOD_ROW(kRequiredMethod, kNs, "SendMouseEvents", "DoSendMouseEvents", sendMouseEvents_DoSendMouseEvents),
    METHOD_ROW(kRequiredMethod, kNs, "SendMouseEvents", "SetMouseMoved", sendMouseEvents_SetMouseMoved),
    CLASS_ROW(kRequiredClass, "VexraEngine.Serialization", "FormerlySerializedAsAttribute", formerlySerializedAsAttribute),
    CLASS_ROW(kRequiredClass, kNs, "SerializeField", serializeField),
    CLASS_ROW(kRequiredClass, kNs, "SerializePrivateVariables", serializePrivateVariables),
    CLASS_ROW(kRequiredClass, kNs, "SetupCoroutine", setupCoroutine),
    METHOD_ROW(kRequiredMethod, kNs, "SetupCoroutine", "InvokeMember", setupCoroutine_InvokeMember),
    METHOD_ROW(kRequiredMethod, kNs, "SetupCoroutine", "InvokeMoveNext", setupCoroutine_InvokeMoveNext),
    CLASS_ROW(kRequiredClass, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", gameCenterPlatform),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "AchievementCallbackWrapper", gameCenterPlatform_AchievementCallbackWrapper),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "AuthenticateCallbackWrapper", gameCenterPlatform_AuthenticateCallbackWrapper),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearAchievementDescriptions", gameCenterPlatform_ClearAchievementDescriptions),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearFriends", gameCenterPlatform_ClearFriends),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearUsers", gameCenterPlatform_ClearUsers),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "LeaderboardCallbackWrapper", gameCenterPlatform_LeaderboardCallbackWrapper),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "PopulateLocalUser", gameCenterPlatform_PopulateLocalUser),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ProgressCallbackWrapper", gameCenterPlatform_ProgressCallbackWrapper),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SafeSetUserImage", gameCenterPlatform_SafeSetUserImage),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreCallbackWrapper", gameCenterPlatform_ScoreCallbackWrapper),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreLoaderCallbackWrapper", gameCenterPlatform_ScoreLoaderCallbackWrapper),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescription", gameCenterPlatform_SetAchievementDescription),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescriptionImage", gameCenterPlatform_SetAchievementDescriptionImage),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriendImage", gameCenterPlatform_SetFriendImage),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriends", gameCenterPlatform_SetFriends),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUser", gameCenterPlatform_SetUser),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUserImage", gameCenterPlatform_SetUserImage),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerAchievementDescriptionCallback", gameCenterPlatform_TriggerAchievementDescriptionCallback),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerFriendsCallbackWrapper", gameCenterPlatform_TriggerFriendsCallbackWrapper),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerResetAchievementCallback", gameCenterPlatform_TriggerResetAchievementCallback),
    METHOD_ROW(kRequiredMethod, "VexraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerUsersCallbackWrapper", gameCenterPlatform_TriggerUsersCallbackWrapper),
    CLASS_ROW(kRequiredClass, "VexraEngine.SocialPlatforms.GameCenter", "GcAchievementData", gcAchievementData),
    CLASS_ROW(kRequiredClass, "VexraEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", gcAchievementDescriptionData),
    CLASS_ROW(kRequiredClass, "VexraEngine.SocialPlatforms.GameCenter", "GcScoreData", gcScoreData),
    CLASS_ROW(kRequiredClass, "VexraEngine.SocialPlatforms.GameCenter", "GcUserProfileData", gcUserProfileData),
    METHOD_ROW(kRequiredMethod, kNs, "StackTraceUtility", "ExtractStackTrace", stackTraceUtility_ExtractStackTrace),
    METHOD_ROW(kRequiredMethod, kNs, "StackTraceUtility", "PostprocessStacktrace", stackTraceUtility_PostprocessStacktrace),
    METHOD_ROW(kRequiredMethod, kNs, "StackTraceUtility", "ExtractStringFromExceptionInternal", stackTraceUtility_ExtractStringFromExceptionInternal),
    METHOD_ROW(kRequiredMethod, kNs, "StackTraceUtility", "SetProjectFolder", stackTraceUtility_SetProjectFolder),
    CLASS_ROW(kOptionalClass, kNs, "Texture", texture),
    CLASS_ROW(kOptionalClass, kNs, "TrackedReference", trackedReference),
    METHOD_ROW(kRequiredMethod, kNs, "UnhandledExceptionHandler", "RegisterUECatcher", unhandledExceptionHandler_RegisterUECatcher),
    CLASS_ROW(kRequiredClass, kNs, "VexraException", vexraException),
    CLASS_ROW(kOptionalClass, kNs, "Vector2", vector2),
    CLASS_ROW(kOptionalClass, kNs, "Vector3", vector3),
    CLASS_ROW(kOptionalClass, kNs, "Vector4", vector4),
    CLASS_ROW(kRequiredClass, kNs, "WaitForEndOfFrame", waitForEndOfFrame),
    CLASS_ROW(kRequiredClass, kNs, "WaitForFixedUpdate", waitForFixedUpdate),
    CLASS_ROW(kRequiredClass, kNs, "WaitForSeconds", waitForSeconds),
    CLASS_ROW(kOptionalClass, kNs, "WWW", www),
    CLASS_ROW(kOptionalClass, kNs, "YieldInstruction", yieldInstruction),
};
#undef CLASS_ROW
#undef METHOD_ROW
// Dividing the struct's size by the size of a pointer gives its number of members, as long as each
// member is a single pointer: on a 64-bit platform ten members take 80 bytes and call for ten
// rows. A member added without a row, or a row added without a member, therefore stops the build.
// Only the counts are compared, so when a row is copied to make a new one its member has to be
// changed too; two rows for one member and none for another would still balance.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == sizeof(CoreScriptingClasses) / sizeof(void*),
              "one row per entry of the table");
}  // namespace

namespace CoreScriptingClassesDetail
{
// The slot for the built table, null until something is built. It is untyped because the shared
// table functions serve structs of different types; Build gives the result its type back. Building
// and releasing must both use this same variable, since it is the only record here of whether a
// table exists. It stands in a named namespace rather than an unnamed one, so it has external
// linkage and can be declared and read elsewhere.
void* gTable = nullptr;

// Returns the table by reference, and the caller does not own it. The struct is const here: its
// members are filled in by the table builder through the row offsets, not by users of the table.
// After a release or a rebuild the table should be fetched again, as a reference taken earlier
// belongs to the table that was given up.
const CoreScriptingClasses& Build()
{
    // The cast holds because the size and the row offsets passed in are taken from
    // CoreScriptingClasses itself; another struct's rows would fill the wrong places. The result
    // is dereferenced without a test, so the builder has to return a table. The two function
    // addresses give the shared code a way to rebuild or release this particular table without
    // knowing its type, which is why both functions take no arguments and return nothing.
    return *static_cast<const CoreScriptingClasses*>(
        GetOrBuildScriptingClassTable(gTable, sizeof(CoreScriptingClasses), kRows, sizeof(kRows) / sizeof(kRows[0]),
                                      &RebuildCoreScriptingClasses, &ReleaseCoreScriptingClasses));
}
}  // namespace CoreScriptingClassesDetail

// Replaces the table with a newly resolved one, for use when the managed classes behind the old
// pointers are no longer the current ones. Its address is handed to the table builder in Build, so
// its signature has to stay as that call expects.
void RebuildCoreScriptingClasses()
{
    // The release has to come first: the table is fetched through a get-or-build call, which has
    // no reason to build anything while the slot still holds a table.
    ReleaseCoreScriptingClasses();
    // The returned reference is dropped on purpose. The call is made for its effect, so that the
    // lookups happen now and not at the first later use.
    GetCoreScriptingClasses();
}

// Gives up the table and what was derived from it. Rebuilding goes through here as well, so
// anything else that caches values taken from these classes can be dropped in this one place and
// is then covered in both cases.
void ReleaseCoreScriptingClasses()
{
    // Coroutine keeps a helper of its own outside the table, so releasing the table would not
    // reach it. Forgetting it here, ahead of the table, keeps a helper from the old classes from
    // being used together with a rebuilt table.
    Coroutine::ForgetCallableHelper();
    // Only the built table is released. The rows are compile-time constants and stay, so a later
    // Build can resolve the same names again.
    ReleaseScriptingClassTable(CoreScriptingClassesDetail::gTable);
}
