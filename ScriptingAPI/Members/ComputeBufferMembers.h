// The internal-call members of VexraEngine.ComputeBuffer: the native buffer's creation and
// release, its count and stride, data in and out of managed arrays, the counter value and the
// counter copy.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ComputeBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(ComputeBuffer, void, InitBuffer, (int32_t, int32_t, int32_t), "(System.Int32,System.Int32,VexraEngine.ComputeBufferType)")
VEXRA_METHOD(ComputeBuffer, void, DestroyBuffer, (), "()")
VEXRA_GETTER(ComputeBuffer, int32_t, count)
VEXRA_GETTER(ComputeBuffer, int32_t, stride)
VEXRA_METHOD(ComputeBuffer, void, InternalSetData, (System::Array*, int32_t), "(System.Array,System.Int32)")
VEXRA_METHOD(ComputeBuffer, void, InternalGetData, (System::Array*, int32_t), "(System.Array,System.Int32)")
VEXRA_METHOD(ComputeBuffer, void, SetCounterValue, (uint32_t), "(System.UInt32)")
VEXRA_STATIC_METHOD(ComputeBuffer, void, CopyCount, (VexraEngine::ComputeBuffer*, VexraEngine::ComputeBuffer*, int32_t), "(VexraEngine.ComputeBuffer,VexraEngine.ComputeBuffer,System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
