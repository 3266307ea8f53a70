// The internal-call members of VexraEngine.SystemInfo: the operating system, the graphics
// capabilities and the device's names.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ApplicationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(SystemInfo, cv::Str, operatingSystem)
VEXRA_STATIC_GETTER(SystemInfo, cv::Str, deviceModel)
VEXRA_STATIC_GETTER(SystemInfo, int32_t, operatingSystemFamily)
VEXRA_STATIC_GETTER(SystemInfo, cv::Str, graphicsDeviceVersion)
VEXRA_STATIC_GETTER(SystemInfo, int32_t, graphicsShaderLevel)
VEXRA_STATIC_GETTER(SystemInfo, bool, supportsImageEffects)
VEXRA_STATIC_GETTER(SystemInfo, bool, supports3DTextures)
VEXRA_STATIC_GETTER(SystemInfo, bool, supportsComputeShaders)
VEXRA_STATIC_METHOD(SystemInfo, bool, SupportsRenderTextureFormat, (int32_t), "(VexraEngine.RenderTextureFormat)")
VEXRA_STATIC_GETTER(SystemInfo, cv::Str, deviceUniqueIdentifier)
VEXRA_STATIC_GETTER(SystemInfo, cv::Str, deviceName)
VEXRA_STATIC_GETTER(SystemInfo, int32_t, deviceType)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
