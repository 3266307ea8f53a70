/*
 * Turns generic bindings, which name a component class by id and an attribute by hash, into bound
 * curves through which animated values are read and written. A binding with a custom type goes to
 * the registered binding of that number, a script class goes to the script-field binder, and other
 * components are searched in a table of hashed property paths, built on first use for each object
 * type. The bind type in the bound curve then tells the get and set functions how to reach the
 * value. Owners can watch the targets to learn when one is destroyed.
 */
#include "Runtime/Animation/AnimationBindingRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationCurveBinding.h"
#include "Runtime/LegacyAnimation/AnimationScriptFieldBinding.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/TransferTypes.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
constexpr int32_t kBindFloat = 5;
constexpr int32_t kBindBool = 6;
constexpr int32_t kBindActiveFlag = 7;
constexpr int32_t kBindReference = 9;
// Looked up only for the ClassType that tells a caller whether a bound curve carries a bool or a
// float.
constexpr ClassID kBoolPseudoClass = 100001;
constexpr ClassID kFloatPseudoClass = 100002;
// A script field's bind type: the script-field binder's kind word with this bit, so that no kind
// word reads as one of the cache's own bind types.
constexpr int32_t kBindScriptField = 0x40000000;

// Reads and writes script fields through the script-field binder's binding, with its kind word.
class ScriptFieldForwarder final : public AnimationFloatBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override { return GetScriptFieldBinding().GetFloatValue(Unwrapped(bound)); }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        GetScriptFieldBinding().SetFloatValue(Unwrapped(bound), value);
    }
    int32_t GetPPtrValue(const BoundCurve& bound) const override { return GetScriptFieldBinding().GetPPtrValue(Unwrapped(bound)); }
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override
    {
        GetScriptFieldBinding().SetPPtrValue(Unwrapped(bound), instanceID);
    }

private:
    // The script-field binder expects its plain kind word, so the marker bit is taken off a copy;
    // the caller's curve keeps it.
    static BoundCurve Unwrapped(const BoundCurve& bound)
    {
        BoundCurve inner = bound;
        inner.bindType &= ~kBindScriptField;
        return inner;
    }
};
ScriptFieldForwarder gScriptFieldForwarder;

uint32_t Hash(const core::string& text)
{
    return CRC32::Compute(text.c_str(), text.size());
}

// 5 float, 6 byte bool, 9 an object reference ("PPtr<Class>"), 0 not bindable.
int32_t NodeBindType(const TypeTreeIterator& node)
{
    const uint32_t meta = node.GetNode().m_MetaFlag;
    if ((meta & kDontAnimate) != 0)
        return 0;
    const char* type = node.Type();
    if (std::strncmp(type, "PPtr<", 5) == 0)
        return kBindReference;
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    // A plain UInt8 is left out because a bool curve writes only 0 or 1 and would lose any other
    // value.
    if (std::strcmp(type, "UInt8") == 0 && (meta & kTreatIntegerValueAsBoolean) != 0)
        return kBindBool;
    return 0;
}

// Walks the type tree depth first and hashes the dotted path of each bindable node, so a float "x"
// under "m_Center" is stored under the hash of "m_Center.x". A node that is not bindable itself,
// such as a struct or one marked not to animate, is left out, but its children are still visited.
void CollectBindableProperties(const TypeTreeIterator& node, const std::string& path, size_t objectSize,
                               std::vector<AnimationBindingRegistry::PropertyEntry>& entries)
{
    const int32_t type = NodeBindType(node);
    const int32_t offset = node.GetByteOffset();
    // Native fields only: script fields carry the managed marker (top bit) or no offset. A
    // reference is the instance id its persistent pointer holds, of the class its type names.
    const size_t size = type == kBindFloat || type == kBindReference ? 4u : 1u;
    // The offset is later added to the component's address and written through, so the whole value
    // has to lie inside the object. With a size of 64, a float at 60 passes and one at 61 does
    // not, while a bool at 63 still passes.
    if (type != 0 && offset >= 0 && static_cast<size_t>(offset) + size <= objectSize)
    {
        const ClassType* referenced = nullptr;
        if (type == kBindReference)
        {
            // The 6 counts the prefix and the closing bracket: "PPtr<Texture>" has 13 characters,
            // which leaves 7 for "Texture".
            const std::string name(node.Type() + 5, std::strlen(node.Type()) - 6);
            referenced = FindTypeByName(name.c_str());
            if (referenced == nullptr)
                return;  // a managed or unknown class: nothing checks what it would be given
        }
        entries.push_back({CRC32::Compute(path.data(), path.size()), offset, type, referenced});
    }
    if (type == kBindReference)
        return;  // its file id and path id are the stored form, not fields of their own
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
        CollectBindableProperties(child, path + "." + child.Name(), objectSize, entries);
}

Component* FirstComponentOf(GameObject& go, int32_t classID)
{
    // An unknown class id and a missing component both give null, and the bind functions treat
    // both as nothing to bind.
    const ClassType* type = FindTypeByClassID(classID);
    return type != nullptr ? go.QueryComponentByType(type) : nullptr;
}

// This function's address and the owner together identify a registration, so checking, adding and
// removing have to use the same pair.
void OnBoundTargetEvent(void* owner, void* sender, int32_t event)
{
    if (event == 2 && sender != nullptr)
        static_cast<IBoundCurveOwner*>(owner)->OnBoundTargetGone(*static_cast<Object*>(sender));
}
}  // namespace

void AnimationBindingRegistry::Register(const ClassType& type, int32_t bindingType, const IAnimationBinding& binding)
{
    // An entry for the same class and number is replaced where it stands, because its position
    // counts: searches through base classes take the first match. The binding is held by address
    // and has to outlive its registration.
    for (Entry& e : m_Entries)
        if (e.type == &type && e.bindingType == bindingType)
        {
            e.binding = &binding;
            return;
        }
    m_Entries.push_back({&type, bindingType, &binding});
}

void AnimationBindingRegistry::Unregister(const ClassType& type, int32_t bindingType)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].type == &type && m_Entries[i].bindingType == bindingType)
        {
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

const IAnimationBinding* AnimationBindingRegistry::Find(const ClassType& type, int32_t bindingType) const
{
    // Matches the exact class only; FindForClass and BindCustom also accept entries of base
    // classes.
    for (const Entry& e : m_Entries)
        if (e.type == &type && e.bindingType == bindingType)
            return e.binding;
    return nullptr;
}

const IAnimationBinding* AnimationBindingRegistry::FindForClass(const ClassType& type, const ClassType*& registeredType,
                                                                int32_t& bindingType) const
{
    // The first match in registration order wins, not the closest class. For a derived class's
    // binding to be picked here, it has to be registered before one for its base.
    for (const Entry& e : m_Entries)
        if (type.IsDerivedFrom(e.type))
        {
            registeredType = e.type;
            bindingType = e.bindingType;
            return e.binding;
        }
    return nullptr;
}

const ClassType* AnimationBindingRegistry::Bind(Object& target, const ClassType& type, int32_t bindingType,
                                                const core::string& attribute, bool isPPtrCurve,
                                                GenericBinding& binding, BoundCurve& bound) const
{
    const IAnimationBinding* custom = Find(type, bindingType);
    if (custom == nullptr)
        return nullptr;
    // The kind and the number are in place before the custom binding generates its part. A later
    // failure leaves them written in binding, while bound changes only on success.
    binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    binding.customType = static_cast<uint8_t>(bindingType);
    if (!custom->GenerateBinding(attribute, isPPtrCurve, binding))
        return nullptr;
    BoundCurve result;
    const ClassType* valueType = custom->BindValue(target, binding, result);
    if (valueType == nullptr)
        return nullptr;
    // Set after BindValue, so these three replace whatever it stored in them.
    result.bindType = bindingType;
    result.customBinding = const_cast<IAnimationBinding*>(custom);
    result.targetObject = &target;
    bound = result;
    return valueType;
}

void AnimationBindingRegistry::Clear()
{
    m_Entries.clear();
    m_Tables.clear();
}

void AnimationBindingRegistry::CreateGenericBinding(const core::string& path, const ClassType& type, int32_t script,
                                                    const core::string& attribute, bool isPPtrCurve, GenericBinding& out) const
{
    out = GenericBinding{};
    out.path = Hash(path);
    out.attribute = Hash(attribute);
    out.script = script;
    out.typeID = type.classID;
    out.isPPtrCurve = isPPtrCurve ? 1 : 0;
    for (const Entry& e : m_Entries)
    {
        if (!type.IsDerivedFrom(e.type))
            continue;
        // Each candidate works on a copy, so one that declines after filling in some fields leaves
        // no trace in out. If none claims the attribute, the plain hashes above stand and the
        // custom type stays unset.
        GenericBinding claimed = out;
        if (e.binding->GenerateBinding(attribute, isPPtrCurve, claimed))
        {
            out = claimed;
            // The number is cut to eight bits, and BindCustom compares it with the registered one,
            // so binding types have to lie within 1 to 255. BindFloatCurve and BindObjectCurve
            // read 0 as no custom binding.
            out.customType = static_cast<uint8_t>(e.bindingType);
            return;
        }
    }
}

const std::vector<AnimationBindingRegistry::PropertyEntry>& AnimationBindingRegistry::GetPropertyTable(Object& object)
{
    const ClassType* type = object.GetType();
    for (const Table& table : m_Tables)
        if (table.type == type)
            return table.entries;
    // The table is generated from the first object seen of a type and then serves the others, so
    // it may hold only what is the same for all of them: hashes, offsets and types, never
    // addresses.
    Table& table = m_Tables.emplace_back();
    table.type = type;
    TypeTree tree(MemLabel::Animation);
    GenerateTypeTree(object, tree, kNoTransferOptions);
    const size_t objectSize = type != nullptr && type->size > 0 ? static_cast<size_t>(type->size) : SIZE_MAX;
    // The walk starts at the root's children, so the hashed paths do not contain the root's own
    // name.
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
        CollectBindableProperties(child, child.Name(), objectSize, table.entries);
    // BindComponent and BindObjectCurve search by binary search, which needs this order.
    std::sort(table.entries.begin(), table.entries.end(), [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; });
    return table.entries;
}

const ClassType* AnimationBindingRegistry::BindComponent(const GenericBinding& binding, Transform& transform, BoundCurve& out)
{
    Component* component = FirstComponentOf(transform.GetGameObject(), binding.typeID);
    // Object references are left to BindObjectCurve; this path yields only float and bool values.
    if (component == nullptr || binding.isPPtrCurve != 0)
        return nullptr;
    const std::vector<PropertyEntry>& table = GetPropertyTable(*component);
    auto at = std::lower_bound(table.begin(), table.end(), binding.attribute,
                               [](const PropertyEntry& e, uint32_t hash) { return e.hash < hash; });
    // The search stops at the first hash not below the one sought, so equality has to be checked:
    // among 10, 20 and 30, a search for 15 lands on 20. Reference entries are refused because a
    // float written there would overwrite an instance id.
    if (at == table.end() || at->hash != binding.attribute || at->bindType == kBindReference)
        return nullptr;
    out = BoundCurve{};
    out.targetObject = component;
    // Points straight into the component and is valid only while it lives, which is why targets
    // are watched and their curves unbound.
    out.targetPtr = reinterpret_cast<uint8_t*>(component) + at->offset;
    out.bindType = at->bindType;
    return FindTypeByClassID(at->bindType == kBindBool ? kBoolPseudoClass : kFloatPseudoClass);
}

const ClassType* AnimationBindingRegistry::BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& out) const
{
    Component* component = FirstComponentOf(transform.GetGameObject(), binding.typeID);
    const ClassType* type = FindTypeByClassID(binding.typeID);
    if (component == nullptr || type == nullptr)
        return nullptr;
    const IAnimationBinding* custom = nullptr;
    // Different classes may register the same number, so both the number and the class have to
    // match.
    for (const Entry& e : m_Entries)
        if (e.bindingType == binding.customType && type->IsDerivedFrom(e.type))
        {
            custom = e.binding;
            break;
        }
    if (custom == nullptr)
        return nullptr;
    BoundCurve bound;
    // Filled in before BindValue, the reverse of the order in Bind, so anything the custom binding
    // stores in these fields stays.
    bound.bindType = binding.customType;
    bound.customBinding = const_cast<IAnimationBinding*>(custom);
    bound.targetObject = component;
    const ClassType* valueType = custom->BindValue(*component, binding, bound);
    if (valueType != nullptr)
        out = bound;
    return valueType;
}

const ClassType* AnimationBindingRegistry::BindFloatCurve(const GenericBinding& binding, Transform& transform, BoundCurve& out)
{
    // The order of the cases matters. A custom type decides before the class is looked at, and
    // script classes have to be caught before BindComponent, whose table holds native fields only.
    if (binding.customType != 0)
        return BindCustom(binding, transform, out);
    // The active flag belongs to the game object, not to a component, so it gets a bind type of
    // its own and is read and set through IsActive and SetActive. A path hash of 0 is not accepted
    // here.
    if (binding.typeID == 1 && binding.attribute == GetActiveFlagAttributeHash() && binding.path != 0)
    {
        out = BoundCurve{};
        out.bindType = kBindActiveFlag;
        out.targetObject = &transform.GetGameObject();
        return FindTypeByClassID(kBoolPseudoClass);
    }
    if (const ClassType* type = FindTypeByClassID(binding.typeID); type != nullptr && type->IsDerivedFrom(MonoBehaviour::GetClassTypeStatic()))
        return BindScriptField(binding, transform, out);
    return BindComponent(binding, transform, out);
}

namespace
{
// The bound curve of a script field the script-field binder bound: read and written through it,
// with its kind word.
BoundCurve ScriptFieldCurve(const AnimationBoundCurve& bound)
{
    BoundCurve out;
    out.targetPtr = bound.value;
    // A kind word of 5 becomes 0x40000005, which misses the float case of the get and set
    // functions and reaches the forwarder through their default case.
    out.bindType = kBindScriptField | static_cast<int32_t>(bound.kind);
    out.customBinding = &gScriptFieldForwarder;
    out.targetObject = bound.target;
    return out;
}

// The binding's class and the script asset it names (null for none); false when it has no class,
// is not of the kind asked for, or names something that is not a script.
bool ResolveScriptBinding(const GenericBinding& binding, bool isPPtrCurve, const ClassType*& type, MonoScript*& script)
{
    type = FindTypeByClassID(binding.typeID);
    if (type == nullptr || (binding.isPPtrCurve != 0) != isPPtrCurve)
        return false;
    Object* named = binding.script != 0 ? Object::IDToPointer(binding.script) : nullptr;
    script = named != nullptr && named->Is<MonoScript>() ? static_cast<MonoScript*>(named) : nullptr;
    return binding.script == 0 || script != nullptr;
}
}  // namespace

const ClassType* AnimationBindingRegistry::BindScriptField(const GenericBinding& binding, Transform& transform, BoundCurve& out)
{
    const ClassType* type = nullptr;
    MonoScript* script = nullptr;
    AnimationBoundCurve bound;
    // Resolving has to come first: it fills in type and script, and the short circuit keeps the
    // binder from being called with a null class. out is written only when both steps succeed.
    if (!ResolveScriptBinding(binding, false, type, script) || !BindScriptFieldCurveByHash(transform, type, binding.attribute, script, bound))
        return nullptr;
    out = ScriptFieldCurve(bound);
    return FindTypeByClassID(BoundKindOf(bound.kind) == kBoundBool ? kBoolPseudoClass : kFloatPseudoClass);
}

const ClassType* AnimationBindingRegistry::BindScriptReference(const GenericBinding& binding, Transform& transform, BoundCurve& out)
{
    const ClassType* type = nullptr;
    MonoScript* script = nullptr;
    AnimationBoundCurve bound;
    const ClassType* referenceType = nullptr;
    if (!ResolveScriptBinding(binding, true, type, script) ||
        !BindScriptReferenceFieldByHash(transform, type, binding.attribute, script, bound, referenceType))
        return nullptr;
    out = ScriptFieldCurve(bound);
    return referenceType;
}

const ClassType* AnimationBindingRegistry::BindObjectCurve(const GenericBinding& binding, Transform& transform, BoundCurve& out)
{
    // The counterpart of BindFloatCurve for object references, with the same order of cases; a
    // float binding is turned away at once.
    if (binding.isPPtrCurve == 0)
        return nullptr;
    if (binding.customType != 0)
        return BindCustom(binding, transform, out);
    if (const ClassType* type = FindTypeByClassID(binding.typeID); type != nullptr && type->IsDerivedFrom(MonoBehaviour::GetClassTypeStatic()))
        return BindScriptReference(binding, transform, out);
    Component* component = FirstComponentOf(transform.GetGameObject(), binding.typeID);
    if (component == nullptr)
        return nullptr;
    const std::vector<PropertyEntry>& table = GetPropertyTable(*component);
    auto at = std::lower_bound(table.begin(), table.end(), binding.attribute,
                               [](const PropertyEntry& e, uint32_t hash) { return e.hash < hash; });
    // The same table as for floats, but only its reference entries count here.
    if (at == table.end() || at->hash != binding.attribute || at->bindType != kBindReference)
        return nullptr;
    out = BoundCurve{};
    out.targetObject = component;
    out.targetPtr = reinterpret_cast<uint8_t*>(component) + at->offset;
    out.bindType = kBindReference;
    // The caller needs the field's class again for SetBoundReferenceValue, which checks each new
    // object against it.
    return at->referenceType;
}

int32_t GetBoundReferenceValue(const BoundCurve& bound)
{
    if (bound.bindType == kBindReference)
    {
        int32_t id = 0;
        // Copied as bytes because the field is a persistent pointer, not an int32_t. The four
        // bytes are the size checked when the table was built.
        std::memcpy(&id, bound.targetPtr, sizeof(id));
        return id;
    }
    return bound.bindType != 0 && bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound) : 0;
}

bool SetBoundReferenceValue(const BoundCurve& bound, int32_t instanceID, const ClassType* referenceType)
{
    if (bound.bindType == 0)
        return false;
    // A clip's table may name anything: only null or a live object of the field's class is set.
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    // An id that no longer resolves is refused and the old value stays. Id 0 skips both checks and
    // clears the field; without a reference class only the lookup has to succeed.
    if (instanceID != 0 && (object == nullptr || (referenceType != nullptr && !object->GetType()->IsDerivedFrom(referenceType))))
        return false;
    if (bound.bindType != kBindReference)
    {
        // An equal value is not passed on, so the custom binding's setter runs only for a real
        // change.
        if (bound.customBinding == nullptr || bound.customBinding->GetPPtrValue(bound) == instanceID)
            return false;
        bound.customBinding->SetPPtrValue(bound, instanceID);
        return false;  // a custom binding tells its own change
    }
    if (GetBoundReferenceValue(bound) == instanceID)
        return false;
    std::memcpy(bound.targetPtr, &instanceID, sizeof(instanceID));
    return true;
}

uint32_t GetActiveFlagAttributeHash()
{
    // The 10 is the length of the text and has to follow it if the text changes.
    static const uint32_t hash = CRC32::Compute("m_IsActive", 10);
    return hash;
}

float GetBoundFloatValue(const BoundCurve& bound)
{
    switch (bound.bindType)
    {
        case kBindFloat: return *static_cast<const float*>(bound.targetPtr);
        case kBindBool: return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
        case kBindActiveFlag: return static_cast<const GameObject*>(bound.targetObject)->IsActive() ? 1.0f : 0.0f;
        // Script fields and custom bindings are read here; without a binding object the value is
        // 0.
        default: return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

// Returns true only when a plain field changed in memory, which the component cannot notice by
// itself. The active flag and custom bindings give false even after a write, because the change
// went through a setter of their own.
bool SetBoundFloatValue(const BoundCurve& bound, float value)
{
    switch (bound.bindType)
    {
        case kBindFloat:
        {
            float& at = *static_cast<float*>(bound.targetPtr);
            // Compared exactly, without a tolerance. A NaN is unequal even to itself, so writing
            // one reports a change each time.
            const bool changed = at != value;
            at = value;
            return changed;
        }
        case kBindBool:
        {
            uint8_t& at = *static_cast<uint8_t*>(bound.targetPtr);
            // Blended values fall between 0 and 1, so anything further than 0.001 from zero counts
            // as on: 0.5 and -1 give 1, 0.0005 gives 0.
            const uint8_t next = std::fabs(value) > 0.001f ? 1 : 0;
            const bool changed = at != next;
            at = next;
            return changed;
        }
        case kBindActiveFlag:
        {
            GameObject& go = *static_cast<GameObject*>(bound.targetObject);
            const bool next = std::fabs(value) > 0.001f;
            // Without this test, a curve that holds its value would call SetActive again at every
            // write.
            if (go.IsActive() != next)
                go.SetActive(next);
            return false;
        }
        case 0: return false;
        default:
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound, value);
            return false;
    }
}

size_t UnbindCurvesOf(const Object& target, BoundCurve* curves, size_t count)
{
    size_t unbound = 0;
    for (size_t i = 0; i < count; ++i)
        if (curves[i].targetObject == &target)
        {
            // The slot is cleared, not removed, so the other curves keep their indices and none
            // still points at the target.
            curves[i] = BoundCurve{};
            ++unbound;
        }
    return unbound;
}

void WatchBoundTargets(const BoundCurve* curves, size_t count, IBoundCurveOwner& owner)
{
    // Curves on the same target share one registration: three curves on one component add a single
    // callback, so the owner hears of its end once.
    for (size_t i = 0; i < count; ++i)
        if (Object* target = curves[i].targetObject; target != nullptr && !Object::HasEvent(target, &OnBoundTargetEvent, &owner))
            Object::AddEvent(target, &OnBoundTargetEvent, &owner);
}

void UnwatchBoundTargets(const BoundCurve* curves, size_t count, IBoundCurveOwner& owner)
{
    // Has to run while the curves still name their targets, since a cleared slot no longer leads
    // to the object that holds the callback. The first curve of a target removes the registration
    // and the others find none.
    for (size_t i = 0; i < count; ++i)
        if (Object* target = curves[i].targetObject; target != nullptr && Object::HasEvent(target, &OnBoundTargetEvent, &owner))
            Object::RemoveEvent(target, &OnBoundTargetEvent, &owner);
}

// Expects a unit quaternion and gives radians. A quarter turn about x has x = w = 0.7071, so s is
// 0 and the first angle is atan2(1, 0), half of pi, with the other two 0.
void QuaternionToEuler(float x, float y, float z, float w, float euler[3])
{
    const float s = 2.0f * (x * z - y * w);
    // s is the negated sine of the y angle. Within about 0.12 degrees of a quarter turn about y,
    // both arguments of each atan2 below come close to zero and rounding would decide the angles.
    if (s * s < 0.99999595f)
    {
        euler[0] = std::atan2(2.0f * (y * z + x * w), w * w - x * x - y * y + z * z);
        euler[1] = std::asin(-s);
        euler[2] = std::atan2(2.0f * (x * y + z * w), w * w + x * x - y * y - z * z);
        return;
    }
    // Gimbal lock: the turn about z folds into x.
    euler[1] = std::asin(std::clamp(-s, -1.0f, 1.0f));
    euler[2] = 0.0f;
    const float yz = y * y + z * z;
    // Both arguments carry the positive factor 4 * yz, about 2 here, which does not change the
    // angle: it is that of 2 * x * w over w * w - x * x. A pure quarter turn about y has x = 0 and
    // gives 0.
    euler[0] = std::atan2(8.0f * x * w * yz, 4.0f * yz * (w * w - x * x));
}

AnimationBindingRegistry& GetAnimationBindingRegistry()
{
    static AnimationBindingRegistry registry;
    return registry;
}

bool BindAnimatedComponentCurve(Transform& transform, const ClassType* type, const core::string& attribute,
                                MonoScript* script, AnimationBoundCurve& bound)
{
    if (BindScriptFieldCurve(transform, type, attribute, script, bound))
        return true;
    // Drops anything the failed script attempt may have left, so each failure from here on returns
    // an empty curve.
    bound = AnimationBoundCurve{};
    if (type == nullptr || attribute.empty())
        return false;
    const AnimationBindingRegistry& registry = GetAnimationBindingRegistry();
    const ClassType* registered = nullptr;
    int32_t bindingType = 0;
    // Only the first binding found for the class is tried; if it declines the attribute, the curve
    // stays unbound. CreateGenericBinding, in contrast, goes on to the next entry.
    if (registry.FindForClass(*type, registered, bindingType) == nullptr)
        return false;
    Component* component = transform.GetGameObject().QueryComponentByType(type);
    if (component == nullptr)
        return false;
    GenericBinding binding;
    BoundCurve custom;
    // Takes the registered class, not the component's own, because Bind looks the entry up by
    // exact class.
    if (registry.Bind(*component, *registered, bindingType, attribute, false, binding, custom) == nullptr)
        return false;
    // The float kind with the binding: the component writes each blended value through it.
    bound.kind = kBoundFloat;
    bound.value = custom.targetPtr;
    bound.customBinding = custom.customBinding;
    bound.target = component;
    bound.targetInstanceID = component->GetInstanceID();
    return true;
}
