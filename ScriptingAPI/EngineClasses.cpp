/*
 * Fills an engine assembly image with the managed classes and enumerations that native code binds
 * to. One function makes the registrations in a fixed sequence: classes go through
 * cv::RegisterClass, enumerations through cv::RegisterEnum with local tables of names and values,
 * and groups such as vectors, scene management or networking through registration functions of
 * their own. Every call receives the same image, which is what ties the steps together. The
 * sequence keeps a base class ahead of the classes derived from it, so a registration's position
 * matters as much as its presence.
 */
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/RenderPipelineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

// Runs straight through: there is no branch, no test for an earlier run on the same image and no
// result for the caller to look at. `image` is handed on untested. A class added here goes below
// the registration of its base, even where that base is registered inside one of the group
// functions.
void RegisterEngineScriptingClasses(cv::Image* image)
{
    using namespace VexraEngine;
    // The using directive above lets names of VexraEngine stand unqualified in this function, and
    // names of its nested namespaces stand with a short prefix, as in
    // Networking::RegisterNetworkingClasses.
    cv::RegisterClass<Object>(image);
    cv::RegisterClass<Component>(image);
    cv::RegisterClass<Behaviour>(image);
    cv::RegisterClass<MonoBehaviour>(image);
    // Has to come before the call that ends this function: PlayerConnection, a class of that last
    // group, declares ScriptableObject as its base.
    cv::RegisterClass<ScriptableObject>(image);
    cv::RegisterClass<Transform>(image);
    cv::RegisterClass<RectTransform>(image);
    cv::RegisterClass<GameObject>(image);
    // The engine objects' enumerations and the child enumerator.
    static constexpr const char* kHideFlagNames[] = {"None",          "HideInHierarchy", "HideInInspector",
                                                     "DontSaveInEditor", "NotEditable",  "DontSaveInBuild",
                                                     "DontUnloadUnusedAsset", "DontSave", "HideAndDontSave"};
    // These values are bits that combine. DontSave is 4 + 16 + 32 = 52, that is DontSaveInEditor,
    // DontSaveInBuild and DontUnloadUnusedAsset together. HideAndDontSave is 52 + 1 + 8 = 61,
    // which adds HideInHierarchy and NotEditable; HideInInspector (2) is part of neither.
    static constexpr int64_t kHideFlagValues[] = {0, 1, 2, 4, 8, 16, 32, 52, 61};
    // Names and values are parallel arrays matched by index, and the last argument is their common
    // length, written by hand. A new entry changes both arrays and this 9 together; a count larger
    // than the arrays would describe elements past their end. The arrays are static, so their
    // addresses stay valid after the function returns.
    cv::RegisterEnum<HideFlags>(image, "HideFlags", "VexraEngine", kHideFlagNames, kHideFlagValues, 9);
    static constexpr const char* kSendMessageOptionNames[] = {"RequireReceiver", "DontRequireReceiver"};
    static constexpr int64_t kSendMessageOptionValues[] = {0, 1};
    // The name and the namespace are passed as text, separate from the template argument, so
    // renaming the C++ enumeration does not rename what is registered.
    cv::RegisterEnum<SendMessageOptions>(image, "SendMessageOptions", "VexraEngine", kSendMessageOptionNames,
                                         kSendMessageOptionValues, 2);
    static constexpr const char* kPrimitiveNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    static constexpr int64_t kPrimitiveValues[] = {0, 1, 2, 3, 4, 5};
    cv::RegisterEnum<PrimitiveType>(image, "PrimitiveType", "VexraEngine", kPrimitiveNames, kPrimitiveValues, 6);
    static constexpr const char* kSpaceNames[] = {"World", "Self"};
    static constexpr int64_t kSpaceValues[] = {0, 1};
    cv::RegisterEnum<Space>(image, "Space", "VexraEngine", kSpaceNames, kSpaceValues, 2);
    cv::RegisterClass<TransformEnumerator>(image);
    cv::RegisterClass<LayerMask>(image);
    // Vectors and math attributes have registration functions of their own, but the place of the
    // two calls still counts: their classes enter the image before the asset, rendering and
    // animation classes below.
    RegisterVectorClasses(image);
    RegisterMathAttributeClasses(image);
    cv::RegisterClass<TextAsset>(image);
    cv::RegisterClass<Shader>(image);
    cv::RegisterClass<Mesh>(image);
    cv::RegisterClass<Texture>(image);
    cv::RegisterClass<Texture2D>(image);
    cv::RegisterClass<Texture3D>(image);
    cv::RegisterClass<Material>(image);
    cv::RegisterClass<Graphics>(image);
    cv::RegisterClass<GL>(image);
    cv::RegisterClass<RenderBuffer>(image);
    cv::RegisterClass<RenderTexture>(image);
    cv::RegisterClass<SortingLayer>(image);
    cv::RegisterClass<Sprite>(image);
    cv::RegisterClass<Camera>(image);
    cv::RegisterClass<Light>(image);
    cv::RegisterClass<ReflectionProbe>(image);
    cv::RegisterClass<Renderer>(image);
    cv::RegisterClass<SpriteRenderer>(image);
    cv::RegisterClass<LineRenderer>(image);
    cv::RegisterClass<TrailRenderer>(image);
    cv::RegisterClass<MeshRenderer>(image);
    cv::RegisterClass<AudioSource>(image);
    cv::RegisterClass<MeshFilter>(image);
    cv::RegisterClass<Projector>(image);
    cv::RegisterClass<MaterialPropertyBlock>(image);
    cv::RegisterClass<Gizmos>(image);
    cv::RegisterClass<Mathf>(image);
    // The asynchronous operations are yield instructions.
    cv::RegisterClass<YieldInstruction>(image);
    cv::RegisterClass<AsyncOperation>(image);
    cv::RegisterClass<AssetBundle>(image);
    cv::RegisterClass<AssetBundleCreateRequest>(image);
    cv::RegisterClass<AssetBundleRequest>(image);
    cv::RegisterClass<ResourceRequest>(image);
    cv::RegisterClass<Resources>(image);
    cv::RegisterClass<JsonUtility>(image);
    cv::RegisterClass<PlayerPrefs>(image);
    // The touch record before Input, whose touches are an array of it.
    static constexpr const char* kTouchPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    static constexpr int64_t kTouchPhaseValues[] = {0, 1, 2, 3, 4};
    cv::RegisterEnum<TouchPhase>(image, "TouchPhase", "VexraEngine", kTouchPhaseNames, kTouchPhaseValues, 5);
    cv::RegisterClass<Touch>(image);
    cv::RegisterClass<Input>(image);
    cv::RegisterClass<Compass>(image);
    cv::RegisterClass<LocationInfo>(image);
    cv::RegisterClass<LocationService>(image);
    cv::RegisterClass<Event>(image);
    cv::RegisterClass<GUIUtility>(image);
    cv::RegisterClass<SendMouseEvents>(image);
    cv::RegisterClass<GUIContent>(image);
    cv::RegisterClass<GUIStyleState>(image);
    cv::RegisterClass<GUIStyle>(image);
    cv::RegisterClass<GUITargetAttribute>(image);
    cv::RegisterClass<GUI>(image);
    cv::RegisterClass<GUILayoutUtility>(image);
    cv::RegisterClass<GUIClip>(image);
    cv::RegisterClass<GUILayout>(image);
    cv::RegisterClass<TouchScreenKeyboard>(image);
    cv::RegisterClass<Keyframe>(image);
    cv::RegisterClass<AnimationCurve>(image);
    cv::RegisterClass<Gradient>(image);
    cv::RegisterClass<RectOffset>(image);
    cv::RegisterClass<ComputeBuffer>(image);
    cv::RegisterClass<ComputeShader>(image);
    cv::RegisterClass<TrackedReference>(image);
    cv::RegisterClass<AnimationState>(image);
    cv::RegisterClass<AnimatorStateInfo>(image);
    cv::RegisterClass<AnimatorClipInfo>(image);
    cv::RegisterClass<AnimationEvent>(image);
    cv::RegisterClass<Animation>(image);
    cv::RegisterClass<Animator>(image);
    cv::RegisterClass<CharacterInfo>(image);
    cv::RegisterClass<UIVertex>(image);
    cv::RegisterClass<UICharInfo>(image);
    cv::RegisterClass<UILineInfo>(image);
    cv::RegisterClass<Font>(image);
    cv::RegisterClass<GUISettings>(image);
    cv::RegisterClass<GUISkin>(image);
    cv::RegisterClass<TextMesh>(image);
    cv::RegisterClass<GUIElement>(image);
    cv::RegisterClass<GUIText>(image);
    cv::RegisterClass<Canvas>(image);
    cv::RegisterClass<CanvasRenderer>(image);
    cv::RegisterClass<GUILayer>(image);
    cv::RegisterClass<CanvasGroup>(image);
    cv::RegisterClass<RectTransformUtility>(image);
    cv::RegisterClass<TextGenerationSettings>(image);
    cv::RegisterClass<TextGenerator>(image);
    cv::RegisterClass<BoundingSphere>(image);
    cv::RegisterClass<CullingGroupEvent>(image);
    cv::RegisterClass<CullingGroup>(image);
    Experimental::Rendering::RegisterRenderPipelineClasses(image);
    static constexpr const char* kPlatformNames[] = {"OSXEditor",     "OSXPlayer", "WindowsPlayer", "WindowsEditor",
                                                     "IPhonePlayer", "Android",   "LinuxPlayer"};
    // The values have gaps, so an index is not a value here: WindowsEditor sits at index 3 with
    // value 7, Android at index 5 with 11 and LinuxPlayer at index 6 with 13. A name inserted
    // without its value at the same index would shift every later pair.
    static constexpr int64_t kPlatformValues[] = {0, 1, 2, 7, 8, 11, 13};
    // The 7 counts the entries; it is not derived from the highest value, which is 13.
    cv::RegisterEnum<RuntimePlatform>(image, "RuntimePlatform", "VexraEngine", kPlatformNames, kPlatformValues, 7);
    cv::RegisterClass<Application>(image);
    cv::RegisterClass<SystemInfo>(image);
    cv::RegisterClass<Display>(image);
    cv::RegisterClass<AndroidJNIHelper>(image);
    cv::RegisterClass<AndroidJNI>(image);
    cv::RegisterClass<Random>(image);
    cv::RegisterClass<Resolution>(image);
    cv::RegisterClass<Screen>(image);
    cv::RegisterClass<ScreenCapture>(image);
    static constexpr const char* kLockModeNames[] = {"None", "Locked", "Confined"};
    static constexpr int64_t kLockModeValues[] = {0, 1, 2};
    cv::RegisterEnum<CursorLockMode>(image, "CursorLockMode", "VexraEngine", kLockModeNames, kLockModeValues, 3);
    cv::RegisterClass<Cursor>(image);
    cv::RegisterClass<Time>(image);
    cv::RegisterClass<QualitySettings>(image);
    cv::RegisterClass<RenderSettings>(image);
    cv::RegisterClass<VexraException>(image);
    SceneManagement::RegisterSceneManagementClasses(image);
    // This class and the next two live in nested namespaces but are registered singly, unlike the
    // groups around them, which are reached through one function per area.
    cv::RegisterClass<Rendering::CommandBuffer>(image);
    cv::RegisterClass<Sprites::DataUtility>(image);
    cv::RegisterClass<Experimental::Director::PlayableHandle>(image);
    Networking::RegisterNetworkingClasses(image);
    iOS::RegisterNotificationClasses(image);
    Analytics::RegisterAnalyticsClasses(image);
    VR::RegisterVRClasses(image);
    SocialPlatforms::GameCenter::RegisterSocialPlatformsClasses(image);

    // Coroutines, yield instructions, the helpers the native side calls by name, logging.
    cv::RegisterClass<WaitForSeconds>(image);
    cv::RegisterClass<WaitForFixedUpdate>(image);
    cv::RegisterClass<WaitForEndOfFrame>(image);
    cv::RegisterClass<ScriptedYieldInstruction>(image);
    cv::RegisterClass<WaitForRealSeconds>(image);
    cv::RegisterClass<Coroutine>(image);
    cv::RegisterClass<SetupCoroutine>(image);
    cv::RegisterClass<DefaultExecutionOrder>(image);
    cv::RegisterClass<ImageEffectOpaque>(image);
    cv::RegisterClass<ImageEffectTransformsToLDR>(image);
    cv::RegisterClass<AttributeHelperEngine>(image);
    cv::RegisterClass<RequiredComponentsAttribute>(image);
    cv::RegisterClass<DisallowMultipleInclusionAttribute>(image);
    cv::RegisterClass<EditorScriptAttribute>(image);
    cv::RegisterClass<StackTraceUtility>(image);
    static constexpr const char* kLogTypeNames[] = {"Error", "Assert", "Warning", "Log", "Exception"};
    // The numbers do not rank the types by severity: Error is 0, Log is 3 and Exception is 4, so a
    // test such as "less than Warning" takes in Error and Assert but leaves Exception out.
    static constexpr int64_t kLogTypeValues[] = {0, 1, 2, 3, 4};
    cv::RegisterEnum<VexraEngine::LogType>(image, "LogType", "VexraEngine", kLogTypeNames, kLogTypeValues, 5);
    cv::RegisterClass<DebugLogHandler>(image);
    cv::RegisterClass<Debug>(image);
    cv::RegisterClass<UnhandledExceptionHandler>(image);

    // The application services: the clock, the preferences' failure, formatting
    // and the logger behind Debug.
    cv::RegisterClass<EngineClock>(image);
    cv::RegisterClass<PreferencesWriteException>(image);
    cv::RegisterClass<TextFormat>(image);
    cv::RegisterClass<IMessageLogHandler>(image);
    cv::RegisterClass<IMessageLogger>(image);
    cv::RegisterClass<DebugLogger>(image);
    // The prefix names the namespace PlayerConnection, not the class of the same name declared
    // inside it.
    Networking::PlayerConnection::RegisterPlayerConnectionClasses(image);
}
