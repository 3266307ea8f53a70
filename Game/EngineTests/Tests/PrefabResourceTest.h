#pragma once
// A scene test with a resource manager of its own: prefabs listed under a resource path
// (AddPrefab) and managed objects kept alive for the test (Keep), all released at its end.
#include <cstdint>
#include <vector>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

class PrefabResourceTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        for (uint32_t handle : m_Kept)
            cv::FreeHandle(handle);
        m_Kept.clear();
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        GameClockSceneTest::TearDown();
    }
    template <class T>
    T* Keep(T* object)
    {
        m_Kept.push_back(cv::NewStrongHandle(object));
        return object;
    }
    // A prefab resource under the (lower-case) path.
    VexraEngine::GameObject* AddPrefab(const char* path, const char* name)
    {
        VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, name);
        m_Resources->AddEntry(path, Native(prefab)->GetInstanceID());
        return prefab;
    }

    ResourceManager* m_Resources = nullptr;
    std::vector<uint32_t> m_Kept;
};
