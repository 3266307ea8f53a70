#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/RenderPipelineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

void RegisterEngineScriptingClasses(cv::Image* image)
{
    using namespace VexraEngine;
    cv::RegisterClass<Object>(image);
    cv::RegisterClass<Component>(image);
    cv::RegisterClass<Behaviour>(image);
    cv::RegisterClass<MonoBehaviour>(image);
    cv::RegisterClass<ScriptableObject>(image);
    cv::RegisterClass<Transform>(image);
    cv::RegisterClass<RectTransform>(image);
    cv::RegisterClass<GameObject>(image);
    cv::RegisterClass<LayerMask>(image);
    RegisterVectorClasses(image);
    cv::RegisterClass<TextAsset>(image);
    cv::RegisterClass<Shader>(image);
    cv::RegisterClass<Mesh>(image);
    cv::RegisterClass<Texture>(image);
    cv::RegisterClass<Texture2D>(image);
    cv::RegisterClass<Material>(image);
    cv::RegisterClass<Graphics>(image);
    cv::RegisterClass<GL>(image);
    cv::RegisterClass<RenderBuffer>(image);
    cv::RegisterClass<RenderTexture>(image);
    cv::RegisterClass<Camera>(image);
    cv::RegisterClass<Light>(image);
    cv::RegisterClass<Mathf>(image);
    cv::RegisterClass<AsyncOperation>(image);
    cv::RegisterClass<AssetBundle>(image);
    cv::RegisterClass<AssetBundleCreateRequest>(image);
    cv::RegisterClass<AssetBundleRequest>(image);
    cv::RegisterClass<Resources>(image);
    cv::RegisterClass<JsonUtility>(image);
    cv::RegisterClass<PlayerPrefs>(image);
    cv::RegisterClass<Input>(image);
    cv::RegisterClass<Event>(image);
    cv::RegisterClass<TouchScreenKeyboard>(image);
    cv::RegisterClass<Keyframe>(image);
    cv::RegisterClass<AnimationCurve>(image);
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
    static constexpr int64_t kPlatformValues[] = {0, 1, 2, 7, 8, 11, 13};
    cv::RegisterEnum<RuntimePlatform>(image, "RuntimePlatform", "VexraEngine", kPlatformNames, kPlatformValues, 7);
    cv::RegisterClass<Application>(image);
    cv::RegisterClass<SystemInfo>(image);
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
    Networking::RegisterNetworkingClasses(image);
    iOS::RegisterNotificationClasses(image);

    // Coroutines, yield instructions, the helpers the native side calls by name, logging.
    cv::RegisterClass<YieldInstruction>(image);
    cv::RegisterClass<WaitForSeconds>(image);
    cv::RegisterClass<WaitForFixedUpdate>(image);
    cv::RegisterClass<WaitForEndOfFrame>(image);
    cv::RegisterClass<Coroutine>(image);
    cv::RegisterClass<SetupCoroutine>(image);
    cv::RegisterClass<DefaultExecutionOrder>(image);
    cv::RegisterClass<ImageEffectOpaque>(image);
    cv::RegisterClass<ImageEffectTransformsToLDR>(image);
    cv::RegisterClass<AttributeHelperEngine>(image);
    cv::RegisterClass<StackTraceUtility>(image);
    static constexpr const char* kLogTypeNames[] = {"Error", "Assert", "Warning", "Log", "Exception"};
    static constexpr int64_t kLogTypeValues[] = {0, 1, 2, 3, 4};
    cv::RegisterEnum<VexraEngine::LogType>(image, "LogType", "VexraEngine", kLogTypeNames, kLogTypeValues, 5);
    cv::RegisterClass<DebugLogHandler>(image);
    cv::RegisterClass<Debug>(image);
    cv::RegisterClass<UnhandledExceptionHandler>(image);
}
