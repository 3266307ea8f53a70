/*
 * Lets legacy animation curves drive float and bool fields of script behaviours.
 * BindScriptFieldCurve searches a game object's behaviours for a suitable field and fills a bound
 * curve that points to the shared ScriptFieldBinding. That binding then reads and writes the
 * field, working out its address anew on each access. The kind chosen when binding decides how
 * many bytes are touched later, so the two halves must agree on it.
 */
#include "Runtime/Animation/Legacy/AnimationScriptFieldBinding.h"

#include "Kits/Corvic/Metadata.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationCurveBinding.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Writes through the behaviour at each write: its instance and class are looked up again, so a
// behaviour whose script instance was replaced, or whose class no longer has the field, is
// skipped rather than written through a stale address. The bound curve's word is the field.
class ScriptFieldBinding final : public IAnimationBinding
{
public:
    // A bool field reads as 1 or 0. A field that can't be reached reads as 0, the same as a field
    // holding zero.
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const void* address = Address(bound);
        if (address == nullptr)
            return 0.0f;
        return bound.bindType == kBoundFloat ? *static_cast<const float*>(address)
                                             : (*static_cast<const uint8_t*>(address) != 0 ? 1.0f : 0.0f);
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        void* address = Address(bound);
        if (address == nullptr)
            return;
        // The bind type decides the width: four bytes for a float, otherwise a single byte. For a
        // bool, values within 0.001 of zero count as false, so 0.0005 writes 0 while 0.5 and -1
        // write 1.
        if (bound.bindType == kBoundFloat)
            *static_cast<float*>(address) = value;
        else
            *static_cast<uint8_t*>(address) = (value < -0.001f || value > 0.001f) ? 1 : 0;
    }
    // The rest of the interface has nothing to offer: script fields hold no object references
    // here, and they are bound through BindScriptFieldCurve rather than from a generic binding.
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string&, bool, GenericBinding&) const override { return false; }
    const ClassType* BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return nullptr; }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return core::string(); }

private:
    // Gives the field's address inside the live script instance, or null. Use the result at once
    // and don't keep it, since the instance may be replaced between accesses.
    static void* Address(const BoundCurve& bound)
    {
        if (bound.targetObject == nullptr || !bound.targetObject->Is<MonoBehaviour>() || bound.targetPtr == nullptr)
            return nullptr;
        const MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(bound.targetObject);
        const ScriptingFieldPtr field = static_cast<ScriptingFieldPtr>(bound.targetPtr);
        ScriptingObject* instance = behaviour.GetInstance();
        ScriptingClassPtr klass = behaviour.GetScriptClass();
        ScriptingClassPtr owner = ScriptingField::GetParent(field);
        // The field may be declared in a base class, so a derived class is accepted too. For an
        // unrelated class the offset would point into some other data.
        if (instance == nullptr || klass == nullptr || (klass != owner && !ScriptingClass::IsSubclassOf(klass, owner)))
            return nullptr;
        return reinterpret_cast<char*>(instance) + ScriptingField::GetOffset(field);
    }
};

// Holds no state, so one instance serves the bound curves, which keep a plain pointer to it.
ScriptFieldBinding gScriptFieldBinding;
}  // namespace

bool BindScriptFieldCurve(Transform& transform, const ClassType* type, const core::string& attribute,
                          MonoScript* script, AnimationBoundCurve& bound)
{
    // Reset first, so a false return leaves an empty binding and not the caller's old one.
    bound = AnimationBoundCurve{};
    if (type == nullptr || !type->IsDerivedFrom(MonoBehaviour::GetClassTypeStatic()) || attribute.empty())
        return false;
    GameObject& gameObject = transform.GetGameObject();
    // Components are tried in order and the first suitable field wins. A behaviour that fails a
    // test is passed over: if the first has an int of that name and the second a float, the second
    // is bound.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.Is<MonoBehaviour>())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        // A null script accepts a behaviour of any script.
        if (script != nullptr && behaviour.GetScript() != script)
            continue;
        ScriptingObject* instance = behaviour.GetInstance();
        ScriptingClassPtr klass = behaviour.GetScriptClass();
        if (instance == nullptr || klass == nullptr)
            continue;
        ScriptingFieldPtr field = ScriptingClass::GetField(klass, attribute.c_str());
        if (field == nullptr)
            continue;
        // One of these flags is enough to refuse a field. Static and literal fields, for instance,
        // have no storage inside the instance, so an offset from it would be meaningless.
        constexpr uint32_t kNotStored =
            cv::kFieldAttrStatic | cv::kFieldAttrInitOnly | cv::kFieldAttrNotSerialized | cv::kFieldAttrLiteral;
        if ((ScriptingField::GetFlags(field) & kNotStored) != 0)
            continue;
        const cv::ElementKind kind = ScriptingClass::GetElementKind(ScriptingField::GetType(field));
        if (kind != cv::ElementKind::R4 && kind != cv::ElementKind::Boolean)
            continue;
        // Must match the field's real type, because a float write into a bool field would
        // overwrite the three bytes after it.
        bound.kind = kind == cv::ElementKind::R4 ? kBoundFloat : kBoundBool;
        bound.value = field;
        bound.customBinding = &gScriptFieldBinding;
        bound.target = &behaviour;
        bound.targetInstanceID = behaviour.GetInstanceID();
        return true;
    }
    return false;
}
