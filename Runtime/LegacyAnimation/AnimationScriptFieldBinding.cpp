#include "Runtime/LegacyAnimation/AnimationScriptFieldBinding.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Kits/Corvic/Metadata.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationCurveBinding.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Writes through the behaviour at each write: its instance and class are looked up again, so a
// behaviour whose script instance was replaced, or whose class no longer has the field, is
// skipped rather than written through a stale address. The bound curve's word is the field
// the path starts with; its kind word holds the offset of a nested field inside it.
class ScriptFieldBinding final : public AnimationFloatBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const uint32_t kind = BoundKindOf(static_cast<uint32_t>(bound.bindType));
        const void* address = kind == kBoundFloat || kind == kBoundBool ? Address(bound) : nullptr;
        if (address == nullptr)
            return 0.0f;
        return kind == kBoundFloat ? *static_cast<const float*>(address) : (*static_cast<const uint8_t*>(address) != 0 ? 1.0f : 0.0f);
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        void* address = Address(bound);
        if (address == nullptr)
            return;
        if (BoundKindOf(static_cast<uint32_t>(bound.bindType)) == kBoundFloat)
            *static_cast<float*>(address) = value;
        else if (BoundKindOf(static_cast<uint32_t>(bound.bindType)) == kBoundBool)
            *static_cast<uint8_t*>(address) = (value < -0.001f || value > 0.001f) ? 1 : 0;
    }
    int32_t GetPPtrValue(const BoundCurve& bound) const override
    {
        void* address = BoundKindOf(static_cast<uint32_t>(bound.bindType)) == kBoundScriptReference ? Address(bound) : nullptr;
        return address != nullptr ? Scripting::InstanceIDOfWrapper(*static_cast<ScriptingObject**>(address)) : 0;
    }
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override
    {
        void* address = BoundKindOf(static_cast<uint32_t>(bound.bindType)) == kBoundScriptReference ? Address(bound) : nullptr;
        if (address == nullptr)
            return;
        ScriptingObject* wrapper = nullptr;
        if (instanceID != 0)
        {
            // The managed field may hold only an object of its own class: a clip's table may name
            // anything, and an engine object without a managed class has no wrapper to store. A
            // behaviour's managed object is its script instance.
            Object* object = Object::IDToPointer(instanceID);
            wrapper = object != nullptr && object->Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(object)->GetInstance()
                                                                       : Scripting::WrapperForObject(object);
            ScriptingClassPtr fieldClass = ScriptingField::GetType(static_cast<ScriptingFieldPtr>(bound.targetPtr));
            ScriptingClassPtr wrapperClass = wrapper != nullptr ? Scripting::GetObjectClass(wrapper) : nullptr;
            if (wrapperClass == nullptr || fieldClass == nullptr ||
                (wrapperClass != fieldClass && !ScriptingClass::IsSubclassOf(wrapperClass, fieldClass)))
                return;
        }
        *static_cast<ScriptingObject**>(address) = wrapper;
    }

private:
    static void* Address(const BoundCurve& bound)
    {
        if (bound.targetObject == nullptr || !bound.targetObject->Is<MonoBehaviour>() || bound.targetPtr == nullptr)
            return nullptr;
        const MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(bound.targetObject);
        const ScriptingFieldPtr field = static_cast<ScriptingFieldPtr>(bound.targetPtr);
        ScriptingObject* instance = behaviour.GetInstance();
        ScriptingClassPtr klass = behaviour.GetScriptClass();
        ScriptingClassPtr owner = ScriptingField::GetParent(field);
        if (instance == nullptr || klass == nullptr || (klass != owner && !ScriptingClass::IsSubclassOf(klass, owner)))
            return nullptr;
        const uint32_t extraOffset = static_cast<uint32_t>(bound.bindType) >> 4;
        return reinterpret_cast<char*>(instance) + ScriptingField::GetOffset(field) + extraOffset;
    }
};

ScriptFieldBinding gScriptFieldBinding;
}  // namespace

namespace
{
constexpr uint32_t kNotStored =
    cv::kFieldAttrStatic | cv::kFieldAttrInitOnly | cv::kFieldAttrNotSerialized | cv::kFieldAttrLiteral;
// A boxed value's fields are placed after the object header; inside an enclosing object they
// start at the value's own offset.
constexpr int32_t kValueHeaderSize = 16;

// The stored field of klass named by name, or null.
ScriptingFieldPtr FindStoredField(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = ScriptingClass::GetField(klass, name);
    if (field == nullptr || (ScriptingField::GetFlags(field) & kNotStored) != 0)
        return nullptr;
    return field;
}

// Follows the path's further names ("x" of "m_Value.x") through struct fields from the first
// field: the last field and its offset past the first field's offset. Null when a name is
// missing or not stored, or a field on the way is not a struct.
ScriptingFieldPtr FollowNestedPath(ScriptingFieldPtr field, const char* rest, int32_t& extraOffset)
{
    extraOffset = 0;
    while (*rest != '\0')
    {
        ScriptingClassPtr type = ScriptingField::GetType(field);
        if (type == nullptr || !ScriptingClass::IsValueType(type) || ScriptingClass::IsEnum(type) ||
            ScriptingClass::GetElementKind(type) != cv::ElementKind::ValueType)
            return nullptr;
        const char* dot = std::strchr(rest, '.');
        const core::string name = dot != nullptr ? core::string(rest, static_cast<size_t>(dot - rest)) : core::string(rest);
        if (name.empty())
            return nullptr;
        field = FindStoredField(type, name.c_str());
        if (field == nullptr)
            return nullptr;
        extraOffset += ScriptingField::GetOffset(field) - kValueHeaderSize;
        if (extraOffset < 0)
            return nullptr;
        rest = dot != nullptr ? dot + 1 : rest + name.size();
    }
    return field;
}
}  // namespace

namespace
{
constexpr int kMaximumFieldDepth = 8;

// Every bindable (float or bool) stored field of klass (not its bases) under prefix, in walk
// order, descending into struct fields: (the path's CRC-32, the path).
void CollectFieldPathsIn(const cv::Class& klass, const core::string& prefix, int depth,
                         std::vector<std::pair<uint32_t, core::string>>& paths)
{
    for (uint32_t i = 0; i < klass.fieldCount; ++i)
    {
        const cv::Field& field = klass.fields[i];
        if (field.name == nullptr || field.type == nullptr || (field.flags & kNotStored) != 0)
            continue;
        const core::string candidate = prefix + field.name;
        const cv::ElementKind kind = field.type->elementKind;
        if (kind == cv::ElementKind::R4 || kind == cv::ElementKind::Boolean)
            paths.emplace_back(CRC32::Compute(candidate.c_str(), candidate.size()), candidate);
        else if (kind == cv::ElementKind::ValueType && (field.type->flags & cv::kClassEnum) == 0 && depth < kMaximumFieldDepth &&
                 field.type != &klass)
            CollectFieldPathsIn(*field.type, candidate + ".", depth + 1, paths);
    }
}

// One script class's bindable field paths by hash, sorted; of paths sharing a hash the first in
// walk order (the class's fields, then its bases') is kept.
struct ScriptFieldTable
{
    const cv::Class* key = nullptr;
    std::vector<std::pair<uint32_t, core::string>> paths;
};

// Built once per script class met and kept until ClearScriptFieldTables (main thread).
std::vector<ScriptFieldTable>& ScriptFieldTables()
{
    static std::vector<ScriptFieldTable> tables;
    return tables;
}

const ScriptFieldTable& ScriptFieldTableOf(const cv::Class& klass)
{
    std::vector<ScriptFieldTable>& tables = ScriptFieldTables();
    for (const ScriptFieldTable& table : tables)
        if (table.key == &klass)
            return table;
    ScriptFieldTable table;
    table.key = &klass;
    for (const cv::Class* c = &klass; c != nullptr; c = c->parent)
        CollectFieldPathsIn(*c, core::string(), 0, table.paths);
    std::stable_sort(table.paths.begin(), table.paths.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    table.paths.erase(std::unique(table.paths.begin(), table.paths.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                      table.paths.end());
    tables.push_back(std::move(table));
    return tables.back();
}
}  // namespace

core::string FindScriptFieldPath(cv::Class* klass, uint32_t hash)
{
    if (klass == nullptr)
        return core::string();
    const ScriptFieldTable& table = ScriptFieldTableOf(*klass);
    const auto at = std::lower_bound(table.paths.begin(), table.paths.end(), hash,
                                     [](const std::pair<uint32_t, core::string>& entry, uint32_t h) { return entry.first < h; });
    return at != table.paths.end() && at->first == hash ? at->second : core::string();
}

void ClearScriptFieldTables()
{
    ScriptFieldTables().clear();
}

size_t GetScriptFieldTableCount()
{
    return ScriptFieldTables().size();
}

const IAnimationBinding& GetScriptFieldBinding()
{
    return gScriptFieldBinding;
}

namespace
{
// Binds the float or bool field the attribute names on the behaviour; false when it has none.
bool BindBehaviourField(MonoBehaviour& behaviour, const core::string& attribute, AnimationBoundCurve& bound)
{
    const size_t dot = attribute.find('.');
    const core::string first = dot == core::string::npos ? attribute : attribute.substr(0, dot);
    const char* rest = dot == core::string::npos ? "" : attribute.c_str() + dot + 1;
    if (first.empty() || (dot != core::string::npos && *rest == '\0'))
        return false;
    ScriptingObject* instance = behaviour.GetInstance();
    ScriptingClassPtr klass = behaviour.GetScriptClass();
    if (instance == nullptr || klass == nullptr)
        return false;
    ScriptingFieldPtr field = FindStoredField(klass, first.c_str());
    if (field == nullptr)
        return false;
    int32_t extraOffset = 0;
    ScriptingFieldPtr last = FollowNestedPath(field, rest, extraOffset);
    if (last == nullptr)
        return false;
    const cv::ElementKind kind = ScriptingClass::GetElementKind(ScriptingField::GetType(last));
    if (kind != cv::ElementKind::R4 && kind != cv::ElementKind::Boolean)
        return false;
    // The kind word carries the offset inside the first field above the kind's four bits.
    bound.kind = (static_cast<uint32_t>(extraOffset) << 4) | (kind == cv::ElementKind::R4 ? kBoundFloat : kBoundBool);
    bound.value = field;
    bound.customBinding = &gScriptFieldBinding;
    bound.target = &behaviour;
    bound.targetInstanceID = behaviour.GetInstanceID();
    return true;
}

// The first behaviour of the transform's game object running the script (any, for null) that
// bindOne binds.
template <class BindOne>
bool BindFirstBehaviour(Transform& transform, const ClassType* type, MonoScript* script, BindOne bindOne,
                        AnimationBoundCurve& bound)
{
    bound = AnimationBoundCurve{};
    if (type == nullptr || !type->IsDerivedFrom(MonoBehaviour::GetClassTypeStatic()))
        return false;
    GameObject& gameObject = transform.GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.Is<MonoBehaviour>())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        if ((script != nullptr && behaviour.GetScript() != script) || behaviour.GetScriptClass() == nullptr)
            continue;
        if (bindOne(behaviour))
            return true;
    }
    bound = AnimationBoundCurve{};
    return false;
}

// The first behaviour that binds the attribute attributeOf names for its class.
template <class AttributeOf>
bool BindFirstBehaviourField(Transform& transform, const ClassType* type, MonoScript* script, AttributeOf attributeOf,
                             AnimationBoundCurve& bound)
{
    return BindFirstBehaviour(
        transform, type, script,
        [&](MonoBehaviour& behaviour) {
            const core::string attribute = attributeOf(behaviour.GetScriptClass());
            return !attribute.empty() && BindBehaviourField(behaviour, attribute, bound);
        },
        bound);
}

// The engine class a stored field of an engine object's managed class refers to, or null: the
// root Object and the script family are not animated as references (a script's wrapper is its
// instance, which only its behaviour makes).
const ClassType* ReferencedEngineClass(const cv::Field& field)
{
    if (field.name == nullptr || field.type == nullptr || (field.flags & kNotStored) != 0 || field.offset <= 0 ||
        ScriptingClass::IsValueType(field.type))
        return nullptr;
    const ClassType* type = Scripting::EngineTypeForScriptingClass(field.type);
    if (type == nullptr || type == Object::GetClassTypeStatic() || type->IsDerivedFrom(MonoBehaviour::GetClassTypeStatic()))
        return nullptr;
    return type;
}

// The top-level stored reference field of klass or a base whose name's CRC-32 is hash, or null.
const cv::Field* FindReferenceFieldByHash(const cv::Class* klass, uint32_t hash, const ClassType*& referenceType)
{
    for (const cv::Class* c = klass; c != nullptr; c = c->parent)
        for (uint32_t i = 0; i < c->fieldCount; ++i)
        {
            const cv::Field& field = c->fields[i];
            if (field.name == nullptr || CRC32::Compute(field.name, std::strlen(field.name)) != hash)
                continue;
            referenceType = ReferencedEngineClass(field);
            if (referenceType != nullptr)
                return &field;
        }
    return nullptr;
}
}  // namespace

bool BindScriptFieldCurve(Transform& transform, const ClassType* type, const core::string& attribute,
                          MonoScript* script, AnimationBoundCurve& bound)
{
    return BindFirstBehaviourField(transform, type, script, [&](ScriptingClassPtr) { return attribute; }, bound);
}

bool BindScriptFieldCurveByHash(Transform& transform, const ClassType* type, uint32_t hash, MonoScript* script,
                                AnimationBoundCurve& bound)
{
    return BindFirstBehaviourField(
        transform, type, script, [&](ScriptingClassPtr klass) { return FindScriptFieldPath(klass, hash); }, bound);
}

bool BindScriptReferenceFieldByHash(Transform& transform, const ClassType* type, uint32_t hash, MonoScript* script,
                                    AnimationBoundCurve& bound, const ClassType*& referenceType)
{
    referenceType = nullptr;
    const bool found = BindFirstBehaviour(
        transform, type, script,
        [&](MonoBehaviour& behaviour) {
            if (behaviour.GetInstance() == nullptr)
                return false;
            const cv::Field* field = FindReferenceFieldByHash(behaviour.GetScriptClass(), hash, referenceType);
            if (field == nullptr)
                return false;
            bound.kind = kBoundScriptReference;
            bound.value = const_cast<cv::Field*>(field);
            bound.customBinding = &gScriptFieldBinding;
            bound.target = &behaviour;
            bound.targetInstanceID = behaviour.GetInstanceID();
            return true;
        },
        bound);
    if (!found)
        referenceType = nullptr;
    return found;
}
