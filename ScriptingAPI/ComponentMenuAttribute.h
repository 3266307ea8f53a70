#pragma once
// The menu path and order of a component class (VexraEngine.AddComponentMenu), attached to the
// class with its path as the text and its order as the number:
//
//     CV_CLASS(EventSystem, UIComponentBase, VEXRA_COMPONENT_MENU("Event/Event System", 0));
//
// The player reads neither; tools list components by them.
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/EngineNamespace.h"

namespace VexraEngine
{
class AddComponentMenu final : public System::Attribute
{
public:
    CV_CLASS(AddComponentMenu, System::Attribute);
};
}  // namespace VexraEngine

#define VEXRA_COMPONENT_MENU(path, order) \
    CV_BUILDER(cvBuilder.ClassAttribute(::VexraEngine::AddComponentMenu::StaticClass(), path, order))
