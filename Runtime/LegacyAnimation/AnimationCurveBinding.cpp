/*
 * Binds the curves of an Animation component's clips to the properties they animate, and writes
 * the blended values to those properties. Rebind gathers the distinct curve ids of all states'
 * clips and BindCurveIDs resolves each one; from then on a single index names a property in the id
 * set, in m_BoundCurves and in every state's curve slots. BuildActiveCache turns the sampled
 * states into bit masks for BlendCached, while BlendPerCurve works without that cache and its
 * state limit. Both write through WriteBlended, and BlendAdditive then adds to the values the
 * transforms hold. The transform setters used here announce nothing and single rotation components
 * wait in a global list, so a blend also needs FlushAnimatedRotationComponents and
 * NotifyAnimatedTransforms.
 */
#include "Runtime/LegacyAnimation/AnimationCurveBinding.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferTypes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
constexpr uint32_t kCurveIDSeed = 0x8F37154Bu;
// Used in two ways: ComputeLayerWeights gives every state weight 0 when the total is not above it,
// and BlendPerCurve drops single weights that are not above it.
constexpr float kMinimumBlendWeight = 0.0001f;
// Euler curves hold degrees, but EulerToQuaternion is given radians.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr ClassID kRendererClassID = 25;

// Null until SetAnimationGenericCurveBinder is called; until then curves of types other than
// Transform, GameObject and the renderer class stay unbound.
constinit AnimationGenericCurveBinder gGenericBinder = nullptr;

// Scratch of a blend call: on the stack up to 499 elements, else from the temporary heap.
template <class T, size_t kStack = 499>
class Scratch
{
public:
    // The elements start uninitialised on both paths, so a caller must write each one before
    // reading it.
    explicit Scratch(size_t count)
        : m_Data(count <= kStack ? m_Stack
                                 : static_cast<T*>(VEXRA_MALLOC(MemLabel::TempAlloc, count * sizeof(T))))
    {
    }
    ~Scratch()
    {
        // The pointer itself tells where the memory came from, so no separate flag is kept.
        if (m_Data != m_Stack)
            VEXRA_FREE(MemLabel::TempAlloc, m_Data);
    }
    // A copy would share the heap block and free it twice, or point into the other object's stack
    // array.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T& operator[](size_t i) { return m_Data[i]; }
    T* Get() { return m_Data; }

private:
    T m_Stack[kStack];
    T* m_Data;
};

// One distinct animated property of a rebind.
struct CurveID
{
    // path and attribute point into the clip's own curve records. An id is therefore valid only
    // while the clip's curve arrays are neither changed nor released, which holds for the length
    // of one Rebind.
    const core::string* path;
    const ClassType* type;
    const char* attribute;
    int32_t script;
    uint32_t hash;

    bool operator==(const CurveID& other) const
    {
        // The hash goes first as the cheap test. The type and the script must be compared as well,
        // because ComputeCurveIDHash mixes in neither of them: two curves that differ only in type
        // have equal hashes.
        return hash == other.hash && *path == *other.path && std::strcmp(attribute, other.attribute) == 0 &&
               type == other.type && script == other.script;
    }
};

// The rebind set: CurveIDs in first-insertion order, found by hash.
struct CurveIDSet
{
    // The position in this array is the curve index used everywhere else: m_BoundCurves is sized
    // from it and the states' curve slots follow it.
    dynamic_array<CurveID> ids{MemLabel::TempAlloc};
    // A multimap, because different ids may share a hash; Find then compares the full ids within
    // the equal range.
    std::unordered_multimap<uint32_t, int32_t> byHash;

    int32_t Find(const CurveID& id) const
    {
        auto [first, last] = byHash.equal_range(id.hash);
        for (auto it = first; it != last; ++it)
            if (ids[it->second] == id)
                return it->second;
        return -1;
    }
    // Returns the index of an equal id when there is one, so two clips that animate the same
    // property share one bound curve and can be blended with each other.
    int32_t Insert(const CurveID& id)
    {
        const int32_t found = Find(id);
        if (found >= 0)
            return found;
        const int32_t index = static_cast<int32_t>(ids.size());
        ids.push_back(id);
        byHash.emplace(id.hash, index);
        return index;
    }
};

const ClassType* TransformClassType()
{
    return Transform::GetClassTypeStatic();
}

// The record's id, its hash taken once and kept in the record (0 is never a hash).
CurveID MakeCurveID(const core::string& path, const ClassType* type, const char* attribute, int32_t script,
                    uint32_t& cachedHash)
{
    // The cached value depends on path and attribute alone, so a record whose path or attribute
    // changes must have its cached hash set back to 0.
    if (cachedHash == 0)
        cachedHash = ComputeCurveIDHash(path, attribute);
    return CurveID{&path, type, attribute, script, cachedHash};
}

template <class Curve>
bool HasUsableRange(const Curve& curve)
{
    // WriteBlended and BlendAdditive evaluate a curve without asking whether it has keys, and
    // BlendAdditive reads key 0. They can do so because Rebind gives no slot to a curve that fails
    // this test.
    if (curve.GetKeyCount() == 0)
        return false;
    const float first = curve.GetKey(0).time;
    const float last = curve.GetKey(curve.GetKeyCount() - 1).time;
    // Only the two end keys are looked at; a non-finite time in between is not noticed here.
    return std::isfinite(first) && std::isfinite(last);
}

// Visits the clip's curves in binding order: rotation, Euler, position, scale, floats. The last
// argument tells the transform channels' curves (quaternion and 3-vector) from float curves.
template <class Visit>
void ForEachClipCurve(AnimationClip& clip, Visit&& visit)
{
    // The clip is taken non-const because MakeCurveID stores the hash in each record. The first
    // visit hashes the strings and later visits, such as the second pass of Rebind, reuse the
    // result.
    auto transformCurves = [&](auto& curves, const char* attribute) {
        for (auto& c : curves)
            visit(MakeCurveID(c.path, TransformClassType(), attribute, 0, c.curveIDHash), &c.curve,
                  HasUsableRange(c.curve), true);
    };
    // For a clip that still keeps its rotation curves as stored bytes, this call expands them, so
    // the first rebind pays that cost.
    transformCurves(clip.GetRotationCurves(), "m_LocalRotation");
    transformCurves(clip.GetEulerCurves(), "m_LocalEuler");
    transformCurves(clip.GetPositionCurves(), "m_LocalPosition");
    transformCurves(clip.GetScaleCurves(), "m_LocalScale");
    for (FloatCurve& c : clip.GetFloatCurves())
        visit(MakeCurveID(c.path, c.classID, c.attribute.c_str(), c.script.GetInstanceID(), c.curveIDHash), &c.curve,
              HasUsableRange(c.curve), false);
}

bool IsTransformKind(uint32_t kind)
{
    // Relies on position, rotation, scale and Euler having consecutive kind values; a new kind
    // placed between them would be treated as a whole transform channel.
    return kind >= kBoundPosition && kind <= kBoundEuler;
}

Quaternionf SampleRotation(uint32_t kind, const void* curve, float time)
{
    // The kind decides the real type behind the untyped pointer: an Euler binding has a 3-vector
    // curve, a rotation binding a quaternion curve. A wrong kind would read the keys with the
    // wrong layout.
    if (kind == kBoundEuler)
    {
        const Vector3f degrees = static_cast<const AnimationCurveVec3*>(curve)->EvaluateClamp(time);
        return EulerToQuaternion(degrees * kDegreesToRadians, kOrderZXY);
    }
    return static_cast<const AnimationCurveQuat*>(curve)->EvaluateClamp(time);
}

Quaternionf FirstKeyRotation(uint32_t kind, const void* curve)
{
    // Uses the same conversion and axis order as SampleRotation, so at the time of the first key
    // the two agree and the additive difference between them is no rotation.
    if (kind == kBoundEuler)
    {
        const Vector3f degrees = static_cast<const AnimationCurveVec3*>(curve)->GetKey(0).value;
        return EulerToQuaternion(degrees * kDegreesToRadians, kOrderZXY);
    }
    return static_cast<const AnimationCurveQuat*>(curve)->GetKey(0).value;
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(Dot(q, q));
    // A sum of nearly opposite rotations, or one with no contribution, has almost no length.
    // Dividing by it would give huge or non-finite components, so identity is returned instead.
    if (length < 0.00001f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

void Notify(Object* target)
{
    // The blend loops call this once more at their end with the last target they remembered, which
    // is null when no float or bool field was written.
    if (target != nullptr)
        target->AwakeFromLoad(static_cast<AwakeFromLoadMode>(16));
}

// The stored layout of each class whose fields a curve names, built once from the first object
// of the class and kept until the animation module's clean-up.
using TypeTreeCache = std::map<const ClassType*, TypeTree*>;
constinit TypeTreeCache* gTypeTrees = nullptr;

const TypeTree& CachedTypeTree(Object& target)
{
    if (gTypeTrees == nullptr)
        gTypeTrees = VEXRA_NEW(TypeTreeCache, MemLabel::Animation)();
    // A reference to the map's slot: a type seen for the first time gets a null pointer there, and
    // filling it below updates the cache without a second lookup.
    TypeTree*& tree = (*gTypeTrees)[target.GetType()];
    if (tree == nullptr)
    {
        tree = VEXRA_NEW(TypeTree, MemLabel::Animation)(MemLabel::Animation);
        GenerateTypeTree(target, *tree, kNoTransferOptions);
    }
    return *tree;
}

// The rotation components a blend wrote, one record per transform: the components not written
// keep the rotation the transform had before. The blend sets each rotation once afterwards
// (`FlushAnimatedRotationComponents`), so the quaternion is normalised once, from all four
// components, and not after each of them.
struct PendingRotation
{
    Transform* transform;
    int32_t instanceID;
    Quaternionf rotation;
};
using PendingRotations = std::vector<PendingRotation, stl_allocator<PendingRotation>>;
// One list for all Animation components, with no lock around it. It is created by the first
// rotation component written and emptied by FlushAnimatedRotationComponents.
constinit PendingRotations* gPendingRotations = nullptr;

PendingRotation* FindPendingRotation(const Transform& t)
{
    if (gPendingRotations == nullptr)
        return nullptr;
    // The curves of one transform usually follow each other: look from the latest record.
    for (size_t i = gPendingRotations->size(); i-- > 0;)
        if ((*gPendingRotations)[i].transform == &t)
            return &(*gPendingRotations)[i];
    return nullptr;
}

// The transform's position, rotation and scale components ("m_LocalPosition.x",
// "m_LocalRotation.w", "m_LocalScale.z"): the transform's values live in its hierarchy's
// records, not in the members the stored layout names, so a component is written through the
// transform's setter. The bound curve's word is the channel (0 position, 1 scale, 2 rotation)
// times 4 plus the component. Position and scale are written at once; rotation components are
// collected and set after the blend. The write leaves the change pending; the component
// announces it once for the top-most animated transform after the blend.
class TransformComponentBinding final : public AnimationFloatBinding
{
public:
    // Reads the same encoding that SetFloatValue writes. For example, word 11 gives channel 11 / 4
    // = 2 (rotation) and component 11 % 4 = 3 (w).
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const Transform* t = TransformOf(bound);
        if (t == nullptr)
            return 0.0f;
        const uintptr_t word = reinterpret_cast<uintptr_t>(bound.targetPtr);
        const int component = static_cast<int>(word % 4);
        if (word / 4 == 2)
        {
            // A component written earlier in this blend is not in the transform yet, so the
            // collected value has to win over the transform's own.
            const PendingRotation* pending = FindPendingRotation(*t);
            return pending != nullptr ? pending->rotation[component] : t->GetLocalRotation()[component];
        }
        const Vector3f v = word / 4 == 0 ? t->GetLocalPosition() : t->GetLocalScale();
        return v[component];
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        Transform* t = TransformOf(bound);
        if (t == nullptr)
            return;
        const uintptr_t word = reinterpret_cast<uintptr_t>(bound.targetPtr);
        const int component = static_cast<int>(word % 4);
        if (word / 4 == 2)
        {
            PendingRotation* pending = FindPendingRotation(*t);
            if (pending == nullptr)
            {
                if (gPendingRotations == nullptr)
                    gPendingRotations = VEXRA_NEW(PendingRotations, MemLabel::Animation)(
                        stl_allocator<PendingRotation>(MemLabel::Animation));
                // The record starts from the transform's present rotation, so components without a
                // curve keep their value. The instance id is stored next to the pointer so that
                // the flush can tell whether the transform still exists.
                gPendingRotations->push_back(PendingRotation{t, t->GetInstanceID(), t->GetLocalRotation()});
                // This pointer is good only until the next push_back, which may move the records;
                // it is used at once and not kept.
                pending = &gPendingRotations->back();
            }
            pending->rotation[component] = value;
            return;
        }
        // Reads the whole vector, changes one component and writes it back at once, so curves for
        // x, y and z of one channel build on each other in any order.
        Vector3f v = word / 4 == 0 ? t->GetLocalPosition() : t->GetLocalScale();
        v[component] = value;
        if (word / 4 == 0)
            t->SetLocalPositionWithoutNotification(v);
        else
            t->SetLocalScaleWithoutNotification(v);
    }

private:
    static Transform* TransformOf(const BoundCurve& bound)
    {
        // A missing target or one that is not a Transform makes reads return 0 and writes do
        // nothing.
        if (bound.targetObject == nullptr || !bound.targetObject->Is<Transform>())
            return nullptr;
        return static_cast<Transform*>(bound.targetObject);
    }
};

TransformComponentBinding gTransformComponentBinding;

// A field of a Transform or GameObject named by its stored path, bound by the field's type:
// float 5, bool (or a byte stored as a bool) 6, a material reference 8, a sprite reference 9.
// Transform fields bind only as position, scale and rotation components (see above).
bool BindStoredField(Object& target, const core::string& attribute, AnimationBoundCurve& bound)
{
    if (attribute.empty())
        return false;
    // The layout is shared by all objects of the class, so only types, names and offsets may be
    // taken from it; the value itself is reached through the target's address below.
    const TypeTree& tree = CachedTypeTree(target);
    const TypeTreeIterator field = tree.Root().FindChild(attribute.c_str());
    if (field.IsNull() || field == tree.Root())
        return false;
    const char* typeName = field.Type();
    uint32_t kind = kBoundNone;
    if (std::strcmp(typeName, "float") == 0)
        kind = kBoundFloat;
    else if (std::strcmp(typeName, "bool") == 0 ||
             (std::strcmp(typeName, "UInt8") == 0 && (field.GetNode().m_MetaFlag & kTreatIntegerValueAsBoolean) != 0))
        kind = kBoundBool;
    else if (std::strcmp(typeName, "PPtr<Material>") == 0)
        kind = kBoundMaterialReference;
    else if (std::strcmp(typeName, "PPtr<Sprite>") == 0)
        kind = kBoundSpriteReference;
    if (kind == kBoundNone)
        return false;
    if (target.Is<Transform>())
    {
        // Only a float that sits exactly two levels below the root is accepted, such as
        // m_LocalScale.y. Deeper fields and direct members of the Transform are refused.
        const TypeTreeIterator channel = field.Parent();
        if (kind != kBoundFloat || channel.IsNull() || !(channel.Parent() == tree.Root()))
            return false;
        // Builds the word the component binding decodes. For m_LocalScale.y the channel base is 4
        // and y is the second child, so the word is 4 + 1 = 5.
        uintptr_t word = 0;
        uintptr_t components = 3;
        if (std::strcmp(channel.Name(), "m_LocalPosition") == 0)
            word = 0;
        else if (std::strcmp(channel.Name(), "m_LocalScale") == 0)
            word = 4;
        else if (std::strcmp(channel.Name(), "m_LocalRotation") == 0)
        {
            word = 8;
            components = 4;
        }
        else
            return false;
        uintptr_t component = 0;
        // The component number is the count of siblings stored before the field, so it follows the
        // stored order x, y, z, w and not the letter in the name.
        for (TypeTreeIterator c = channel.FirstChild(); !c.IsNull() && !(c == field); c = c.NextSibling())
            ++component;
        if (component >= components)
            return false;
        bound.kind = kBoundFloat;
        // This pointer-sized value is a small number and not an address. It must only be read
        // through customBinding, which is why ApplyFloatToBoundCurve tests that member before it
        // writes through value.
        bound.value = reinterpret_cast<void*>(word + component);
        bound.customBinding = &gTransformComponentBinding;
        return true;
    }
    // Offsets with the top bit set lie in script instance data, which these classes do not have.
    const int32_t offset = field.GetByteOffset();
    if (offset < 0)
        return false;
    bound.kind = kind;
    // A direct address inside the target. It holds only as long as the object lives, which is what
    // ValidateBindings checks through the stored instance id.
    bound.value = reinterpret_cast<char*>(&target) + offset;
    return true;
}
}  // namespace

void FlushAnimatedRotationComponents()
{
    // Call this after the blend has written its curves. Until then the transforms still have their
    // old rotation wherever only components are animated.
    if (gPendingRotations == nullptr)
        return;
    for (const PendingRotation& pending : *gPendingRotations)
    {
        // A write during the blend (a script woken by its field's curve, an object switched
        // off) may have destroyed the transform since its components were collected.
        if (Object::IDToPointer(pending.instanceID) != pending.transform)
            continue;
        // Separately blended components rarely form a unit quaternion. With (0, 0, 1, 1)
        // collected, for instance, the length is about 1.414 and the stored rotation becomes (0,
        // 0, 0.707, 0.707).
        pending.transform->SetLocalRotationWithoutNotification(NormalizeOrIdentity(pending.rotation));
    }
    // The records go but the list stays allocated for the next blend.
    gPendingRotations->clear();
}

void ClearAnimationTypeTreeCache()
{
    // Rotation components still waiting are dropped here without being written. Both globals are
    // set back to null, so a later use creates them again.
    if (gPendingRotations != nullptr)
    {
        VEXRA_DELETE(gPendingRotations, MemLabel::Animation);
        gPendingRotations = nullptr;
    }
    if (gTypeTrees == nullptr)
        return;
    for (auto& [type, tree] : *gTypeTrees)
        VEXRA_DELETE(tree, MemLabel::Animation);
    VEXRA_DELETE(gTypeTrees, MemLabel::Animation);
    gTypeTrees = nullptr;
}

void SetAnimationGenericCurveBinder(AnimationGenericCurveBinder binder)
{
    gGenericBinder = binder;
}

uint32_t ComputeCurveIDHash(const core::string& path, const char* attribute)
{
    // The class id mixed in is Transform's for every curve, whatever type the curve has. Equal
    // path and attribute texts cancel each other in the exclusive or, so unrelated ids can
    // collide; CurveID's comparison settles such cases.
    uint32_t hash = XXH32(path.data(), path.size(), kCurveIDSeed) ^ XXH32(attribute, std::strlen(attribute), kCurveIDSeed) ^
                    static_cast<uint32_t>(Transform::GetClassIDStatic());
    // Keeps 0 free as the mark for a hash not yet taken, which MakeCurveID tests; 1 is kept out in
    // the same way.
    if (hash == 0 || hash == 1)
        hash = 2;
    return hash;
}

// Splits a name into slot, property and component. "[2]._Color.g" gives slot 2, name "_Color" and
// vector component 1; "_Cutoff" gives slot 0 and a plain float. On false, out may already be
// partly filled and must not be used.
bool ParseMaterialAttribute(const char* attribute, MaterialAttribute& out)
{
    const char* property = attribute;
    out.slot = 0;
    if (attribute[0] == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        // atoi stops at the closing bracket. No range is checked here: ApplyFloatToBoundCurve
        // rejects a slot that is negative or past the renderer's material count.
        out.slot = std::atoi(attribute + 1);
        property = dot + 1;
    }
    const size_t length = std::strlen(attribute);
    const char last = length != 0 ? attribute[length - 1] : '\0';
    const char* dot = std::strchr(property, '.');
    if (dot == nullptr)
    {
        out.name = property;
        out.kind = kBoundMaterialFloat;
        out.component = 0;
        return true;
    }
    // The name ends at the first dot after the slot prefix; the character after that dot chooses
    // the kind.
    out.name.assign(property, static_cast<size_t>(dot - property));
    const char c = dot[1];
    const bool cIsLast = dot[1] != '\0' && dot[2] == '\0';
    switch (c)
    {
        case 'a': out.kind = kBoundMaterialVector; out.component = 3; break;
        case 'b': out.kind = kBoundMaterialVector; out.component = 2; break;
        case 'g': out.kind = kBoundMaterialVector; out.component = 1; break;
        case 'r':
            if (!cIsLast)
                return false;
            out.kind = kBoundMaterialVector;
            out.component = 0;
            break;
        case 'x': out.kind = kBoundMaterialVector; out.component = 0; break;
        case 'y': out.kind = kBoundMaterialVector; out.component = 1; break;
        case 'z': out.kind = kBoundMaterialVector; out.component = 2; break;
        case 'w': out.kind = kBoundMaterialVector; out.component = 3; break;
        // Scale and offset share one four-part value: scale is components 0 and 1, offset 2 and 3.
        // The last character picks the axis, with x giving the first of the pair and every other
        // ending the second.
        case 's': out.kind = kBoundMaterialScaleOffset; out.component = last == 'x' ? 0 : 1; break;
        case 'o': out.kind = kBoundMaterialScaleOffset; out.component = last == 'x' ? 2 : 3; break;
        default: return false;
    }
    return true;
}

bool BindBuiltinProperty(const ClassType* type, Object& target, const core::string& attribute, AnimationBoundCurve& bound)
{
    // Clears whatever the caller passed in, so a failed bind does not leave an earlier target
    // behind.
    bound = AnimationBoundCurve{};
    if (type == nullptr)
        return false;
    // Whole channels are matched by name first; any other name is tried as a stored field, which
    // for a Transform means a single component such as m_LocalPosition.x.
    if (type == TransformClassType())
    {
        uint32_t kind = kBoundNone;
        if (attribute == "m_LocalPosition")
            kind = kBoundPosition;
        else if (attribute == "m_LocalRotation")
            kind = kBoundRotation;
        else if (attribute == "m_LocalScale")
            kind = kBoundScale;
        else if (attribute == "m_LocalEuler")
            kind = kBoundEuler;
        if (kind == kBoundNone)
        {
            if (!BindStoredField(target, attribute, bound))
                return false;
        }
        else
        {
            bound.kind = kind;
            bound.value = &target;
        }
    }
    else if (type == GameObject::GetClassTypeStatic())
    {
        if (attribute != "m_IsActive")
        {
            if (!BindStoredField(target, attribute, bound))
                return false;
        }
        else
        {
            bound.kind = kBoundActive;
            bound.value = &target;
        }
    }
    else if (type->classID == kRendererClassID)
    {
        MaterialAttribute parsed;
        if (!ParseMaterialAttribute(attribute.c_str(), parsed))
            return false;
        // Kind, property and component are packed into one number; ApplyFloatToBoundCurve takes
        // them apart again with BoundKindOf, MaterialPropertyOf and MaterialComponentOf.
        bound.kind = MakeMaterialKind(parsed.kind, ShaderPropertyName::Find(parsed.name.c_str()), parsed.component);
        // The slot number travels in the pointer member, so for a renderer binding value must
        // never be dereferenced.
        bound.value = reinterpret_cast<void*>(static_cast<intptr_t>(parsed.slot));
    }
    else
        return false;
    // Every successful branch ends here, so the target and its instance id are always set
    // together; ValidateBindings depends on that pair.
    bound.target = &target;
    bound.targetInstanceID = target.GetInstanceID();
    return true;
}

// Returns false when nothing was written, for example for an object-reference kind, a missing
// renderer service or a slot the renderer does not have.
bool ApplyFloatToBoundCurve(const AnimationBoundCurve& bound, float value)
{
    const uint32_t kind = BoundKindOf(bound.kind);
    // The custom binding has to be tested before the kind. A transform component has kind float,
    // but its value is a small channel word and not an address to write to.
    if (kind < kBoundMaterialFloat || bound.customBinding != nullptr)
    {
        if (bound.customBinding != nullptr)
        {
            BoundCurve generic;
            generic.targetPtr = bound.value;
            generic.bindType = static_cast<int32_t>(bound.kind);
            generic.customBinding = bound.customBinding;
            generic.targetObject = bound.target;
            bound.customBinding->SetFloatValue(generic, value);
            return true;
        }
        switch (kind)
        {
            case kBoundFloat:
                *static_cast<float*>(bound.value) = value;
                return true;
            // Blended bools are not rounded at one half: anything beyond 0.001 either way counts
            // as true. A curve at 1 blended with a weight of 0.01 against curves at 0 therefore
            // already sets the field.
            case kBoundBool:
                *static_cast<uint8_t*>(bound.value) = (value < -0.001f || value > 0.001f) ? 1 : 0;
                return true;
            case kBoundActive:
                static_cast<GameObject*>(bound.value)->SetActive(std::fabs(value) > 0.001f);
                return true;
            default:
                return false;
        }
    }
    const AnimationRendererServices* services = GetAnimationRendererServices();
    if (services == nullptr || bound.target == nullptr)
        return false;
    Object& renderer = *bound.target;
    const int32_t slot = static_cast<int32_t>(reinterpret_cast<intptr_t>(bound.value));
    // Checked on each write, because the number of materials may have changed since the curve was
    // bound.
    if (services->getMaterialCount == nullptr || slot < 0 || slot >= services->getMaterialCount(renderer))
        return false;
    const int32_t property = MaterialPropertyOf(bound.kind);
    const int32_t component = MaterialComponentOf(bound.kind);
    switch (kind)
    {
        case kBoundMaterialFloat:
            if (services->setMaterialFloat == nullptr)
                return false;
            services->setMaterialFloat(renderer, slot, property, value);
            return true;
        case kBoundMaterialVector:
            if (services->setMaterialVectorComponent == nullptr)
                return false;
            services->setMaterialVectorComponent(renderer, slot, property, component, value);
            return true;
        case kBoundMaterialScaleOffset:
            if (services->setMaterialScaleOffsetComponent == nullptr)
                return false;
            services->setMaterialScaleOffsetComponent(renderer, slot, property, component, value);
            return true;
        default:
            return false;
    }
}

// Turns the states' raw weights into shares that add up to 1, or all 0 when there is too little
// weight. States that take no part get 0, and WriteBlended relies on this to skip states that have
// no curve for the property.
void ComputeLayerWeights(AnimationState* const* states, const bool* takesPart, int32_t count, float* weights)
{
    Scratch<int32_t> group(static_cast<size_t>(count));
    Scratch<float> sums(static_cast<size_t>(count) + 1);
    int32_t groups = 0;
    int32_t current = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        group[i] = -1;
        if (!takesPart[i])
            continue;
        if (current < 0 || states[i]->GetLayer() != states[i - 1]->GetLayer())
        {
            current = groups++;
            sums[current] = 0.0f;
        }
        group[i] = current;
        sums[current] += states[i]->GetWeight();
    }
    float remaining = 1.0f;
    for (int32_t g = 0; g < groups; ++g)
    {
        const float sum = sums[g];
        // Earlier groups use up the weight first. With group sums 0.75 and 1, the first scale is 1
        // and leaves 0.25, so the second group is scaled by 0.25. A sum of 2 gives scale 0.5 and
        // leaves nothing for later groups.
        sums[g] = remaining / std::max(sum, 1.0f);   // now the group's scale
        remaining = remaining - sum * remaining;
        if (remaining <= 0.0f)
            remaining = 0.0f;
    }
    float total = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        weights[i] = group[i] >= 0 ? sums[group[i]] * states[i]->GetWeight() : 0.0f;
        total += weights[i];
    }
    // The last step fills up missing weight: a single state at weight 0.3 ends with 0.3 / 0.3 = 1,
    // so a property does not shrink towards zero when the weights add up to less than 1.
    for (int32_t i = 0; i < count; ++i)
        weights[i] = total > kMinimumBlendWeight ? weights[i] / total : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// The component's binding and blending

void Animation::ValidateBindings()
{
    // No id has stopped naming its object since every target was last found: they all still are.
    const uint64_t unmapCount = Object::GetUnmapCount();
    if (unmapCount == m_CheckedUnmapCount)
        return;
    for (const AnimationBoundCurve& bound : m_BoundCurves)
    {
        if (bound.kind == kBoundNone)
            continue;
        // The id is looked up instead of touching the target, which may already be destroyed. One
        // stale target drops all bindings, since the curve slots and masks are tied to the whole
        // set.
        if (Object::IDToPointer(bound.targetInstanceID) != bound.target)
        {
            ClearBoundCurves();
            return;
        }
    }
    // Stored only after every target was found, so the early return above applies only to a set
    // that has been checked in full.
    m_CheckedUnmapCount = unmapCount;
}

// Works in two passes: the first collects the ids of all clips, the second points each state's
// slots at its own curves. They cannot be merged, because the slot count and the bindings are
// known only when every clip has been seen.
void Animation::Rebind()
{
    CurveIDSet set;
    for (AnimationState* state : m_States)
        if (AnimationClip* clip = state->GetClip())
            ForEachClipCurve(*clip, [&](const CurveID& id, const void*, bool, bool) { set.Insert(id); });

    BindCurveIDs(&set);

    const size_t count = set.ids.size();
    for (AnimationState* state : m_States)
    {
        state->AllocateCurves(count);
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        ForEachClipCurve(*clip, [&](const CurveID& id, const void* curve, bool usable, bool channelCurve) {
            if (!usable)
                return;
            const int32_t index = set.Find(id);
            if (index < 0)
                return;
            const AnimationBoundCurve& bound = m_BoundCurves[static_cast<size_t>(index)];
            if (bound.kind == kBoundNone)
                return;
            // A float curve named like a whole channel ("m_LocalPosition" of Transform) shares
            // the channel's id but is no 3-vector or quaternion curve: it gets no slot, and a
            // channel curve never feeds a float binding.
            if (IsTransformKind(bound.kind) != channelCurve)
                return;
            // A state limited to certain transforms gets no slot for the others, so the blend
            // loops need no test for it.
            if (IsTransformKind(bound.kind) && !state->IsMixingTransform(*static_cast<Transform*>(bound.target)))
                return;
            state->SetCurve(static_cast<size_t>(index), curve);
        });
    }
    // With a count of 0, the next BuildActiveCache sees any sampled state as new and fills the
    // state masks, which BindCurveIDs has just reset.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~kBindingDirty;
}

// curveSet must point to a CurveIDSet, a type local to this file. Resolves every id below the
// component's transform and lists the top-most animated transforms for NotifyAnimatedTransforms.
void Animation::BindCurveIDs(void* curveSet)
{
    CurveIDSet& set = *static_cast<CurveIDSet*>(curveSet);
    m_BoundCurves.clear_dealloc();
    // One record per id, made before anything can fail. An id that does not resolve keeps its
    // default record, so indexes stay aligned with the set even when the function returns early.
    m_BoundCurves.resize_initialized(set.ids.size(), AnimationBoundCurve{});
    // A count that does not match the real one, so the next ValidateBindings looks up every new
    // target instead of returning early.
    m_CheckedUnmapCount = ~uint64_t{0};
    m_AnimatedTransforms.clear();
    m_AnimatedChannels = 0;
    GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    if (root == nullptr)
        return;

    // The transforms that some bound transform curve drives.
    AnimationVector<Transform*> marked(AnimationLabel<Transform*>());
    for (size_t e = 0; e < set.ids.size(); ++e)
    {
        const CurveID& id = set.ids[e];
        // An empty path names the component's own transform; other paths are looked up relative to
        // it, so renaming or moving a child matters only at the next rebind.
        Transform* transform = id.path->empty() ? root : root->FindRelativeTransformWithPath(id.path->c_str());
        if (transform == nullptr || id.type == nullptr)
            continue;
        AnimationBoundCurve bound;
        bool bound_ = false;
        if (id.type == TransformClassType())
            bound_ = BindBuiltinProperty(id.type, *transform, core::string(id.attribute), bound);
        else if (id.type == GameObject::GetClassTypeStatic())
            bound_ = BindBuiltinProperty(id.type, transform->GetGameObject(), core::string(id.attribute), bound);
        else if (id.type->classID == kRendererClassID)
        {
            Object* renderer = transform->GetGameObject().QueryComponentByType(id.type);
            bound_ = renderer != nullptr && BindBuiltinProperty(id.type, *renderer, core::string(id.attribute), bound);
        }
        else if (gGenericBinder != nullptr)
        {
            MonoScript* script = nullptr;
            if (id.script != 0)
                script = reinterpret_cast<MonoScript*>(Object::IDToPointer(id.script));
            bound_ = gGenericBinder(*transform, id.type, core::string(id.attribute), script, bound);
            // The generic binder supplies only the target; its id is filled in here so
            // ValidateBindings can check it like the built-in ones.
            if (bound_ && bound.target != nullptr)
                bound.targetInstanceID = bound.target->GetInstanceID();
        }
        if (!bound_)
            continue;
        bound.stateMask = 0;
        m_BoundCurves[e] = bound;
        if (bound.target != nullptr && bound.target->Is<Transform>())
        {
            // A whole channel ("m_LocalPosition") or one of its components ("m_LocalPosition.x").
            const auto names = [&](const char* channel) {
                const size_t length = std::strlen(channel);
                // The character after the prefix is tested too, so a longer name that merely
                // begins with a channel's name does not count as that channel.
                return std::strncmp(id.attribute, channel, length) == 0 &&
                       (id.attribute[length] == '\0' || id.attribute[length] == '.');
            };
            if (names("m_LocalRotation") || names("m_LocalEuler"))
                m_AnimatedChannels |= kRotationChanged;
            else if (names("m_LocalPosition"))
                m_AnimatedChannels |= kPositionChanged;
            else if (names("m_LocalScale"))
                m_AnimatedChannels |= kScaleChanged;
            if (m_AnimatedChannels != 0)
                marked.push_back(static_cast<Transform*>(bound.target));
        }
    }
    if (marked.empty())
        return;
    // Sorted by address for the binary search below. A transform with several curves appears
    // several times, which does not disturb the search.
    std::sort(marked.begin(), marked.end());
    // Depth first from the root: a marked transform is listed and its subtree not visited.
    AnimationVector<Transform*> pending(AnimationLabel<Transform*>());
    pending.push_back(root);
    while (!pending.empty())
    {
        Transform* t = pending.back();
        pending.pop_back();
        if (std::binary_search(marked.begin(), marked.end(), t))
        {
            // If both a parent and its child are animated, only the parent is listed.
            m_AnimatedTransforms.push_back(t);
            continue;
        }
        // Pushed in reverse, so the first child is taken from the stack first and the list follows
        // hierarchy order.
        for (size_t i = t->GetChildrenCount(); i-- > 0;)
            pending.push_back(&t->GetChild(i));
    }
}

// Collects the sampled states of normal blend mode and, when that list changed, rebuilds each
// curve's mask. False means the states may not fit the fixed array, and BlendCached must not be
// used then.
bool Animation::BuildActiveCache()
{
    int32_t count = 0;
    bool changed = false;
    const size_t stateCount = m_States.size();
    for (size_t i = 0; i < stateCount; ++i)
    {
        AnimationState* state = m_States[i];
        if (!state->ShouldSample() || state->GetBlendMode() != kBlendNormal)
            continue;
        if (count == kMaxActiveStates)
            return false;
        if (count >= m_ActiveStateCount || m_ActiveStates[count] != state)
            changed = true;
        m_ActiveStates[count++] = state;
        // A full array with states still to come is given up at once, without asking whether those
        // states would be sampled.
        if (count == kMaxActiveStates && i + 1 < stateCount)
            return false;
    }
    // The same states in the same order keep their masks valid, so the pass over all curves times
    // all states is skipped on most calls where playback just goes on.
    if (!changed && count == m_ActiveStateCount)
        return true;
    m_ActiveStateCount = count;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        uint32_t mask = 0;
        for (int32_t k = 0; k < count; ++k)
            if (m_ActiveStates[k]->GetCurve(c) != nullptr)
                mask |= 1u << k;
        m_BoundCurves[c].stateMask = mask;
    }
    return true;
}

void Animation::WriteBlended(AnimationBoundCurve& bound, const float* weights, AnimationState* const* states,
                             int32_t count, size_t curveIndex, Object*& lastNotified)
{
    const uint32_t kind = BoundKindOf(bound.kind);
    switch (kind)
    {
        case kBoundNone:
            return;
        case kBoundPosition:
        case kBoundScale:
        {
            Vector3f sum(0.0f, 0.0f, 0.0f);
            for (int32_t k = 0; k < count; ++k)
                if (weights[k] > 0.0f)
                {
                    // A weight above 0 implies a curve in this slot, since both callers let only
                    // states with one take part; no null test is needed here.
                    const auto* curve = static_cast<const AnimationCurveVec3*>(states[k]->GetCurve(curveIndex));
                    sum += curve->EvaluateClamp(states[k]->GetWrappedTime()) * weights[k];
                }
            Transform& t = *static_cast<Transform*>(bound.target);
            if (kind == kBoundPosition)
                t.SetLocalPositionWithoutNotification(sum);
            else
                t.SetLocalScaleWithoutNotification(sum);
            return;
        }
        case kBoundRotation:
        case kBoundEuler:
        {
            Quaternionf a(0.0f, 0.0f, 0.0f, 0.0f);
            for (int32_t k = 0; k < count; ++k)
                if (weights[k] > 0.0f)
                {
                    const Quaternionf q = SampleRotation(kind, states[k]->GetCurve(curveIndex), states[k]->GetWrappedTime());
                    // q and -q are the same rotation. Without the flip, two equal poses stored
                    // with opposite signs at weight 0.5 each would cancel to zero. The first
                    // sample meets a zero sum, gives a dot of 0 and keeps its sign.
                    const float s = Dot(a, q) < 0.0f ? -1.0f : 1.0f;
                    a = a + q * (weights[k] * s);
                }
            // The weighted sum is shorter than 1 whenever the samples differ, so it is normalised
            // once, after the last one.
            static_cast<Transform*>(bound.target)->SetLocalRotationWithoutNotification(NormalizeOrIdentity(a));
            return;
        }
        default:
        {
            float v = 0.0f;
            for (int32_t k = 0; k < count; ++k)
                if (weights[k] > 0.0f)
                {
                    const auto* curve = static_cast<const AnimationCurve*>(states[k]->GetCurve(curveIndex));
                    v += curve->EvaluateClamp(states[k]->GetWrappedTime()) * weights[k];
                }
            ApplyFloatToBoundCurve(bound, v);
            if (kind == kBoundFloat || kind == kBoundBool)
            {
                // Neighbouring curves of one target share a single notification. For targets A, A,
                // B, A is told when B is first written, and the caller tells B after its loop.
                if (lastNotified != nullptr && lastNotified != bound.target)
                    Notify(lastNotified);
                lastNotified = bound.target;
            }
            return;
        }
    }
}

void Animation::BlendCached()
{
    float weights[kMaxActiveStates];
    bool takesPart[kMaxActiveStates];
    uint32_t lastMask = 0;
    bool haveWeights = false;
    Object* lastNotified = nullptr;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        AnimationBoundCurve& bound = m_BoundCurves[c];
        if (bound.stateMask == 0 || bound.kind == kBoundNone)
            continue;
        // The states do not change within the loop, so equal masks give equal weights. Curves that
        // follow each other with the same mask reuse them.
        if (!haveWeights || bound.stateMask != lastMask)
        {
            for (int32_t k = 0; k < m_ActiveStateCount; ++k)
                takesPart[k] = (bound.stateMask & (1u << k)) != 0;
            ComputeLayerWeights(m_ActiveStates, takesPart, m_ActiveStateCount, weights);
            lastMask = bound.stateMask;
            haveWeights = true;
        }
        WriteBlended(bound, weights, m_ActiveStates, m_ActiveStateCount, c, lastNotified);
    }
    Notify(lastNotified);
}

void Animation::BlendPerCurve()
{
    const int32_t count = static_cast<int32_t>(m_States.size());
    Scratch<float> weights(static_cast<size_t>(count));
    Scratch<bool> takesPart(static_cast<size_t>(count));
    Object* lastNotified = nullptr;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        AnimationBoundCurve& bound = m_BoundCurves[c];
        if (bound.kind == kBoundNone)
            continue;
        // Recomputes for every curve which states take part. This is slower than the masks of
        // BlendCached but has no limit on the number of states.
        for (int32_t k = 0; k < count; ++k)
        {
            const AnimationState* s = m_States[static_cast<size_t>(k)];
            takesPart[k] = s->ShouldSample() && s->GetCurve(c) != nullptr && s->GetBlendMode() == kBlendNormal;
        }
        ComputeLayerWeights(m_States.data(), takesPart.Get(), count, weights.Get());
        bool any = false;
        for (int32_t k = 0; k < count; ++k)
        {
            // Tiny weights are removed without scaling up the others, so the rest may add up to
            // slightly less than 1.
            if (weights[k] <= kMinimumBlendWeight)
                weights[k] = 0.0f;
            any = any || weights[k] > 0.0f;
        }
        // When no state contributes, the property is left as it is and not set to zero.
        if (any)
            WriteBlended(bound, weights.Get(), m_States.data(), count, c, lastNotified);
    }
    Notify(lastNotified);
}

// Has to follow the normal blend, because it reads each transform's present value and adds to it;
// a normal write afterwards would wipe the result out. Only whole transform channels take additive
// states.
void Animation::BlendAdditive()
{
    AnimationState* additive[kMaxActiveStates];
    bool any = false;
    for (const AnimationState* s : m_States)
        any = any || (s->ShouldSample() && s->GetBlendMode() == kBlendAdditive);
    if (!any)
        return;
    (void)additive;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        AnimationBoundCurve& bound = m_BoundCurves[c];
        if (!IsTransformKind(bound.kind))
            continue;
        Transform& t = *static_cast<Transform*>(bound.target);
        if (bound.kind == kBoundPosition || bound.kind == kBoundScale)
        {
            Vector3f value = bound.kind == kBoundPosition ? t.GetLocalPosition() : t.GetLocalScale();
            bool contributed = false;
            for (const AnimationState* s : m_States)
            {
                if (!s->ShouldSample() || s->GetBlendMode() != kBlendAdditive || s->GetCurve(c) == nullptr)
                    continue;
                const float a = std::min(std::max(s->GetWeight(), 0.0f), 1.0f);
                const auto* curve = static_cast<const AnimationCurveVec3*>(s->GetCurve(c));
                // Adds the change since the first key and not the value itself. With a first key
                // of 2, a sample of 5 and weight 0.5, the channel grows by (5 - 2) * 0.5 = 1.5.
                value += (curve->EvaluateClamp(s->GetWrappedTime()) - curve->GetKey(0).value) * a;
                contributed = true;
            }
            // Without a contribution the value just read is not written back.
            if (!contributed)
                continue;
            if (bound.kind == kBoundPosition)
                t.SetLocalPositionWithoutNotification(value);
            else
                t.SetLocalScaleWithoutNotification(value);
            continue;
        }
        Quaternionf current = t.GetLocalRotation();
        bool contributed = false;
        for (const AnimationState* s : m_States)
        {
            if (!s->ShouldSample() || s->GetBlendMode() != kBlendAdditive || s->GetCurve(c) == nullptr)
                continue;
            const float a = std::min(std::max(s->GetWeight(), 0.0f), 1.0f);
            const void* curve = s->GetCurve(c);
            // The rotation that leads from the first key to the sample, in the first key's frame.
            // If the transform stands exactly at the first key, a full weight ends exactly at the
            // sample.
            Quaternionf d = Conjugate(FirstKeyRotation(bound.kind, curve)) *
                            SampleRotation(bound.kind, curve, s->GetWrappedTime());
            // Picks the sign nearer to identity, so the scaling below takes the short way round.
            if (d.w < 0.0f)
                d = d * -1.0f;
            // Blends from identity to d by a, then normalises. For a 90 degree turn d = (0, 0,
            // 0.707, 0.707) and a = 0.5 this gives (0, 0, 0.354, 0.854), normalised (0, 0, 0.383,
            // 0.924), which is 45 degrees.
            d = NormalizeOrIdentity(Quaternionf(a * d.x, a * d.y, a * d.z, 1.0f + a * (d.w - 1.0f)));
            // Each state multiplies onto the result of the one before, and quaternion products
            // depend on order, so the order of m_States affects the pose.
            current = current * d;
            contributed = true;
        }
        if (contributed)
            t.SetLocalRotationWithoutNotification(NormalizeOrIdentity(current));
    }
}

void Animation::NotifyAnimatedTransforms()
{
    // One mask serves all listed transforms: it joins the channels of every bound transform curve,
    // so a transform may be told of a channel that only another one animates.
    const uint32_t mask = m_AnimatedChannels | (m_AnimatePhysics ? kAnimatedChange : 0u);
    for (Transform* t : m_AnimatedTransforms)
        t->SendTransformChanged(mask);
}
