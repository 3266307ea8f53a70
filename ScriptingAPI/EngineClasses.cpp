#include "ScriptingAPI/EngineClasses.h"

#include "Runtime/Core/Threads/ThreadSharedObject.h"

void VexraEngine::AsyncOperation::Finalize()
{
    if (m_Ptr != nullptr)
        static_cast<ThreadSharedObject*>(m_Ptr)->Release();
    m_Ptr = nullptr;
}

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
    cv::RegisterClass<Resources>(image);
    cv::RegisterClass<VexraException>(image);
    SceneManagement::RegisterSceneManagementClasses(image);
}
