#include "Runtime/Animation/Legacy/AnimationScriptFieldBinding.h"

#include "Kits/Corvic/Metadata.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationCurveBinding.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

bool BindScriptFieldCurve(Transform& transform, const ClassType* type, const core::string& attribute,
                          MonoScript* script, AnimationBoundCurve& bound)
{
    bound = AnimationBoundCurve{};
    if (type == nullptr || !type->IsDerivedFrom(MonoBehaviour::GetClassTypeStatic()) || attribute.empty())
        return false;
    GameObject& gameObject = transform.GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.Is<MonoBehaviour>())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        if (script != nullptr && behaviour.GetScript() != script)
            continue;
        ScriptingObject* instance = behaviour.GetInstance();
        ScriptingClassPtr klass = behaviour.GetScriptClass();
        if (instance == nullptr || klass == nullptr)
            continue;
        ScriptingFieldPtr field = ScriptingClass::GetField(klass, attribute.c_str());
        if (field == nullptr)
            continue;
        constexpr uint32_t kNotStored =
            cv::kFieldAttrStatic | cv::kFieldAttrInitOnly | cv::kFieldAttrNotSerialized | cv::kFieldAttrLiteral;
        if ((ScriptingField::GetFlags(field) & kNotStored) != 0)
            continue;
        const cv::ElementKind kind = ScriptingClass::GetElementKind(ScriptingField::GetType(field));
        if (kind != cv::ElementKind::R4 && kind != cv::ElementKind::Boolean)
            continue;
        bound.kind = kind == cv::ElementKind::R4 ? kBoundFloat : kBoundBool;
        bound.value = reinterpret_cast<char*>(instance) + ScriptingField::GetOffset(field);
        bound.target = &behaviour;
        bound.targetInstanceID = behaviour.GetInstanceID();
        return true;
    }
    return false;
}
