/*
 * Lets animation curves read and write renderer state: material slots, shader properties,
 * blend-shape weights and line widths. A curve is prepared in two steps: GenerateBinding packs an
 * attribute string into a 32-bit word, then BindValue resolves that word for a target and stores
 * the result in BoundCurve::targetPtr as a plain number, not an address. The get and set calls
 * decode that number, check the target's type again and act on the renderer. The binding objects
 * have no fields, so one constant instance of each kind serves every curve and all per-curve state
 * lives in the BoundCurve.
 */
#include "Runtime/Graphics/RendererAnimationBinding.h"

#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
constexpr char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
constexpr char kMaterialPropertyPrefix[] = "material.";
// Selects the low 28 bits of a material property word; its complement selects the component and
// kind bits, which BindValue carries over unchanged.
constexpr uint32_t kHashMask = 0x0FFFFFFFu;

// The pointer field is used as storage for an integer and must not be dereferenced. Narrowing to
// 32 bits loses nothing, because the BindValue methods that are read back through here store a
// 32-bit word.
uint32_t BoundWord(const BoundCurve& bound)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr));
}

// The type is tested before the cast because a BoundCurve knows its target only as an Object.
// Callers take null as "read a default, write nothing".
Renderer* TargetRenderer(const BoundCurve& bound)
{
    return bound.targetObject != nullptr && bound.targetObject->Is<Renderer>() ? static_cast<Renderer*>(bound.targetObject)
                                                                               : nullptr;
}

// The slot number of "m_Materials.Array.data[<digits>]": only decimal digits up to the bracket, so
// every negative slot (and anything past 2^31 - 1) is refused.
bool ParseMaterialSlot(const char* path, uint32_t& slot)
{
    // sizeof counts the terminating zero, which must not take part in the comparison.
    const size_t prefix = sizeof(kMaterialSlotPrefix) - 1;
    if (std::strncmp(path, kMaterialSlotPrefix, prefix) != 0)
        return false;
    const char* p = path + prefix;
    uint64_t value = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
    {
        // The limit is tested after every digit, so value is at most 0x7FFFFFFF before each
        // multiplication and the 64-bit sum cannot overflow, however long the digit run is.
        // "2147483648" is refused on its tenth digit.
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > 0x7FFFFFFFu)
            return false;
        ++p;
    }
    // Refuses an empty number, as in "m_Materials.Array.data[]", and a number not followed by the
    // bracket. The slot is written only on success, so callers keep their own value on failure.
    if (p == digits || *p != ']')
        return false;
    slot = static_cast<uint32_t>(value);
    return true;
}

// Here the attribute word is the slot number itself, so no hash and no lookup are needed. The
// float calls do nothing because a slot holds an object reference.
class MaterialSlotBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override
    {
        Renderer* renderer = TargetRenderer(bound);
        const uint32_t slot = BoundWord(bound);
        // BindValue does not compare the slot with the renderer's material count, so each access
        // does. A slot past the current end is left alone and the material array does not grow.
        if (renderer != nullptr && slot < static_cast<uint32_t>(renderer->GetMaterialCount()))
            renderer->SetMaterial(PPtr<Material>::FromInstanceID(instanceID), static_cast<int32_t>(slot));
    }
    int32_t GetPPtrValue(const BoundCurve& bound) const override
    {
        Renderer* renderer = TargetRenderer(bound);
        const uint32_t slot = BoundWord(bound);
        // A target that is no renderer, or a slot past the end, reads as instance ID 0.
        if (renderer == nullptr || slot >= static_cast<uint32_t>(renderer->GetMaterialCount()))
            return 0;
        return renderer->GetMaterial(static_cast<int32_t>(slot)).GetInstanceID();
    }
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve, GenericBinding& binding) const override
    {
        uint32_t slot = 0;
        if (!isPPtrCurve || !ParseMaterialSlot(attribute.c_str(), slot))
            return false;
        binding.attribute = slot;
        return true;
    }
    const ClassType* BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        // Same upper limit as in ParseMaterialSlot; it keeps the later casts to int32_t from
        // producing a negative slot.
        if (binding.attribute > 0x7FFFFFFFu)
            return nullptr;
        // Slot 0 is stored as a null pointer and is still a valid binding. Failure is told by the
        // returned class being null, not by targetPtr.
        bound.targetPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(binding.attribute));
        return Material::GetClassTypeStatic();
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char* propertyPath) const override
    {
        uint32_t slot = 0;
        // The serialized path and the curve attribute are the same text, so a path that parses is
        // returned unchanged and anything else gives an empty string.
        return propertyPath != nullptr && ParseMaterialSlot(propertyPath, slot) ? core::string(propertyPath)
                                                                                : core::string();
    }
    core::string CurveAttributeToSerializedPath(const GenericBinding& binding) const override
    {
        // The inverse of ParseMaterialSlot: attribute 3 becomes "m_Materials.Array.data[3]".
        return core::string(kMaterialSlotPrefix) + core::string(std::to_string(binding.attribute).c_str()) +
               core::string("]");
    }
};

// Writes go to the renderer's property block, so the materials themselves stay unchanged. Reads
// look in the block first and fall back to the materials, so before the first write a curve sees
// the material's own value.
class MaterialPropertyBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        Renderer* renderer = TargetRenderer(bound);
        if (renderer == nullptr)
            return 0.0f;
        const uint32_t word = BoundWord(bound);
        // Unpacks the word built by BindValue: 0x60000005 is id 5 with component 2 and kind 1, the
        // blue channel of a colour. The component bits are 0 for a float and are not used then.
        const int32_t id = static_cast<int32_t>(word & kHashMask);
        const uint32_t component = (word >> 28) & 3u;
        const bool isFloat = (word >> 30) == kRendererMaterialFloat;
        if (const ShaderPropertySheet* block = renderer->GetPropertyBlock())
        {
            // A negative offset means that the block does not hold the property, and the search
            // moves on to the materials.
            const int32_t at = isFloat ? block->FindFloatOffset(id) : block->FindVectorOffset(id);
            if (at >= 0)
                return isFloat ? block->GetFloat(at) : block->GetVector(at).GetPtr()[component];
        }
        // The first material that has the property decides the value; later slots are not
        // consulted. Empty slots are skipped.
        for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
        {
            Material* material = renderer->GetMaterial(i);
            if (material == nullptr || !material->HasProperty(id))
                continue;
            if (isFloat)
                return material->GetFloat(id);
            const ColorRGBAf c = material->GetColor(id);
            // Puts the channels in the order of the component number, so 0 picks r and 3 picks a.
            const float values[4] = {c.r, c.g, c.b, c.a};
            return values[component];
        }
        return 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        Renderer* renderer = TargetRenderer(bound);
        if (renderer == nullptr)
            return;
        const uint32_t word = BoundWord(bound);
        const int32_t id = static_cast<int32_t>(word & kHashMask);
        const uint32_t component = (word >> 28) & 3u;
        const uint32_t kind = word >> 30;
        ShaderPropertySheet& block = renderer->GetWritablePropertyBlock();
        // One component is written per call, so a whole colour takes four curves. The gamma flag
        // goes with colours only; a plain vector passes 0. The unassigned kind 3 writes nothing.
        if (kind == kRendererMaterialFloat)
            block.SetFloat(id, value);
        else if (kind == kRendererMaterialVector || kind == kRendererMaterialColor)
            block.SetVectorComponent(id, static_cast<int32_t>(component), Vector4f(0, 0, 0, 0),
                                     kind == kRendererMaterialColor ? kShaderPropFlagGamma : 0u, value);
        else
            return;
        // The block's content has just changed, so its hash is recomputed after each write.
        block.ComputeHash();
    }
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // Packs name, component and kind into one word. "material._Color.g" becomes the 28-bit hash of
    // "_Color" with component 1 and kind 1, so the bits above the hash are 0x50000000. Without a
    // suffix the property is a float, kind 2, and those bits are 0x80000000.
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve, GenericBinding& binding) const override
    {
        const size_t prefix = sizeof(kMaterialPropertyPrefix) - 1;
        const char* path = attribute.c_str();
        if (isPPtrCurve || std::strncmp(path, kMaterialPropertyPrefix, prefix) != 0)
            return false;
        const char* name = path + prefix;
        const char* dot = std::strchr(name, '.');
        uint32_t kind = kRendererMaterialFloat;
        uint32_t component = 0;
        core::string propertyName(name);
        if (dot != nullptr)
        {
            // Exactly one character must follow the first dot. The test for zero comes first so
            // that dot[2] is not read past the end, and so that strchr below cannot match the
            // terminator of kLetters.
            if (dot[1] == '\0' || dot[2] != '\0')
                return false;
            static const char kLetters[] = "xyzwrgba";
            const char* at = std::strchr(kLetters, dot[1]);
            if (at == nullptr)
                return false;
            const uint32_t letter = static_cast<uint32_t>(at - kLetters);
            // The letters stand in two groups of four, so the low two bits give the component and
            // the group gives the kind: g is at 5, which is component 1 of a colour; z is at 2,
            // which is component 2 of a vector.
            component = letter & 3u;
            kind = letter >= 4 ? kRendererMaterialColor : kRendererMaterialVector;
            propertyName = core::string(name, static_cast<size_t>(dot - name));
        }
        // Reached by "material." and by "material..x", which name no property.
        if (propertyName.empty())
            return false;
        ShaderPropertyName::Find(propertyName.c_str());  // registers the name, so binding finds its id
        // The hash is masked to 28 bits so that it cannot spill into the component and kind bits
        // placed above it.
        binding.attribute = (ShaderPropertyNameHash(propertyName.c_str()) & kHashMask) | (component << 28) | (kind << 30);
        return true;
    }
    // Refuses an attribute whose hash no registered name has (a property this process never named).
    const ClassType* BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        FastPropertyName name;
        name.InitFromNameHash(binding.attribute & kHashMask);
        // The id takes the place of the hash in the word, so it must fit in the same 28 bits. The
        // unsigned comparison also refuses a negative id.
        if (!ShaderPropertyName::IsSheetNameID(name.index) || static_cast<uint32_t>(name.index) > kHashMask)
            return nullptr;
        // Only the low part is exchanged: an attribute with upper bits 0x50000000 and a name id of
        // 7 is bound as 0x50000007, the form that GetFloatValue and SetFloatValue unpack.
        bound.targetPtr = reinterpret_cast<void*>(
            static_cast<uintptr_t>(static_cast<uint32_t>(name.index) | (binding.attribute & ~kHashMask)));
        return GetClassRecord(100002);   // the "float" value type
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char* propertyPath) const override
    {
        // The path is passed on without being parsed; whether it names a property is decided later
        // by GenerateBinding.
        return propertyPath != nullptr ? core::string(propertyPath) : core::string();
    }
    // The word holds a hash and not the name, so no path is rebuilt from it.
    core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return core::string(); }
};

// The attribute is a hash of the channel's name, turned into a channel index once, at bind time.
// Get and set use that index directly, so it refers to the mesh the renderer had when the curve
// was bound.
class BlendShapeWeightBinding final : public IAnimationBinding
{
public:
    static SkinnedMeshRenderer* Target(const Object* object)
    {
        // The const_cast lets one checked conversion serve both the getters and the setter, which
        // needs a writable renderer.
        return object != nullptr && object->Is<SkinnedMeshRenderer>()
                   ? static_cast<SkinnedMeshRenderer*>(const_cast<Object*>(object))
                   : nullptr;
    }
    static int32_t Index(const BoundCurve& bound)
    {
        // Goes through the signed intptr_t, mirroring how BindValue stored the channel.
        return static_cast<int32_t>(reinterpret_cast<intptr_t>(bound.targetPtr));
    }
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const SkinnedMeshRenderer* renderer = Target(bound.targetObject);
        return renderer != nullptr ? renderer->GetBlendShapeWeight(Index(bound)) : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        if (SkinnedMeshRenderer* renderer = Target(bound.targetObject))
            renderer->SetBlendShapeWeight(Index(bound), value);
    }
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve, GenericBinding& binding) const override
    {
        uint32_t hash = 0;
        if (isPPtrCurve || !ParseBlendShapeAttribute(attribute.c_str(), hash))
            return false;
        binding.attribute = hash;
        return true;
    }
    const ClassType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        const SkinnedMeshRenderer* renderer = Target(&target);
        const Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
        // Channel names belong to the mesh, so without one there is nothing to resolve the hash
        // against.
        if (mesh == nullptr)
            return nullptr;
        const int32_t channel = FindBlendShapeChannel(mesh->GetBlendShapes(), binding.attribute);
        if (channel < 0)
            return nullptr;
        // Channel 0 is stored as a null pointer and is a valid binding; an unknown channel has
        // already been refused by the negative index.
        bound.targetPtr = reinterpret_cast<void*>(static_cast<intptr_t>(channel));
        return GetClassRecord(100002);   // the "float" value type
    }
    core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const override
    {
        const SkinnedMeshRenderer* renderer = Target(&target);
        if (renderer == nullptr || renderer->GetMesh() == nullptr)
            return core::string();
        return GetBlendShapeAttributeForPath(renderer->GetMesh()->GetBlendShapes(), propertyPath);
    }
    core::string CurveAttributeToSerializedPath(const GenericBinding& binding) const override
    {
        // The attribute word read as the channel index, as the stored paths count them.
        return GetBlendShapePathForIndex(static_cast<int32_t>(binding.attribute));
    }
};

// "m_Parameters.widthMultiplier" of a line or trail renderer; the attribute is the path's CRC-32.
class LineWidthMultiplierBinding final : public IAnimationBinding
{
public:
    static constexpr const char kPath[] = "m_Parameters.widthMultiplier";
    // Hashes the text without its terminator. GenerateBinding and BindValue both take the key from
    // here, so they cannot disagree.
    static uint32_t Key() { return CRC32::Compute(kPath, sizeof(kPath) - 1); }
    static bool IsLine(const Object* object)
    {
        return object != nullptr && (object->Is<LineRenderer>() || object->Is<TrailRenderer>());
    }
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const Object* target = bound.targetObject;
        if (!IsLine(target))
            return 0.0f;
        // IsLine has passed, so a target that is no LineRenderer must be a TrailRenderer, and the
        // second cast relies on that.
        return target->Is<LineRenderer>() ? static_cast<const LineRenderer*>(target)->GetParameters().widthMultiplier
                                          : static_cast<const TrailRenderer*>(target)->GetParameters().widthMultiplier;
    }
    // The line's own copy of its parameters takes the value (a geometry job keeps what it holds;
    // the writable parameters mark the box for the new width).
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        Object* target = bound.targetObject;
        if (!IsLine(target))
            return;
        if (target->Is<LineRenderer>())
            static_cast<LineRenderer*>(target)->GetWritableParameters().widthMultiplier = value;
        else
            static_cast<TrailRenderer*>(target)->GetWritableParameters().widthMultiplier = value;
    }
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve, GenericBinding& binding) const override
    {
        if (isPPtrCurve || attribute != kPath)
            return false;
        binding.attribute = Key();
        return true;
    }
    const ClassType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        // Checks the curve kind and key that GenerateBinding established and adds the target's
        // type, so a word belonging to another attribute is not bound as a width.
        if (binding.isPPtrCurve != 0 || binding.attribute != Key() || !IsLine(&target))
            return nullptr;
        // There is a single fixed field to animate, so the getter and setter need only
        // targetObject.
        bound.targetPtr = nullptr;
        return GetClassRecord(100002);   // the "float" value type
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return core::string(); }
};

// constinit makes these objects constant-initialised, so they are ready before any dynamic
// initialiser runs and the getters below may be called during start-up.
constinit const LineWidthMultiplierBinding gLineWidthMultiplierBinding;
constinit const MaterialSlotBinding gMaterialSlotBinding;
constinit const BlendShapeWeightBinding gBlendShapeWeightBinding;
constinit const MaterialPropertyBinding gMaterialPropertyBinding;
}  // namespace

// The reference is to a static object: it stays valid for the whole run and the caller must not
// delete it. The same holds for the three getters below.
const IAnimationBinding& GetRendererMaterialSlotBinding()
{
    return gMaterialSlotBinding;
}

const IAnimationBinding& GetBlendShapeWeightBinding()
{
    return gBlendShapeWeightBinding;
}

const IAnimationBinding& GetRendererMaterialPropertyBinding()
{
    return gMaterialPropertyBinding;
}

const IAnimationBinding& GetLineWidthMultiplierBinding()
{
    return gLineWidthMultiplierBinding;
}
