#pragma once
// The managed objects a test fixture holds across its test: wrappers kept alive by a strong handle
// (Kept) and scene objects made for the test (Made), destroyed with it when still alive (Release).
//
//     auto* field = m_Held.Kept(m_Held.Made(MakeSceneChild(nullptr, "Field"))->AddComponent<F>());
#include <cstdint>
#include <vector>

#include "Game/Scene/SceneObjects.h"
#include "ScriptingAPI/EngineObjectClasses.h"

struct HeldSceneObjects
{
    template <class T>
    T* Kept(T* object)
    {
        kept.push_back(cv::NewStrongHandle(object));
        return object;
    }
    VexraEngine::GameObject* Made(VexraEngine::GameObject* object)
    {
        made.push_back(cv::NewStrongHandle(object));
        return object;
    }
    void Release()
    {
        for (uint32_t handle : made)
        {
            if (auto* object = static_cast<VexraEngine::GameObject*>(cv::HandleTarget(handle)); Game::IsLiveObject(object))
                VexraEngine::Object::DestroyImmediate(object);
            cv::FreeHandle(handle);
        }
        made.clear();
        for (uint32_t handle : kept)
            cv::FreeHandle(handle);
        kept.clear();
    }
    std::vector<uint32_t> made, kept;
};
