// The internal-call members of VexraEngine.Display: a display's system and rendering sizes by its
// native handle, and the display under a screen position.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ApplicationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Display, void, GetSystemExtImpl, (void*, int32_t*, int32_t*), "(System.IntPtr,System.Int32&,System.Int32&)")
VEXRA_STATIC_METHOD(Display, void, GetRenderingExtImpl, (void*, int32_t*, int32_t*), "(System.IntPtr,System.Int32&,System.Int32&)")
VEXRA_STATIC_METHOD(Display, int32_t, RelativeMouseAtImpl, (int32_t, int32_t, int32_t*, int32_t*),
                    "(System.Int32,System.Int32,System.Int32&,System.Int32&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
