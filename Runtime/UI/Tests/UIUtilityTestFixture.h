#pragma once
// The object model for the UI tests: the object-model test list with the camera and canvas group
// made by their classes, a probe component that counts "OnCanvasGroupChanged" per game object,
// and a stand-in canvas whose effective values the test sets (answered through the pixel-snap
// queries, which the fixture installs).
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/RectTransformUtility.h"

// Counts the "OnCanvasGroupChanged" messages its game object receives.
class GroupChangeProbe : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(GroupChangeProbe, Vexra::Component)
public:
    GroupChangeProbe(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnCanvasGroupChanged, &OnChanged, nullptr);
    }
    static void CleanupClass() {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
    int changes = 0;

private:
    static void OnChanged(Object* receiver, int32_t, MessageData&) { ++static_cast<GroupChangeProbe*>(receiver)->changes; }
};

// A canvas as far as pixel snapping sees one.
class SnapTestCanvas : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(SnapTestCanvas, Vexra::Behaviour)
public:
    SnapTestCanvas(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
    int32_t renderMode = 0;
    float rootScaleFactor = 1.0f;
    bool pixelPerfect = true;
    SnapTestCanvas* parent = nullptr;

    static const UI::CanvasPixelSnapQueries kQueries;
};

class UIUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartCameraObjectModel(
            640, 480,
            {ClassListEntry{UI::CanvasGroup::GetClassIDStatic(), "CanvasGroup", "UI", 8, kClassFlagSealed, 0, nullptr,
                            nullptr, nullptr, nullptr, &UI::CanvasGroup::MakeRegistration},
             ClassListEntry{90511, "GroupChangeProbe", "", 2, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                            &GroupChangeProbe::MakeRegistration},
             ClassListEntry{90512, "SnapTestCanvas", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                            &SnapTestCanvas::MakeRegistration}});
        UI::SetCanvasPixelSnapQueries(&SnapTestCanvas::kQueries);
    }
    void TearDown() override
    {
        UI::SetCanvasPixelSnapQueries(nullptr);
        for (GameObject* go : m_Roots)
            DestroyGameObjectHierarchy(*go);
        m_Roots.clear();
        StopObjectModel();
    }

    static Transform& TransformOf(GameObject& go) { return *static_cast<Transform*>(go.GetTransform()); }
    static RectTransform& RectOf(GameObject& go) { return *go.QueryComponent<RectTransform>(); }

    // A game object under parent (a root when null) with a rect transform (else a plain transform)
    // and the named components.
    GameObject& Make(const char* name, GameObject* parent, std::initializer_list<const char*> components = {},
                     bool rect = true)
    {
        GameObject* go = CreateGameObjectWithComponents(name, {rect ? "RectTransform" : "Transform"});
        for (const char* component : components)
            AddComponentsByName(*go, {component});
        if (parent != nullptr)
            TransformOf(*go).SetParent(&TransformOf(*parent));
        else
            m_Roots.push_back(go);
        return *go;
    }
    void Track(GameObject& root) { m_Roots.push_back(&root); }

    std::vector<GameObject*> m_Roots;
};
