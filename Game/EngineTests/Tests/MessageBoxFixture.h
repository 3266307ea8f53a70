#pragma once
// What the message-box suites share: a manager on a new object (made and woken before the test
// adopts its boxes), the actions a box runs recorded by name, the empty text the unused texts of a
// box take, child objects, and the parts of the adopted boxes by kind. On tear-down no recorded box
// stays waiting for the suites after it.
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"

class MessageBoxFixture : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        Ran().clear();
        auto* object = cv::New<VexraEngine::GameObject>();
        object->Construct(cv::Str(Game::MessageBoxManager::kObjectName));
        m_Manager = object->AddComponent<Game::MessageBoxManager>();
        m_Manager->Awake();
    }
    void TearDown() override
    {
        if (Game::MessageDialog* last = Game::MessageBoxManager::LastDialog())
            last->open = false;
        VexraEngine::Object::DestroyImmediate(m_Manager->get_gameObject());
        FieldSceneTest::TearDown();
    }

    // The names of the actions run, in order.
    static std::vector<std::string>& Ran()
    {
        static std::vector<std::string> names;
        return names;
    }
    static cv::Delegate<void()>* Action(const char* name)
    {
        return cv::Delegate<void()>::FromLambda([name] { Ran().push_back(name); });
    }
    static cv::Str Empty() { return cv::Str(cv::EmptyString()); }
    static VexraEngine::GameObject* Child(VexraEngine::Transform* parent, const char* name)
    {
        auto* child = cv::New<VexraEngine::GameObject>();
        child->Construct(cv::Str(name));
        child->get_transform()->SetParent(parent, false);
        return child;
    }
    // The manager's object, the boxes' parent.
    VexraEngine::Transform* Holder() { return m_Manager->get_transform(); }
    VexraEngine::Transform* Box(int32_t kind) { return m_Manager->PopupOf(kind); }
    bool Shown(int32_t kind) { return Box(kind)->get_gameObject()->get_activeInHierarchy(); }
    // A part of a box by its path of names ("FirstButton/Detail").
    template <class T>
    T* Part(int32_t kind, const char* path)
    {
        return Box(kind)->Find(cv::Str(path))->GetComponent<T>();
    }
    static void Click(NGUI::UIButton* button) { NGUI::EventDelegate::Execute(button->onClick); }

    Game::MessageBoxManager* m_Manager = nullptr;
};
