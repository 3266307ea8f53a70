// The internal-call members of VexraEngine.ComputeShader: kernels by name, values by name (into
// the constant buffers), buffers and textures of a kernel, and the direct and indirect dispatch.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ComputeBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(ComputeShader, int32_t, FindKernel, (cv::Str), "(System.String)")
VEXRA_METHOD(ComputeShader, void, SetInt, (cv::Str, int32_t), "(System.String,System.Int32)")
VEXRA_METHOD(ComputeShader, void, SetFloat, (cv::Str, float), "(System.String,System.Single)")
VEXRA_METHOD(ComputeShader, void, SetBuffer, (int32_t, cv::Str, VexraEngine::ComputeBuffer*), "(System.Int32,System.String,VexraEngine.ComputeBuffer)")
VEXRA_METHOD(ComputeShader, void, SetTexture, (int32_t, cv::Str, VexraEngine::Texture*), "(System.Int32,System.String,VexraEngine.Texture)")
VEXRA_METHOD(ComputeShader, void, Dispatch, (int32_t, int32_t, int32_t, int32_t), "(System.Int32,System.Int32,System.Int32,System.Int32)")
VEXRA_METHOD(ComputeShader, void, DispatchIndirect, (int32_t, VexraEngine::ComputeBuffer*, uint32_t), "(System.Int32,VexraEngine.ComputeBuffer,System.UInt32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
