#pragma once
// Memory labels: every allocation says what its memory is for; the label picks the allocator.
#include <cstdint>

using MemoryLabel = int32_t;

namespace MemLabel
{
enum : int32_t
{
    TempLabels = 0, TempAlloc, TempJobAlloc, TempOverflow,
    RegularLabels, Default, Permanent, Log, NewDelete, MallocFree, Thread, PVS, Manager,
    DynamicGeometry, VertexData, ImmediateGeometry, Geometry, BatchedGeometry, Particles, Texture,
    Shader, Material, TextureCache, GfxDevice, GfxThread, Animation, Audio, AudioData,
    AudioProcessing, AudioTemp, FMOD, FMODStream, FMODSample, FMODExtraDSP, Font, Physics,
    Physics2D, Serialization, Input, IO, IO2, ThreadStack, JobScheduler, TextAsset,
    GarbageCollector, GLib, GLibImage, Mono, MonoCode, ScriptingNativeRuntime, BaseObject,
    Resource, Renderer, Transform, File, Network, WebCam, Profiler, MemoryProfiler,
    MemoryProfilerString, Culling, Skinning, Terrain, TerrainPhysics, Shadow, STL, String,
    StaticString, DynamicArray, UTF16String, Utility, Curl, PoolAlloc, AI, AssetServerCache,
    TypeTree, ScriptManager, Substance, Sprites, GI, Pelnix, ClusterRenderer, ClusterInput,
    Director, GPUMemory, CloudService, WebRequest, VR, SceneManager, Video, LazyScriptCache,
    Speech, SceneLoad, ManagedAttributeManager, NativeArray, Camera, Test, EditorGui,
    EditorUtility, VersionControl, UndoBuffer, Undo, AssetDatabase, AssetUsage, StreamingManager,
    PreviewImage, AssetImporter, RestService, FBXImporter, EditorGi, Yaml, Reserved111,
    CADImporter, VexraConnect, WebViewCallback, Collab, PSP2GXMBuffers, PSP2GXMVertexData,
    PS4ShaderUcode, WinRTTLS, XboxOneGpuOnionMemory, XboxOneGpuGarlicMemory, WiiUMP4,
    CafeOSDynLoad, InvalidAlloc, SketchUp, SpatialMapping, GestureRecognition,
    HolographicPersistence, HolographicSharing, HolographicAnchors, AssetReference,
    RegularLabelCount,            // 132: first custom label
    CustomFirst = RegularLabelCount,
    CustomCount = 512,
    CustomLast = CustomFirst + CustomCount - 1,   // 643
};
}
// The type of the MemLabel constants: an unnamed enumeration, so that a container can refuse a
// constant where it would be taken for an element (dynamic_array<uint8_t> a{MemLabel::Test}).
using MemLabelConstant = decltype(MemLabel::Default);

static_assert(MemLabel::AssetReference == 131, "label table has 132 entries");
static_assert(MemLabel::String == 66 && MemLabel::BaseObject == 50 && MemLabel::DynamicArray == 68);

// Name of a label in reports: the table's name for 0..131, "Custom" above.
const char* GetMemoryLabelName(MemoryLabel label);

// Allocation option bits.
enum : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullOnFailure = 1,
};
