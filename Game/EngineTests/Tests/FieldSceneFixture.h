#pragma once
// A small field scene built from game objects for the field behaviours' tests: the tag manager
// with the field's tags, the delayed-call manager that resumes coroutines each frame, script
// components added the way a loaded scene binds them, and the engine's own message calls (Start,
// Update, LateUpdate through the native behaviour, which reaches the script only by the names it
// registered).
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Singleton.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Common/Localization.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"

#include <string>

// A script component of class T on the game object, and its managed instance.
template <class T>
T* AddScriptComponent(GameObject* gameObject)
{
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    behaviour->Reset();
    gameObject->AddComponentInternal(behaviour);
    behaviour->SetScriptClass(T::StaticClass());
    return static_cast<T*>(behaviour->GetInstance());
}

class FieldSceneTest : public BindingsTest
{
protected:
    // The tags of the field's objects, from the first user tag on.
    static constexpr const char* kTags[] = {"PlayController", "FieldMessage", "FieldManager", "UIRoot"};

    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        for (uint32_t i = 0; i < std::size(kTags); ++i)
            m_Tags->RegisterTag(TagManager::kFirstUserTag + i, kTags[i]);
        SetGameManager(kTagManager, m_Tags);
        if (GetDelayedCallManager() == nullptr)
            SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
        s_Clock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        SetDelayedCallClockSource(&ReadClock);
        Game::ResetSingletonsForTests();
        Game::PopupManager::Reset();
        Game::Localization::ClearOverrides();
        Game::GameSceneManager::SetInstance(cv::New<Game::GameSceneManager>());
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
        SetGameManager(kTagManager, nullptr);
        Object::Delete(m_Tags);
        Game::GameSceneManager::SetInstance(nullptr);
        Game::ResetSingletonsForTests();
        Game::PopupManager::Reset();
        Game::Localization::ClearOverrides();
    }

    void Tag(GameObject* gameObject, const char* tag)
    {
        gameObject->SetTag(static_cast<uint16_t>(m_Tags->StringToTag(tag)));
    }

    template <class T>
    static T* AddScript(GameObject* gameObject)
    {
        return AddScriptComponent<T>(gameObject);
    }
    static MonoBehaviour& NativeOf(VexraEngine::MonoBehaviour* script)
    {
        return *static_cast<MonoBehaviour*>(Native(script));
    }
    static Vector3f PositionOf(GameObject* gameObject) { return TransformOf(gameObject).GetPosition(); }

    // A field tile: a unit box collider on the layer centred on cell (x, y) of the scene manager's
    // field (world (x - 30, 0, y - 30): its top at 0.5), named "Tile<x>_<y>" unless named.
    GameObject* MakeTile(int x, int y, int layer = Game::GameSceneManager::kGroundLayer, const char* name = nullptr)
    {
        const std::string label = name != nullptr ? name : "Tile" + std::to_string(x) + "_" + std::to_string(y);
        GameObject* tile = MakeGameObject(label.c_str());
        TransformOf(tile).SetPosition(Vector3f(static_cast<float>(x) - 30.0f, 0.0f, static_cast<float>(y) - 30.0f));
        tile->SetLayer(static_cast<uint32_t>(layer));
        AddComponent(*tile, BoxCollider::GetClassTypeStatic());
        return tile;
    }
    // Ground tiles over the cells x0..x1, y0..y1, then the scene manager's field scan.
    void MakeGroundAndScan(int x0, int y0, int x1, int y1)
    {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                MakeTile(x, y);
        Game::GameSceneManager::GetInstance()->ScanField(nullptr);
    }

    // One frame: the coroutines waiting for the next frame resume.
    static void Frame()
    {
        s_Clock.frameCount += 1;
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }

    TagManager* m_Tags = nullptr;

private:
    static DelayedCallClock ReadClock() { return s_Clock; }
    static inline DelayedCallClock s_Clock{0.0, 0.0, 0.0, 0};
};
