#pragma once
// A new scene object made through the managed interface, under a parent (keeping its local
// placement) or at the top of the scene (no parent).
#include "ScriptingAPI/EngineObjectClasses.h"

inline VexraEngine::GameObject* MakeSceneChild(VexraEngine::Transform* parent, const char* name)
{
    auto* child = cv::New<VexraEngine::GameObject>();
    child->Construct(cv::Str(name));
    if (parent != nullptr)
        child->get_transform()->SetParent(parent, false);
    return child;
}
