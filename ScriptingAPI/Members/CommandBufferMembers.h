// The internal-call members of VexraEngine.Rendering.CommandBuffer: the native buffer's creation
// and release, its name, size and clearing, and the commands a script records into it (a clear,
// a global float, a compute buffer or texture of a kernel, and a direct or indirect dispatch).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ComputeBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Rendering
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Rendering."
VEXRA_METHOD(CommandBuffer, void, InitBuffer, (), "()")
VEXRA_METHOD(CommandBuffer, void, ReleaseBuffer, (), "()")
VEXRA_PROPERTY(CommandBuffer, cv::Str, name, "System.String")
VEXRA_GETTER(CommandBuffer, int32_t, sizeInBytes)
VEXRA_METHOD(CommandBuffer, void, Clear, (), "()")
VEXRA_INTERNAL_CALL(CommandBuffer, void, ClearRenderTarget, (bool, bool, ColorRGBAf, float), "(VexraEngine.Rendering.CommandBuffer,System.Boolean,System.Boolean,VexraEngine.Color&,System.Single)")
VEXRA_METHOD(CommandBuffer, void, SetGlobalFloat, (int32_t, float), "(System.Int32,System.Single)")
VEXRA_METHOD(CommandBuffer, void, SetComputeBufferParam, (VexraEngine::ComputeShader*, int32_t, int32_t, VexraEngine::ComputeBuffer*), "(VexraEngine.ComputeShader,System.Int32,System.Int32,VexraEngine.ComputeBuffer)")
VEXRA_METHOD(CommandBuffer, void, SetComputeTextureParam, (VexraEngine::ComputeShader*, int32_t, int32_t, VexraEngine::Texture*), "(VexraEngine.ComputeShader,System.Int32,System.Int32,VexraEngine.Texture)")
VEXRA_METHOD(CommandBuffer, void, DispatchCompute, (VexraEngine::ComputeShader*, int32_t, int32_t, int32_t, int32_t), "(VexraEngine.ComputeShader,System.Int32,System.Int32,System.Int32,System.Int32)")
VEXRA_METHOD(CommandBuffer, void, Internal_DispatchComputeIndirect, (VexraEngine::ComputeShader*, int32_t, VexraEngine::ComputeBuffer*, uint32_t), "(VexraEngine.ComputeShader,System.Int32,VexraEngine.ComputeBuffer,System.UInt32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
