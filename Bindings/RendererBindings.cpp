// The native side of VexraEngine.Renderer, VexraEngine.MeshFilter, VexraEngine.Projector,
// VexraEngine.MaterialPropertyBlock and VexraEngine.Gizmos. Renderer and filter calls unwrap `this` (System.NullReferenceException with
// an empty message for a null or destroyed component); object arguments go on as their instance id
// (0 for a null or destroyed wrapper). A property block owns one reference of its native sheet in
// its first field; its calls raise a null-reference exception ("GetRef") once the sheet is gone.
// Gizmos draw only in the editor: their calls do nothing here.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/Projector.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureShaderProperties.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
// The entries pass the address of their own by-value parameter, the form ScriptingObjectToNative
// takes. The dereference relies on that call raising for a null or destroyed component instead of
// coming back with null.
Renderer& ThisRenderer(ScriptingObject* const* self) { return *ScriptingObjectToNative<Renderer>(self); }
MeshFilter& ThisFilter(ScriptingObject* const* self) { return *ScriptingObjectToNative<MeshFilter>(self); }

// Null stands for two cases, no block at all and a block whose sheet is gone;
// Renderer_SetPropertyBlock takes both as a request to clear, MaterialPropertyBlock_SetTextureImpl
// raises for both. The pointer is borrowed: no reference is added, so it must not be released by
// the caller.
ShaderPropertySheet* SheetOf(ScriptingObject* block)
{
    return block != nullptr ? static_cast<ShaderPropertySheet*>(static_cast<VexraEngine::MaterialPropertyBlock*>(block)->m_Ptr)
                            : nullptr;
}

ScriptingArrayPtr NewMaterialArray(int32_t count)
{
    // The element class is the scripting Material, so the script receives a typed array; filling
    // the slots is left to the caller.
    return cv::Array<VexraEngine::Material*>::New(count);
}

// Slot i of the renderer gets element i of the array; the count becomes the array's length.
void SetMaterialsFrom(Renderer& renderer, ScriptingArrayPtr materials)
{
    // Tested before the renderer is touched, so a null array raises with the old materials still
    // in place.
    if (materials == nullptr)
        Scripting::RaiseNullReferenceException("material array is null");
    const int32_t count = static_cast<int32_t>(ScriptingArray::GetLength(materials));
    // The count is set first so that each index below names an existing slot. A renderer with 3
    // slots given an array of 2 ends with 2, and an empty array leaves none.
    renderer.SetMaterialCount(count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObject* element = ScriptingArray::GetObjectElement(materials, i);
        // A null or destroyed element still takes up its slot, as id 0, so the later elements keep
        // their positions.
        renderer.SetMaterial(PPtr<Material>::FromInstanceID(Scripting::InstanceIDOfWrapper(element)), i);
    }
}

// set_material and set_sharedMaterial: at least one slot, the material in slot 0.
void SetFirstMaterial(Renderer& renderer, ScriptingObject* material)
{
    // Grows only from zero: a renderer with 3 slots keeps slots 1 and 2 as they are and has slot 0
    // alone replaced.
    if (renderer.GetMaterialCount() == 0)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>::FromInstanceID(Scripting::InstanceIDOfWrapper(material)), 0);
}
}  // namespace

// --- Renderer --------------------------------------------------------------------------------------
int32_t Renderer_get_enabled(ScriptingObject* self) { return ThisRenderer(&self).GetEnabled() ? 1 : 0; }
// Booleans cross as 32-bit integers: whatever is not 0 counts as true on the way in, and the
// getter answers exactly 1 or 0.
void Renderer_set_enabled(ScriptingObject* self, int32_t value) { ThisRenderer(&self).SetEnabled(value != 0); }
void Renderer_set_shadowCastingMode(ScriptingObject* self, int32_t mode) { ThisRenderer(&self).SetShadowCastingMode(mode); }
void Renderer_set_receiveShadows(ScriptingObject* self, int32_t value) { ThisRenderer(&self).SetReceiveShadows(value != 0); }

ScriptingObject* Renderer_get_material(ScriptingObject* self)
{
    // Asks for the material instance of slot 0, whereas get_sharedMaterial reads the slot's
    // material as it stands.
    return Scripting::WrapperForObject(ThisRenderer(&self).GetMaterialInstance(0, 0));
}
void Renderer_set_material(ScriptingObject* self, ScriptingObject* material) { SetFirstMaterial(ThisRenderer(&self), material); }

ScriptingObject* Renderer_get_sharedMaterial(ScriptingObject* self)
{
    Renderer& renderer = ThisRenderer(&self);
    // The count test keeps GetMaterial from being asked for slot 0 of a renderer without slots;
    // such a renderer answers null.
    return renderer.GetMaterialCount() > 0 ? Scripting::WrapperForObject(renderer.GetMaterial(0)) : nullptr;
}
void Renderer_set_sharedMaterial(ScriptingObject* self, ScriptingObject* material) { SetFirstMaterial(ThisRenderer(&self), material); }

ScriptingArrayPtr Renderer_get_materials(ScriptingObject* self)
{
    Renderer& renderer = ThisRenderer(&self);
    const int32_t count = renderer.GetMaterialCount();
    ScriptingArrayPtr array = NewMaterialArray(count);
    // The array was sized from the same count, so element i is the instance of slot i and a
    // renderer without slots gives an empty array, not null.
    for (int32_t i = 0; i < count; ++i)
        ScriptingArray::SetObjectElement(array, i, Scripting::WrapperForObject(renderer.GetMaterialInstance(i, 0)));
    return array;
}
void Renderer_set_materials(ScriptingObject* self, ScriptingArrayPtr materials) { SetMaterialsFrom(ThisRenderer(&self), materials); }

ScriptingArrayPtr Renderer_get_sharedMaterials(ScriptingObject* self)
{
    Renderer& renderer = ThisRenderer(&self);
    const int32_t count = renderer.GetMaterialCount();
    ScriptingArrayPtr array = NewMaterialArray(count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArray::SetObjectElement(array, i, Scripting::WrapperForObject(renderer.GetMaterial(i)));
    return array;
}
void Renderer_set_sharedMaterials(ScriptingObject* self, ScriptingArrayPtr materials)
{
    // Same path as set_materials: the two properties differ in what their getters return, not in
    // how they store.
    SetMaterialsFrom(ThisRenderer(&self), materials);
}

void Renderer_INTERNAL_get_bounds(ScriptingObject* self, AABB* value)
{
    // Unwrapping comes first, so a bad `this` raises before the output is written; the zero box
    // stored next is the answer for each early exit below.
    Renderer& renderer = ThisRenderer(&self);
    *value = AABB::zero;
    Renderer* first = renderer.GetGameObject().QueryComponent<Renderer>();
    RendererTransformSync* sync = RendererTransformSync::Get();
    if (first == nullptr || sync == nullptr)
        return;
    // The box comes through the transform sync, not straight from the renderer, so that pending
    // transform changes are taken in before it is read.
    const AABB box = sync->SyncAndGetWorldAABB(*first, GetRendererScene());
    // A box is dropped, centre included, only when its extent is zero on all three axes; a flat
    // one such as (1, 0, 1) is passed on.
    if (box.GetExtent() != Vector3f(0, 0, 0))
        *value = box;
}

void Renderer_SetPropertyBlock(ScriptingObject* self, ScriptingObject* block)
{
    Renderer& renderer = ThisRenderer(&self);
    ShaderPropertySheet* sheet = SheetOf(block);
    // Passing null, or a block already destroyed, is how a script removes the renderer's property
    // block; it is not an error.
    if (sheet == nullptr)
    {
        renderer.ClearPropertyBlock();
        return;
    }
    // Setting a texture on the block does not rehash here, so the hash is brought up to date once,
    // after all edits and before the renderer takes the sheet's contents.
    sheet->ComputeHash();
    renderer.SetPropertyBlockFrom(*sheet);
}

ScriptingStringPtr Renderer_get_sortingLayerName(ScriptingObject* self)
{
    return Scripting::NewString(ThisRenderer(&self).GetSortingLayerName());
}
void Renderer_set_sortingLayerName(ScriptingObject* self, ScriptingStringPtr name)
{
    Renderer& renderer = ThisRenderer(&self);
    // The temporary string lives until the end of the full expression, which keeps its c_str()
    // valid for the whole call; do not split it into a stored pointer.
    renderer.SetSortingLayerName(name != nullptr ? Scripting::StringToCoreString(name).c_str() : "");
}
int32_t Renderer_get_sortingLayerID(ScriptingObject* self) { return ThisRenderer(&self).GetSortingLayerID(); }
void Renderer_set_sortingLayerID(ScriptingObject* self, int32_t id) { ThisRenderer(&self).SetSortingLayerID(id); }
int32_t Renderer_get_sortingOrder(ScriptingObject* self) { return ThisRenderer(&self).GetSortingOrder(); }
void Renderer_set_sortingOrder(ScriptingObject* self, int32_t order) { ThisRenderer(&self).SetSortingOrder(order); }

// --- MeshFilter ------------------------------------------------------------------------------------
ScriptingObject* MeshFilter_get_mesh(ScriptingObject* self) { return Scripting::WrapperForObject(ThisFilter(&self).GetMesh()); }
void MeshFilter_set_mesh(ScriptingObject* self, ScriptingObject* mesh) { ThisFilter(&self).SetMesh(NativeOrNull<Mesh>(mesh)); }
ScriptingObject* MeshFilter_get_sharedMesh(ScriptingObject* self)
{
    return Scripting::WrapperForObject(ThisFilter(&self).GetSharedMesh());
}
void MeshFilter_set_sharedMesh(ScriptingObject* self, ScriptingObject* mesh)
{
    // The shared mesh is handed over as an instance id reference, while set_mesh resolves the
    // wrapper to a native mesh first.
    ThisFilter(&self).SetSharedMesh(PPtr<Mesh>::FromInstanceID(Scripting::InstanceIDOfWrapper(mesh)));
}

// --- Projector ------------------------------------------------------------------------------------
ScriptingObject* Projector_get_material(ScriptingObject* self)
{
    return Scripting::WrapperForObject(ScriptingObjectToNative<Projector>(&self)->GetMaterial());
}

void Projector_set_material(ScriptingObject* self, ScriptingObject* material)
{
    Projector& projector = *ScriptingObjectToNative<Projector>(&self);
    // The conversion to a plain pointer looks the id up here, so the projector is given the
    // material itself, not its id.
    Material* resolved = PPtr<Material>::FromInstanceID(Scripting::InstanceIDOfWrapper(material));
    projector.SetMaterial(resolved);
}

// --- MaterialPropertyBlock -------------------------------------------------------------------------
void MaterialPropertyBlock_InitBlock(ScriptingObject* self)
{
    // A reference to the block's field, not a copy of it, so the assignment below lands in the
    // scripting object.
    void*& field = static_cast<VexraEngine::MaterialPropertyBlock*>(Scripting::NullCheck(self))->m_Ptr;
    // Initialising a block twice must give back the first sheet's reference, or that sheet would
    // leak.
    if (field != nullptr)
        static_cast<ShaderPropertySheet*>(field)->Release();
    field = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
}

void MaterialPropertyBlock_DestroyBlock(ScriptingObject* self)
{
    // Unlike InitBlock, a null block is accepted silently, as is one whose sheet is already gone.
    if (self == nullptr)
        return;
    void*& field = static_cast<VexraEngine::MaterialPropertyBlock*>(self)->m_Ptr;
    if (field == nullptr)
        return;
    static_cast<ShaderPropertySheet*>(field)->Release();
    // Clearing the field makes a second destroy a no-op instead of a double release, and lets
    // SheetOf report the sheet as gone.
    field = nullptr;
}

void MaterialPropertyBlock_SetTextureImpl(ScriptingObject* self, int32_t nameID, ScriptingObject* texture)
{
    ShaderPropertySheet* sheet = SheetOf(self);
    // The raise must not return, since the sheet is dereferenced right after it.
    if (sheet == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    // A null or destroyed texture goes on as null; only a missing sheet raises.
    SetTextureProperty(*sheet, nameID, NativeOrNull<Texture>(texture));
}

// --- Gizmos (editor only) --------------------------------------------------------------------------
void Gizmos_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
// The parameters are unnamed and unread, so the arguments of these calls have no effect, null ones
// included.
void Gizmos_INTERNAL_CALL_DrawWireSphere(const Vector3f*, float) {}
void Gizmos_INTERNAL_CALL_DrawSphere(const Vector3f*, float) {}
void Gizmos_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawCube(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawIcon(const Vector3f*, ScriptingStringPtr, int32_t) {}
// Colour and matrix are not kept either, as no draw call here would use them.
void Gizmos_INTERNAL_set_color(const ColorRGBAf*) {}
void Gizmos_INTERNAL_set_matrix(const Matrix4x4f*) {}
