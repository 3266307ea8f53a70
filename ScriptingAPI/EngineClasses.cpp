#include "ScriptingAPI/EngineClasses.h"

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
    cv::RegisterClass<TextAsset>(image);
    cv::RegisterClass<AsyncOperation>(image);
    cv::RegisterClass<AssetBundle>(image);
    cv::RegisterClass<AssetBundleCreateRequest>(image);
    cv::RegisterClass<AssetBundleRequest>(image);
    cv::RegisterClass<Resources>(image);
    cv::RegisterClass<VexraException>(image);
    SceneManagement::RegisterSceneManagementClasses(image);
}
