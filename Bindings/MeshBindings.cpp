// The native side of VexraEngine.Mesh: every entry unwraps `this` (System.NullReferenceException
// with an empty message for a null or destroyed mesh) and forwards to the mesh's editing
// operations, which report their own errors. Vertex arrays cross as the managed arrays of the
// channel's element (Vector2, Vector3, Vector4, Color, Color32): their element size and
// length are checked against what the call says before any byte is read. A mesh whose isReadable
// is false has no CPU data to give or change: channel and index access reports "Not allowed to
// access ..." and reads or writes nothing, and the recalculations report "Not allowed to call ...".
// The bounds cross as VexraEngine.Bounds (centre, extents): setting them tells the mesh's users.
// CombineMeshes turns each VexraEngine.CombineInstance of the script's array into the mesh area's
// record (the mesh resolved from its instance id, loaded when needed), copying the lightmap
// scale-offsets only when the caller says its instances carry lightmap data, and hands the list to
// the mesh area's combine, which checks and reports the rest. The PrintError entries are the texts
// the managed side prints; the sub-mesh ones never unwrap `this` (instance id 0 without a mesh).
#include "Bindings/BindingsCalls.h"
#include "Kits/Corvic/Metadata.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCombine.h"
#include "Runtime/Objects/PPtr.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
// The names of the vertex channels in messages, by channel number.
constexpr const char* kChannelNames[kVertexChannelCount] = {"vertices", "normals", "colors", "uv",
                                                            "uv2",      "uv3",     "uv4",    "tangents"};

Mesh& ThisMesh(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<Mesh>(self);
}

void PrintCantAccess(const Mesh& mesh, const char* what)
{
    ErrorStringObject(Format("Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be "
                             "enabled in import settings)",
                             what, mesh.GetName())
                          .c_str(),
                      mesh.GetInstanceID());
}

// False, after the error naming what was asked for, when the mesh keeps no CPU data.
bool CanAccess(const Mesh& mesh, const char* what)
{
    if (mesh.IsReadable())
        return true;
    PrintCantAccess(mesh, what);
    return false;
}

// The instance id of the wrapper's mesh without unwrapping it: 0 for none.
int32_t InstanceIDOrZero(ScriptingObject* self)
{
    const Mesh* mesh = NativeOrNull<Mesh>(self);
    return mesh != nullptr ? mesh->GetInstanceID() : 0;
}

// False, after the error naming the call, when the mesh keeps no CPU data to recalculate from.
bool CanCall(const Mesh& mesh, const char* call)
{
    if (mesh.IsReadable())
        return true;
    ErrorStringObject(Format("Not allowed to call %s() on mesh '%s'", call, mesh.GetName()).c_str(),
                      mesh.GetInstanceID());
    return false;
}

// The bytes one element of a channel's array takes: 32-bit colours when elementType is non-zero,
// else dimension floats (positions and normals 3, float colours and tangents 4).
int32_t ElementBytes(int32_t channel, int32_t elementType, int32_t dimension)
{
    switch (channel)
    {
    case kVertexChannelPosition:
    case kVertexChannelNormal: return 12;
    case kVertexChannelColor: return elementType != 0 ? 4 : 16;
    case kVertexChannelTangent: return 16;
    default: return 4 * dimension;
    }
}

// The first element of count elements of elementBytes each; null for no array or no elements. A
// count beyond the array, or elements of another size, raise System.ArgumentException.
const void* CheckedElements(ScriptingArrayPtr array, int32_t count, int32_t elementBytes)
{
    if (array == nullptr || count == 0)
        return nullptr;
    if (count < 0 || count > array->Length())
        Scripting::RaiseArgumentException("The element count %d is outside the array of %d elements", count,
                                          array->Length());
    const int32_t have = cv::ArrayElementSize(array->GetClass()->elementClass);
    if (have != elementBytes)
        Scripting::RaiseArgumentException("The array's elements take %d bytes; this channel needs %d", have,
                                          elementBytes);
    return array->Data();
}

// The managed array class of dimension floats (Vector2, Vector3, Vector4); null for another dimension.
cv::Class* FloatElementClass(int32_t dimension)
{
    switch (dimension)
    {
    case 2: return VexraEngine::Vector2Class();
    case 3: return VexraEngine::Vector3Class();
    case 4: return VexraEngine::Vector4Class();
    default: return nullptr;
    }
}

ScriptingArrayPtr IntArrayOf(const dynamic_array<uint32_t>& values)
{
    const int32_t count = static_cast<int32_t>(values.size());
    cv::Array<int32_t>* array = cv::Array<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*array)[i] = static_cast<int32_t>(values[i]);
    return array;
}

// The indices of a managed int array as the mesh takes them (count checked against the array).
void SetIndicesFrom(Mesh& mesh, int32_t subMesh, int32_t topology, ScriptingArrayPtr indices, int32_t count,
                    int32_t calculateBounds)
{
    if (!CanAccess(mesh, "triangles/indices"))
        return;
    if (topology < kPrimitiveTriangles || topology > kPrimitivePoints)
        Scripting::RaiseArgumentException("Unknown mesh topology %d", topology);
    // A null array with a count reaches the mesh, which reports it.
    const void* first = CheckedElements(indices, count, 4);
    const uint32_t n = indices == nullptr || first != nullptr ? static_cast<uint32_t>(count < 0 ? 0 : count) : 0u;
    mesh.SetIndices(static_cast<const uint32_t*>(first), n, subMesh, topology, calculateBounds != 0);
}
}  // namespace

void Mesh_Internal_Create(ScriptingObject* self)
{
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    if (self != nullptr)
        Scripting::AttachWrapper(self, mesh);
    // Completed as made from code: among other things the mesh gets the unique id render nodes
    // tell meshes apart by.
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Mesh_Clear(ScriptingObject* self, int32_t keepVertexLayout) { ThisMesh(&self).Clear(keepVertexLayout != 0); }

int32_t Mesh_get_isReadable(ScriptingObject* self) { return ThisMesh(&self).IsReadable() ? 1 : 0; }

int32_t Mesh_get_vertexCount(ScriptingObject* self) { return static_cast<int32_t>(ThisMesh(&self).GetVertexCount()); }

int32_t Mesh_get_subMeshCount(ScriptingObject* self) { return ThisMesh(&self).GetSubMeshCount(); }

void Mesh_set_subMeshCount(ScriptingObject* self, int32_t count)
{
    Mesh& mesh = ThisMesh(&self);
    if (count < 0)
    {
        ErrorStringObject("Mesh.subMeshCount can't be set to a negative value", mesh.GetInstanceID());
        return;
    }
    mesh.SetSubMeshCount(count);
}

void Mesh_SetArrayForChannelImpl(ScriptingObject* self, int32_t channel, int32_t elementType, int32_t dimension,
                                 ScriptingArrayPtr values, int32_t count)
{
    Mesh& mesh = ThisMesh(&self);
    if (channel < 0 || channel >= kVertexChannelCount || !CanAccess(mesh, kChannelNames[channel]))
        return;
    const bool texCoord = channel >= kVertexChannelTexCoord0 && channel <= kVertexChannelTexCoord3;
    if (texCoord && (dimension < 2 || dimension > 4))
        return;
    const void* first = CheckedElements(values, count, ElementBytes(channel, elementType, dimension));
    const uint32_t n = first != nullptr ? static_cast<uint32_t>(count) : 0u;
    switch (channel)
    {
    case kVertexChannelPosition: mesh.SetVertices(static_cast<const Vector3f*>(first), n); break;
    case kVertexChannelNormal: mesh.SetNormals(static_cast<const Vector3f*>(first), n); break;
    case kVertexChannelColor:
        if (elementType != 0)
            mesh.SetColors32(static_cast<const uint32_t*>(first), n);
        else
            mesh.SetColors(static_cast<const ColorRGBAf*>(first), n);
        break;
    case kVertexChannelTangent: mesh.SetTangents(static_cast<const Vector4f*>(first), n); break;
    default:
        mesh.SetUVs(channel - kVertexChannelTexCoord0, static_cast<const float*>(first), dimension, n);
        break;
    }
}

ScriptingArrayPtr Mesh_GetAllocArrayFromChannelImpl(ScriptingObject* self, int32_t channel, int32_t elementType,
                                                    int32_t dimension)
{
    Mesh& mesh = ThisMesh(&self);
    if (channel < 0 || channel >= kVertexChannelCount)
        return nullptr;
    // Colours: Color32 (4 bytes) when elementType is non-zero, else Color (4 floats).
    const bool bytes = channel == kVertexChannelColor && elementType != 0;
    if (channel == kVertexChannelColor)
        dimension = 4;
    cv::Class* elementClass = channel != kVertexChannelColor ? FloatElementClass(dimension)
                              : bytes                        ? VexraEngine::Color32Class()
                                                             : VexraEngine::ColorClass();
    if (elementClass == nullptr)
        return nullptr;
    if (!CanAccess(mesh, kChannelNames[channel]) || !mesh.HasChannel(channel))
        return cv::NewArray(elementClass, 0);
    const VertexData& source = mesh.GetVertexData();
    const uint32_t count = source.GetVertexCount();
    System::Array* array = cv::NewArray(elementClass, static_cast<int32_t>(count));
    VertexData view(MemLabel::TempAlloc);
    view.InitSingleChannelView(array->Data(), count, channel, bytes ? kChannelFormatUNorm8 : kChannelFormatFloat,
                               static_cast<uint8_t>(dimension));
    ConvertVertexChannels(count, 1u << channel, source.GetStreams(), source.GetChannels(), source.GetDataPtr(),
                          view.GetStreams(), view.GetChannels(), view.GetDataPtr());
    return array;
}

ScriptingArrayPtr Mesh_GetTrianglesImpl(ScriptingObject* self, int32_t subMesh)
{
    Mesh& mesh = ThisMesh(&self);
    dynamic_array<uint32_t> triangles(MemLabel::TempAlloc);
    if (!CanAccess(mesh, "triangles/indices"))
        return IntArrayOf(triangles);
    if (subMesh < -1)
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", mesh.GetInstanceID());
    else
        mesh.GetTriangles(triangles, subMesh);
    return IntArrayOf(triangles);
}

ScriptingArrayPtr Mesh_GetIndicesImpl(ScriptingObject* self, int32_t subMesh)
{
    Mesh& mesh = ThisMesh(&self);
    dynamic_array<uint32_t> indices(MemLabel::TempAlloc);
    if (CanAccess(mesh, "triangles/indices"))
        mesh.GetIndices(indices, subMesh);
    return IntArrayOf(indices);
}

void Mesh_SetTrianglesImpl(ScriptingObject* self, int32_t subMesh, ScriptingArrayPtr triangles, int32_t count,
                           int32_t calculateBounds)
{
    SetIndicesFrom(ThisMesh(&self), subMesh, kPrimitiveTriangles, triangles, count, calculateBounds);
}

void Mesh_SetIndicesImpl(ScriptingObject* self, int32_t subMesh, int32_t topology, ScriptingArrayPtr indices,
                         int32_t count, int32_t calculateBounds)
{
    SetIndicesFrom(ThisMesh(&self), subMesh, topology, indices, count, calculateBounds);
}

void Mesh_INTERNAL_get_bounds(ScriptingObject* self, AABB* value) { *value = ThisMesh(&self).GetBounds(); }

void Mesh_INTERNAL_set_bounds(ScriptingObject* self, const AABB* value) { ThisMesh(&self).SetBounds(*value); }

void Mesh_RecalculateBounds(ScriptingObject* self)
{
    Mesh& mesh = ThisMesh(&self);
    if (CanCall(mesh, "RecalculateBounds"))
        mesh.RecalculateBounds();
}

void Mesh_RecalculateNormals(ScriptingObject* self)
{
    Mesh& mesh = ThisMesh(&self);
    if (CanCall(mesh, "RecalculateNormals"))
        mesh.RecalculateNormals();
}

int32_t Mesh_get_canAccess(ScriptingObject* self) { return ThisMesh(&self).IsReadable() ? 1 : 0; }

void Mesh_PrintErrorCantAccessMesh(ScriptingObject* self, int32_t channel)
{
    const Mesh& mesh = ThisMesh(&self);
    // The managed side passes only the eight channels; any other number is named as such.
    PrintCantAccess(mesh, channel >= 0 && channel < kVertexChannelCount ? kChannelNames[channel] : "an unknown channel");
}

void Mesh_PrintErrorCantAccessMeshForIndices(ScriptingObject* self)
{
    PrintCantAccess(ThisMesh(&self), "triangles/indices");
}

void Mesh_PrintErrorBadSubmeshIndexTriangles(ScriptingObject* self)
{
    ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", InstanceIDOrZero(self));
}

void Mesh_PrintErrorBadSubmeshIndexIndices(ScriptingObject* self)
{
    ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", InstanceIDOrZero(self));
}

int32_t Mesh_HasChannel(ScriptingObject* self, int32_t channel)
{
    const Mesh& mesh = ThisMesh(&self);
    if (channel < 0 || channel >= kVertexChannelCount)
        return 0;
    return mesh.HasChannel(channel) ? 1 : 0;
}

void Mesh_CombineMeshes(ScriptingObject* self, ScriptingArrayPtr combine, int32_t mergeSubMeshes, int32_t useMatrices,
                        int32_t hasLightmapData)
{
    Mesh& mesh = ThisMesh(&self);
    if (combine == nullptr)
        Scripting::RaiseArgumentNullException("combine");
    const int32_t have = cv::ArrayElementSize(combine->GetClass()->elementClass);
    if (have != static_cast<int32_t>(sizeof(VexraEngine::CombineInstance)))
        Scripting::RaiseArgumentException("The array's elements take %d bytes; combine instances need %d", have,
                                          static_cast<int32_t>(sizeof(VexraEngine::CombineInstance)));
    const auto* from = static_cast<const VexraEngine::CombineInstance*>(combine->Data());
    const size_t count = static_cast<size_t>(combine->Length());
    dynamic_array<::CombineInstance> instances(count, ::CombineInstance(), MemLabel::TempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        instances[i].mesh = PPtr<Mesh>::FromInstanceID(from[i].m_MeshInstanceID).Get();
        instances[i].subMeshIndex = from[i].m_SubMeshIndex;
        instances[i].transform = from[i].m_Transform;
        if (hasLightmapData != 0)
        {
            instances[i].lightmapScaleOffset = from[i].m_LightmapScaleOffset;
            instances[i].realtimeLightmapScaleOffset = from[i].m_RealtimeLightmapScaleOffset;
        }
    }
    ::CombineMeshes(instances.data(), instances.size(), mesh, mergeSubMeshes != 0, useMatrices != 0);
}

void Mesh_MarkDynamic(ScriptingObject* self)
{
    Mesh& mesh = ThisMesh(&self);
    if (mesh.IsReadable())
        mesh.MarkDynamic();
}
