// The internal-call members of VexraEngine.Mesh: the native mesh's creation, its per-channel vertex
// arrays, the indices of its sub-meshes, its counts, its bounds, the recalculations, combining
// meshes, and the error texts the managed side prints (not readable, bad sub-mesh index).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/MeshBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Mesh, void, Internal_Create, (VexraEngine::Mesh*), "(VexraEngine.Mesh)")
VEXRA_METHOD(Mesh, void, Clear, (bool), "(System.Boolean)")
VEXRA_GETTER(Mesh, bool, isReadable)
VEXRA_GETTER(Mesh, int32_t, vertexCount)
VEXRA_PROPERTY(Mesh, int32_t, subMeshCount, "System.Int32")
VEXRA_METHOD(Mesh, void, SetArrayForChannelImpl, (int32_t, int32_t, int32_t, System::Array*, int32_t), "(System.Int32,System.Int32,System.Int32,System.Array,System.Int32)")
VEXRA_METHOD(Mesh, System::Array*, GetAllocArrayFromChannelImpl, (int32_t, int32_t, int32_t), "(System.Int32,System.Int32,System.Int32)")
VEXRA_METHOD(Mesh, cv::Array<int32_t>*, GetTrianglesImpl, (int32_t), "(System.Int32)")
VEXRA_METHOD(Mesh, cv::Array<int32_t>*, GetIndicesImpl, (int32_t), "(System.Int32)")
VEXRA_METHOD(Mesh, void, SetTrianglesImpl, (int32_t, cv::Array<int32_t>*, int32_t, bool), "(System.Int32,System.Int32[],System.Int32,System.Boolean)")
VEXRA_METHOD(Mesh, void, SetIndicesImpl, (int32_t, int32_t, cv::Array<int32_t>*, int32_t, bool), "(System.Int32,System.Int32,System.Int32[],System.Int32,System.Boolean)")
VEXRA_STRUCT_PROPERTY(Mesh, AABB, bounds, "VexraEngine.Bounds")
VEXRA_METHOD(Mesh, void, RecalculateBounds, (), "()")
VEXRA_METHOD(Mesh, void, RecalculateNormals, (), "()")
VEXRA_GETTER(Mesh, bool, canAccess)
VEXRA_METHOD(Mesh, void, PrintErrorCantAccessMesh, (int32_t), "(VexraEngine.Mesh.InternalShaderChannel)")
VEXRA_METHOD(Mesh, void, PrintErrorCantAccessMeshForIndices, (), "()")
VEXRA_METHOD(Mesh, void, PrintErrorBadSubmeshIndexTriangles, (), "()")
VEXRA_METHOD(Mesh, void, PrintErrorBadSubmeshIndexIndices, (), "()")
VEXRA_METHOD(Mesh, bool, HasChannel, (int32_t), "(VexraEngine.Mesh.InternalShaderChannel)")
VEXRA_METHOD(Mesh, void, CombineMeshes, (cv::Array<VexraEngine::CombineInstance>*, bool, bool, bool), "(VexraEngine.CombineInstance[],System.Boolean,System.Boolean,System.Boolean)")
VEXRA_METHOD(Mesh, void, MarkDynamic, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
