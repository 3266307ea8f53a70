#pragma once
// A new scene object made through the managed interface, under a parent (keeping its local
// placement) or at the top of the scene (no parent).
#include <functional>
#include <initializer_list>

#include "ScriptingAPI/EngineObjectClasses.h"

inline VexraEngine::GameObject* MakeSceneChild(VexraEngine::Transform* parent, const char* name)
{
    auto* child = cv::New<VexraEngine::GameObject>();
    child->Construct(cv::Str(name));
    if (parent != nullptr)
        child->get_transform()->SetParent(parent, false);
    return child;
}

// The points as a managed array, in order.
inline cv::Array<Vector3f>* PointArray(std::initializer_list<Vector3f> points)
{
    auto* array = cv::Array<Vector3f>::New(static_cast<int32_t>(points.size()));
    int32_t i = 0;
    for (const Vector3f& p : points)
        (*array)[i++] = p;
    return array;
}

// A behaviour added to the object while it is inactive, set by `configure`, then woken with the
// object (Awake, OnEnable).
template <class Behaviour>
Behaviour* AddConfiguredBehaviour(VexraEngine::GameObject* object, const std::function<void(Behaviour*)>& configure)
{
    object->SetActive(false);
    auto* behaviour = object->AddComponent<Behaviour>();
    if (configure)
        configure(behaviour);
    object->SetActive(true);
    return behaviour;
}
