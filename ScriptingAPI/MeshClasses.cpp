// The managed logic of VexraEngine.Mesh around its internal calls: the channel, element format and
// component count of each access, the readable check before any access, the sub-mesh checks, and
// the list forms, which hand the list's own backing array and its count to the mesh (never a copy).
// A count outside the array is refused here with ArgumentException before the mesh is reached.
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
constexpr int32_t kUVSetCount = 4;

// Does not return, so a switch or a check may end in this call without producing a value. The
// parameter name is stored in the exception before it is thrown.
[[noreturn]] void RaiseArgument(const char* message, const char* parameter)
{
    System::Exception* error = cv::NewException(System::ArgumentException::StaticClass(), message);
    error->paramName = cv::Str(parameter);
    cv::Throw(error);
}

// The element class is checked at run time, because the channel calls hand back an untyped
// System::Array.
template <class T>
cv::Array<T>* Typed(System::Array* array)
{
    return cv::ArrayCast<T>(array);
}

// A list's backing array (null for a null list) and its count (0 for a null list): the array the
// list holds its elements in, handed on as it is.
template <class T>
System::Array* ExtractArrayFromList(System::Collections::Generic::List<T>* values)
{
    return values != nullptr ? values->_items : nullptr;
}
template <class T>
int32_t SafeCount(System::Collections::Generic::List<T>* values)
{
    return values != nullptr ? values->_size : 0;
}
}  // namespace

int32_t Mesh::GetUVChannel(int32_t set)
{
    // The unsigned comparison refuses negative sets as well: -1 becomes 4294967295, which is not
    // below 4.
    if (static_cast<uint32_t>(set) >= static_cast<uint32_t>(kUVSetCount))
        RaiseArgument("The texture-coordinate set must be 0, 1, 2 or 3.", "uvIndex");
    // Relies on the four texture-coordinate channels having consecutive numbers, so that set 2
    // lands on kChannelTexCoord2.
    return kChannelTexCoord0 + set;
}

// Gives the component count of a channel's usual float form. It does not fit each access: colours
// read as Color32 use 1 and not 4, and SetUVs with Vector4 elements uses 4 and not 2.
int32_t Mesh::DefaultDimensionForChannel(int32_t channel)
{
    switch (channel)
    {
    case kChannelVertex:
    case kChannelNormal: return 3;
    case kChannelColor:
    case kChannelTangent: return 4;
    case kChannelTexCoord0:
    case kChannelTexCoord1:
    case kChannelTexCoord2:
    case kChannelTexCoord3: return 2;
    default: RaiseArgument("The shader channel must be one of the eight mesh channels.", "channel");
    }
}

// The vertex-data setters for arrays and lists all end here. A bad count raises, but a mesh that
// may not be accessed only prints an error and is left unchanged. The count is checked first, so
// it raises even for such a mesh.
void Mesh::SetSizedArrayForChannel(int32_t channel, int32_t format, int32_t dimension, System::Array* values,
                                   int32_t count)
{
    // The count may be smaller than the array, as with a list that has spare capacity: 5 elements
    // in an array of 8 pass, while a count of 9 or -1 raises.
    if (count < 0 || count > SafeLength(values))
        RaiseArgument("The element count is outside the array.", "values");
    if (!get_canAccess())
    {
        PrintErrorCantAccessMesh(channel);
        return;
    }
    SetArrayForChannelImpl(channel, format, dimension, values, count);
}

// An inaccessible mesh and a missing channel both give an empty array of elementClass; only the
// first prints an error. When the channel exists, elementClass is not used: the native call is
// told the format and dimension, and the caller's cast checks the array it returns.
System::Array* Mesh::GetAllocArrayFromChannel(int32_t channel, int32_t format, int32_t dimension,
                                              cv::Class* elementClass)
{
    if (!get_canAccess())
    {
        PrintErrorCantAccessMesh(channel);
        return cv::NewArray(elementClass, 0);
    }
    if (!HasChannel(channel))
        return cv::NewArray(elementClass, 0);
    return GetAllocArrayFromChannelImpl(channel, format, dimension);
}

namespace
{
// A channel read as T's array (null stays null; another element class raises InvalidCastException).
template <class T>
cv::Array<T>* Read(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension)
{
    return Typed<T>(mesh.GetAllocArrayFromChannel(channel, format, dimension, cv::TypeOf<T>()));
}
}  // namespace

// The format and dimension of each getter must describe its element type: three floats for
// Vector3f, four for Vector4f and ColorRGBAf, two for Vector2f.
cv::Array<Vector3f>* Mesh::get_vertices() { return Read<Vector3f>(*this, kChannelVertex, kFormatFloat, 3); }
cv::Array<Vector3f>* Mesh::get_normals() { return Read<Vector3f>(*this, kChannelNormal, kFormatFloat, 3); }
cv::Array<Vector4f>* Mesh::get_tangents() { return Read<Vector4f>(*this, kChannelTangent, kFormatFloat, 4); }
cv::Array<Vector2f>* Mesh::get_uv() { return Read<Vector2f>(*this, kChannelTexCoord0, kFormatFloat, 2); }
cv::Array<Vector2f>* Mesh::get_uv2() { return Read<Vector2f>(*this, kChannelTexCoord1, kFormatFloat, 2); }
cv::Array<Vector2f>* Mesh::get_uv3() { return Read<Vector2f>(*this, kChannelTexCoord2, kFormatFloat, 2); }
cv::Array<Vector2f>* Mesh::get_uv4() { return Read<Vector2f>(*this, kChannelTexCoord3, kFormatFloat, 2); }
cv::Array<ColorRGBAf>* Mesh::get_colors() { return Read<ColorRGBAf>(*this, kChannelColor, kFormatFloat, 4); }
// Reads the same channel as get_colors, but a Color32 counts as one packed element, hence
// dimension 1.
cv::Array<ColorRGBA32>* Mesh::get_colors32() { return Read<ColorRGBA32>(*this, kChannelColor, kFormatColor32, 1); }

// The array setters pass the whole length as the count, so the range check in
// SetSizedArrayForChannel cannot fail for them.
void Mesh::set_vertices(cv::Array<Vector3f>* values)
{
    SetSizedArrayForChannel(kChannelVertex, kFormatFloat, 3, values, SafeLength(values));
}
void Mesh::set_normals(cv::Array<Vector3f>* values)
{
    SetSizedArrayForChannel(kChannelNormal, kFormatFloat, 3, values, SafeLength(values));
}
void Mesh::set_tangents(cv::Array<Vector4f>* values)
{
    SetSizedArrayForChannel(kChannelTangent, kFormatFloat, 4, values, SafeLength(values));
}
void Mesh::set_uv(cv::Array<Vector2f>* values)
{
    SetSizedArrayForChannel(kChannelTexCoord0, kFormatFloat, 2, values, SafeLength(values));
}
void Mesh::set_uv2(cv::Array<Vector2f>* values)
{
    SetSizedArrayForChannel(kChannelTexCoord1, kFormatFloat, 2, values, SafeLength(values));
}
void Mesh::set_colors(cv::Array<ColorRGBAf>* values)
{
    SetSizedArrayForChannel(kChannelColor, kFormatFloat, 4, values, SafeLength(values));
}
void Mesh::set_colors32(cv::Array<ColorRGBA32>* values)
{
    SetSizedArrayForChannel(kChannelColor, kFormatColor32, 1, values, SafeLength(values));
}

// The list setters pass the count apart from the array, because a list's array can be longer than
// the list. Using the array's length would send the unused slots to the mesh as vertices.
void Mesh::SetVertices(Vector3List* values)
{
    SetSizedArrayForChannel(kChannelVertex, kFormatFloat, 3, ExtractArrayFromList(values), SafeCount(values));
}
void Mesh::SetNormals(Vector3List* values)
{
    SetSizedArrayForChannel(kChannelNormal, kFormatFloat, 3, ExtractArrayFromList(values), SafeCount(values));
}
void Mesh::SetTangents(Vector4List* values)
{
    SetSizedArrayForChannel(kChannelTangent, kFormatFloat, 4, ExtractArrayFromList(values), SafeCount(values));
}
void Mesh::SetColors(ColorList* values)
{
    SetSizedArrayForChannel(kChannelColor, kFormatFloat, 4, ExtractArrayFromList(values), SafeCount(values));
}
void Mesh::SetColors(Color32List* values)
{
    SetSizedArrayForChannel(kChannelColor, kFormatColor32, 1, ExtractArrayFromList(values), SafeCount(values));
}

// A set outside 0 to 3 is logged and ignored here, before GetUVChannel could raise for it. So
// SetUVs with a bad set does not throw, although a bad count still does.
void Mesh::SetUvsImpl(int32_t set, int32_t dimension, System::Array* values, int32_t count)
{
    if (static_cast<uint32_t>(set) >= static_cast<uint32_t>(kUVSetCount))
    {
        Debug::LogError(cv::Str("The texture-coordinate set of Mesh.SetUVs must be 0, 1, 2 or 3."));
        return;
    }
    SetSizedArrayForChannel(GetUVChannel(set), kFormatFloat, dimension, values, count);
}

// The element type picks the dimension: a Vector2 list writes two components per vertex, a Vector4
// list four.
void Mesh::SetUVs(int32_t set, Vector2List* values) { SetUvsImpl(set, 2, ExtractArrayFromList(values), SafeCount(values)); }
void Mesh::SetUVs(int32_t set, Vector4List* values) { SetUvsImpl(set, 4, ExtractArrayFromList(values), SafeCount(values)); }

// Access is tested before the index, so an inaccessible mesh prints only the access error. With
// two sub-meshes, 0 and 1 pass. The flag changes nothing but which message is printed for a bad
// index.
bool Mesh::CheckCanAccessSubmesh(int32_t subMesh, bool errorAboutTriangles)
{
    if (!get_canAccess())
    {
        PrintErrorCantAccessMeshForIndices();
        return false;
    }
    if (subMesh >= 0 && subMesh < get_subMeshCount())
        return true;
    if (errorAboutTriangles)
        PrintErrorBadSubmeshIndexTriangles();
    else
        PrintErrorBadSubmeshIndexIndices();
    return false;
}

// Passes -1 in place of a sub-mesh index. CheckCanAccessSubmesh would refuse that value, so only
// the access test is made here.
cv::Array<int32_t>* Mesh::get_triangles()
{
    if (get_canAccess())
        return GetTrianglesImpl(-1);
    PrintErrorCantAccessMeshForIndices();
    return cv::Array<int32_t>::New(0);
}

// Also uses -1 for the sub-mesh, and always asks for the bounds to be calculated; the SetTriangles
// forms leave that choice to the caller.
void Mesh::set_triangles(cv::Array<int32_t>* triangles)
{
    if (get_canAccess())
        SetTrianglesImpl(-1, triangles, SafeLength(triangles), true);
    else
        PrintErrorCantAccessMeshForIndices();
}

// A refused sub-mesh gives an empty array, not null and not an exception.
cv::Array<int32_t>* Mesh::GetTriangles(int32_t subMesh)
{
    return CheckCanAccessSubmeshTriangles(subMesh) ? GetTrianglesImpl(subMesh) : cv::Array<int32_t>::New(0);
}

cv::Array<int32_t>* Mesh::GetIndices(int32_t subMesh)
{
    return CheckCanAccessSubmeshIndices(subMesh) ? GetIndicesImpl(subMesh) : cv::Array<int32_t>::New(0);
}

void Mesh::SetTriangles(IndexList* triangles, int32_t subMesh, bool calculateBounds)
{
    const int32_t count = SafeCount(triangles);
    cv::Array<int32_t>* items = triangles != nullptr ? triangles->_items : nullptr;
    // Index lists do not pass through SetSizedArrayForChannel, so the same count check is repeated
    // here. It comes before the sub-mesh check and raises whatever the state of the mesh.
    if (count < 0 || count > SafeLength(items))
        RaiseArgument("The element count is outside the list's array.", "triangles");
    if (CheckCanAccessSubmeshTriangles(subMesh))
        SetTrianglesImpl(subMesh, items, count, calculateBounds);
}

// Needs no count check, unlike the list form, since the count is the array's own length.
void Mesh::SetTriangles(cv::Array<int32_t>* triangles, int32_t subMesh, bool calculateBounds)
{
    if (CheckCanAccessSubmeshTriangles(subMesh))
        SetTrianglesImpl(subMesh, triangles, SafeLength(triangles), calculateBounds);
}

// The topology comes before the sub-mesh in this signature but after it in SetIndicesImpl. Both
// are int32_t, so the compiler would not notice a swap.
void Mesh::SetIndices(cv::Array<int32_t>* indices, int32_t topology, int32_t subMesh, bool calculateBounds)
{
    if (CheckCanAccessSubmeshIndices(subMesh))
        SetIndicesImpl(subMesh, topology, indices, SafeLength(indices), calculateBounds);
}

// Stores the mesh's instance id, not a pointer. When Object's conversion to bool gives false, the
// id becomes 0 and GetInstanceID is not called.
void CombineInstance::set_mesh(Mesh* mesh) { m_MeshInstanceID = Object::op_Implicit(mesh) ? mesh->GetInstanceID() : 0; }
}  // namespace VexraEngine
