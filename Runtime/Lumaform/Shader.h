#pragma once
// Shader (class 48): a shader asset as stored. Reading fills its parsed form (SerializedShader)
// and decompresses the program blob of the running device's shader compiler platform from the
// per-platform blob table; the other platforms' data is read into temporaries and dropped.
//
// Stored form: "m_Name", "m_ParsedForm", the blob table ("platforms", "offsets",
// "compressedLengths", "decompressedLengths", each a vector of unsigned int, and "compressedBlob",
// bytes, aligned), "m_Dependencies" (PPtr<Shader>), "m_ShaderIsBaked" (aligned). The shader's own
// writer stores the table empty and m_ShaderIsBaked as true; the shader builder writes the whole
// table through TransferBody, so both share one field order.
//
// A blob table is refused (no programs, an error naming the shader) when its four vectors differ
// in length, an entry's compressed range leaves "compressedBlob", its decompressed length exceeds
// what LZ4 can expand to (255 times the compressed length), or it does not decode to exactly its
// decompressed length. A table without the device's platform reports "Desired shader compiler
// platform %u is not available in shader blob" and yields no programs.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

struct SerializedShader;
class IDecompressor;
class Shader;
namespace Lumaform
{
class RuntimeShader;
class Pass;
}

// The stored per-platform blob table.
struct ShaderBlobTables
{
    std::vector<uint32_t> platforms;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> compressedLengths;
    std::vector<uint32_t> decompressedLengths;
    std::vector<uint8_t> compressedBlob;
};

// Shader compiler platforms and GPU program types of the OpenGL ES device.
inline constexpr uint32_t kShaderCompilerPlatformGLES20 = 5;
inline constexpr uint32_t kShaderCompilerPlatformGLES3x = 9;
inline constexpr int32_t kShaderGpuProgramGLES = 4;
inline constexpr int32_t kShaderGpuProgramGLES31AEP = 5;
// The Metal device's platform; its program types are kShaderGpuProgramMetalVS and ...FS (23, 24).
inline constexpr uint32_t kShaderCompilerPlatformMetal = 14;
// FindPlatformBlobIndex's answer when the table lacks the device's platform.
inline constexpr uint32_t kNoPlatformBlob = 0xFFFFFFFFu;

// The shader compiler platform of a renderer kind (20, carried by no blob, for unknown kinds).
uint32_t GetShaderCompilerPlatform(int32_t rendererKind);
// The entry to use for the running device: 0 without a device or with the placeholder kind 4;
// kNoPlatformBlob (after the error message, with the shader's instance id) when no entry matches.
uint32_t FindPlatformBlobIndex(const std::vector<uint32_t>& platforms, int32_t instanceID = 0);
// Decompresses one entry into destination; false (destination emptied, with an error) for an
// entry that leaves the blob, could not come from LZ4 or does not decode to its length. An entry
// with a zero length or an offset at or past the blob's end leaves destination as it was (true).
bool DecompressPlatformBlob(IDecompressor& decompressor, const std::vector<uint8_t>& blob,
                            dynamic_array<uint8_t>& destination, uint32_t decompressedLength, uint32_t compressedLength,
                            uint32_t offset, int32_t instanceID = 0);

// Finds a built-in shader resource by file name ("Internal-ErrorShader.shader"); installed by the
// built-in resource manager (null: no built-in shaders).
using BuiltinShaderLoader = Shader* (*)(const char* resourceName);
void SetBuiltinShaderLoader(BuiltinShaderLoader loader);

// Told of a shader being cleaned up and, with null, after queued fallbacks were processed: the
// materials point their records at the error shader (installed by the material class).
using ShaderCleanupHandler = void (*)(Shader* shader);
void SetShaderCleanupHandler(ShaderCleanupHandler handler);

// Shader (awakening): the parsed form becomes a Lumaform::RuntimeShader, after which the parsed
// form and program data are dropped. A shader the device cannot run shares the error shader's
// runtime form (the default runtime shader) and reports itself unsupported. Passes whose variants
// fail at draw time queue their shader; ProcessQueuedShaders (once a frame) re-checks it and, with
// nothing left, moves it to the default runtime shader.
class Shader : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(Shader, NamedObject)
public:
    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

    bool HasPersistentData() const override { return true; }
    // The parsed form's name once read, else the object's name.
    const char* GetName() const override;
    void SetName(const char* name) override;

    const SerializedShader& GetParsedForm() const { return *m_ParsedForm; }
    SerializedShader& GetParsedForm() { return *m_ParsedForm; }
    // The decompressed program data of the running platform (empty when none was loaded).
    const dynamic_array<uint8_t>& GetDecompressedBlob() const { return m_DecompressedBlob; }
    const std::vector<PPtr<Shader>>& GetDependencies() const { return m_Dependencies; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PostReadHook() override;
    void MainThreadCleanup() override;

    Lumaform::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    // Not on the default runtime shader (so the error shader itself is not supported).
    bool GetIsSupported() const;
    int32_t GetActiveSubShaderIndex() const;
    Lumaform::Pass* GetShadowCasterPassForSubShader(int32_t subShader, int32_t& passIndex) const;
    int32_t GetSubShaderWithTagValue(int32_t tagName, int32_t tagValue) const;
    bool NeedsParsing() const { return m_NeedsParsing; }
    void SetNeedsParsing() { m_NeedsParsing = true; }
    // Parses now when the shader still needs it (used shaders found while building another).
    void ParseIfNeeded();

    static Shader* GetErrorShader();
    static Shader* GetClearShader();
    static Lumaform::RuntimeShader* GetDefaultRuntimeShader();
    static void QueueForFallback(Shader* shader);
    static void QueueForRecheck(Shader* shader);
    static void ProcessQueuedShaders();
    static void DestroyDefaultRuntimeShader();
    static int32_t GetGlobalMaximumLOD();
    // The queued instance ids (tests).
    static size_t GetQueuedShaderCount();

    // The fields after "m_Name", in stored order (the builder writes its table through it).
    template <class TransferFunction>
    static void TransferBody(TransferFunction& transfer, SerializedShader& parsedForm, ShaderBlobTables& tables,
                             std::vector<PPtr<Shader>>& dependencies, bool& isBaked);

private:
    void LoadPlatformBlob(const ShaderBlobTables& tables);
    void Parse();
    void PostLoad() override;
    void FindShadowCasterPass();
    void DestroyRuntimeShader();
    Lumaform::RuntimeShader* CreateRuntimeShader(const SerializedShader& parsed);

    Lumaform::RuntimeShader* m_RuntimeShader = nullptr;
    Lumaform::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;

    core::string m_ShaderName;
    dynamic_array<uint8_t> m_DecompressedBlob = dynamic_array<uint8_t>(MemLabel::Shader);
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
    SerializedShader* m_ParsedForm = nullptr;
};

namespace Lumaform
{
// The shader among those a name map holds under one name (in map order): the first live one, or
// a later live one unless its hide flags hold every bit of 0x3D.
Shader* FindInNameMap(const std::vector<PPtr<Shader>>& candidates);
// The current name of an old shader name (exact, case-sensitive), or null.
const char* GetLegacyShaderName(const char* name);
}  // namespace Lumaform
