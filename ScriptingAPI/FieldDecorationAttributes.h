#pragma once
// The inspector's decorations of a script field (VexraEngine.HeaderAttribute: the caption shown
// above it; VexraEngine.TooltipAttribute: the hint shown over it), attached to the last field the
// class builder added, their text the attribute's text:
//
//     CV_CLASS(Flow, MonoBehaviour, CV_SERIALIZED(speed), VEXRA_FIELD_HEADER("Motion"),
//              VEXRA_FIELD_TOOLTIP("How fast it moves"));
//
// The player reads neither; tools show fields by them.
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/EngineNamespace.h"

namespace VexraEngine
{
class HeaderAttribute final : public System::Attribute
{
public:
    CV_CLASS(HeaderAttribute, System::Attribute);
};

class TooltipAttribute final : public System::Attribute
{
public:
    CV_CLASS(TooltipAttribute, System::Attribute);
};
}  // namespace VexraEngine

#define VEXRA_FIELD_HEADER(text) cvb.MemberAttribute(::VexraEngine::HeaderAttribute::StaticClass(), text)
#define VEXRA_FIELD_TOOLTIP(text) cvb.MemberAttribute(::VexraEngine::TooltipAttribute::StaticClass(), text)
