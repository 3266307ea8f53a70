// Loading a shader file of 200 variants (400 sub-programs with their keywords, a 350 KB program
// blob compressed with LZ4 HC) through the persistent manager, against its two parts measured
// apart in the same run: the same file's read without decompression (its entry states no
// decompressed length) plus raw LZ4_decompress_safe of the blob (goal: the load within 1.3x of
// their sum).
#include <benchmark/benchmark.h>

#include <lz4.h>
#include <lz4hc.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/BinaryShaderData.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Each variant adds two blob entries and one sub-program to each of the two stages, so 200 gives
// 400 entries and 400 sub-programs. The keyword names below are built from the variant number, so
// a new count also changes how many BENCH_B keywords there are: now 13, for 0 to 199 / 16 = 12.
constexpr int kVariants = 200;

std::string TempPath(const char* name)
{
    return "/tmp/vexra-bench-" + std::to_string(getpid()) + "-" + name;
}

// A GLSL text of about 1.5 KB that differs per variant (so the blob does not collapse).
std::string VariantSource(int variant)
{
    // The parameter numbers start at variant * 31 and only 24 are used, so no two variants share a
    // name: variant 0 declares _Param0 to _Param23, variant 1 _Param31 to _Param54.
    std::string text = "#version 300 es\nuniform highp mat4 vexra_ObjectToWorld;\nuniform highp mat4 vexra_MatrixVP;\n";
    for (int line = 0; line < 24; ++line)
        text += "uniform highp vec4 _Param" + std::to_string(variant * 31 + line) + "; // variant " +
                std::to_string(variant) + " line " + std::to_string(line) + "\n";
    return text + "#ifdef VERTEX\nin highp vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n";
}

// Stands in for a Shader's serialized data, so that the benchmark can fill the fields itself and
// read them back. The bytes it writes are loaded as a real Shader, so its Transfer must visit the
// same fields in the same order as that class; the body is shared through Shader::TransferBody for
// this reason.
struct Layout
{
    core::string name{"Bench/Variants"};
    SerializedShader parsed;
    ShaderBlobTables tables;
    std::vector<PPtr<Shader>> dependencies;
    bool baked = true;
    static const char* GetTypeString() { return "Shader"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The name goes before the body: the order of these two calls is the order of the bytes,
        // for writing and for reading alike.
        transfer.Transfer(name, "m_Name");
        Shader::TransferBody(transfer, parsed, tables, dependencies, baked);
    }
};

// The shader file; with withoutDecompression its one blob entry states a decompressed length of 0,
// so the read takes the same bytes and decompresses nothing.
core::string WriteShaderFile(bool withoutDecompression)
{
    Layout layout;
    layout.parsed.m_Name = layout.name;
    SerializedPass pass;
    pass.m_ProgramMask = (1u << kSerializedStageVertex) | (1u << kSerializedStageFragment);
    std::vector<std::vector<uint8_t>> entries;
    for (int variant = 0; variant < kVariants; ++variant)
    {
        SerializedSubProgram program;
        program.m_GpuProgramType = kShaderGpuProgramGLES;
        // The pair of keywords is unique per variant: the remainder picks one of 16 A names and
        // the quotient one of 13 B names. Variant 37, for example, gets BENCH_A5 and BENCH_B2.
        program.AddKeyword(ShaderKeywords::GetIndex(("BENCH_A" + std::to_string(variant % 16)).c_str()));
        program.AddKeyword(ShaderKeywords::GetIndex(("BENCH_B" + std::to_string(variant / 16)).c_str()));
        program.AddChannel(0, 12);
        program.AddMatrixParam(core::string("vexra_MatrixVP"), 0, 0, 0, 4, false);
        const std::string source = VariantSource(variant);
        program.m_Code.assign(source.begin(), source.end());
        // The first entry of a variant carries the source text. The reference from back() is used
        // at once, because the next emplace_back may move the entries.
        entries.emplace_back();
        WriteBinaryShaderData(program, entries.back());
        entries.emplace_back();
        // The second entry keeps the keywords, channel and matrix parameter, and only the code is
        // emptied.
        program.m_Code.clear();
        WriteBinaryShaderData(program, entries.back());
        for (int stage : {kSerializedStageVertex, kSerializedStageFragment})
        {
            SerializedSubProgram stored;
            // Both entries of the variant are already appended, so the vertex stage points to the
            // last but one and the fragment stage to the last. For variant 3 the list holds 8
            // entries, which gives indices 6 and 7.
            stored.m_BlobIndex = static_cast<uint32_t>(entries.size() - (stage == kSerializedStageVertex ? 2 : 1));
            stored.m_GpuProgramType = kShaderGpuProgramGLES;
            stored.m_KeywordSet = program.m_KeywordSet;
            pass.m_Programs[stage].m_SubPrograms.push_back(stored);
        }
    }
    layout.parsed.m_SubShaders.emplace_back();
    // The pass is copied here, so its stages have to be filled before this line.
    layout.parsed.m_SubShaders[0].m_Passes.push_back(pass);
    std::vector<uint8_t> data;
    MakeProgramData(entries, data);
    // LZ4_compressBound is the worst-case size, so the compression cannot run out of room. The
    // buffer is larger than the result, and only its first size bytes are stored in the tables.
    std::vector<char> compressed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
    const int size = LZ4_compress_HC(reinterpret_cast<const char*>(data.data()), compressed.data(),
                                     static_cast<int>(data.size()), static_cast<int>(compressed.size()), LZ4HC_CLEVEL_MAX);
    // The lists run in parallel, one element per platform: a single platform whose blob starts at
    // offset 0.
    layout.tables.platforms = {kShaderCompilerPlatformGLES3x};
    layout.tables.offsets = {0};
    layout.tables.compressedLengths = {static_cast<uint32_t>(size)};
    layout.tables.decompressedLengths = {withoutDecompression ? 0u : static_cast<uint32_t>(data.size())};
    layout.tables.compressedBlob.assign(compressed.begin(), compressed.begin() + size);

    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(layout, "Base");
    writer.CompleteWriting();

    // The type tree is generated from a real Shader and not from Layout. The prototype is deleted
    // right after, which also keeps it out of the search for loaded shaders in LoadShaderFile.
    Shader* prototype = Object::Produce<Shader>(MemLabel::Shader);
    TypeTree tree;
    GenerateTypeTree(*prototype, tree, kSerializeGameRelease);
    Object::Delete(prototype);
    SerializedFileWriter file(SerializedFileWriterOptions{});
    file.AddRawObject(1, 48, tree, bytes.data(), bytes.size());
    // The two files need different names, as both exist during the run; main removes them by these
    // same names.
    const core::string path(TempPath(withoutDecompression ? "shader-no-blob.assets" : "shader.assets").c_str());
    file.WriteToFile(path);
    return path;
}

const core::string& ShaderFile(bool withoutDecompression)
{
    // The first call writes both files, whichever is asked for, and later calls only return a
    // path. The callers ask before their timed loop, so the writing is not measured. It needs the
    // keywords and types that main sets up.
    static const core::string paths[2] = {WriteShaderFile(false), WriteShaderFile(true)};
    return paths[withoutDecompression ? 1 : 0];
}

// One load of the file through the persistent manager (read on the calling thread, integrated),
// the manager's creation and the objects' destruction outside the timing.
void LoadShaderFile(benchmark::State& state, bool withoutDecompression)
{
    const core::string& path = ShaderFile(withoutDecompression);
    size_t blob = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new manager per iteration means that no load finds the file already known from the one
        // before.
        CreatePersistentManager();
        PathNamePersistentManager& manager = *GetPathNamePersistentManager();
        state.ResumeTiming();
        LoadProgress progress;
        manager.LoadFile(path, nullptr, nullptr, -1, true, progress);
        manager.IntegrateAllPending();
        state.PauseTiming();
        // The loaded shaders are found by type. Their blob size is noted before they are deleted,
        // and the deletion keeps them from piling up over the iterations.
        dynamic_array<Object*, alignof(Object*)> shaders(MemLabel::TempAlloc);
        Object::FindAllObjectsOfType(Shader::GetClassTypeStatic(), shaders);
        for (Object* shader : shaders)
        {
            blob = static_cast<Shader*>(shader)->GetDecompressedBlob().size();
            Object::Delete(shader);
        }
        DestroyPersistentManager();
        // The timer has to run again at the end of the body, since the next iteration begins by
        // pausing it.
        state.ResumeTiming();
    }
    // Guards against timing the wrong work: a normal load that ends with an empty blob is an
    // error, and so is a load without decompression that ends with a filled one.
    if ((blob == 0) != withoutDecompression)
        state.SkipWithError(("the shader's program data is not what the file holds: " + std::to_string(blob)).c_str());
    state.counters["blob_bytes"] = static_cast<double>(blob);
}

void BM_LoadShaderFile(benchmark::State& state)
{
    LoadShaderFile(state, false);
}
BENCHMARK(BM_LoadShaderFile)->Unit(benchmark::kMicrosecond);

// The serialized-file read alone: the same bytes, nothing decompressed.
void BM_LoadShaderFileWithoutDecompression(benchmark::State& state)
{
    LoadShaderFile(state, true);
}
BENCHMARK(BM_LoadShaderFileWithoutDecompression)->Unit(benchmark::kMicrosecond);

// Raw LZ4_decompress_safe of the file's blob into a warm buffer.
void BM_RawLz4DecompressOfTheBlob(benchmark::State& state)
{
    // The normal file is used because the other one states a decompressed length of 0, which would
    // leave the output buffer empty.
    const core::string& path = ShaderFile(false);
    SerializedFile* file = CreateSerializedFile();
    file->InitializeRead(path, nullptr, 7168, false, 0, 0, 0xFFFFFFFFu);
    // The entry is copied, so its byte range can still be used after the file is released.
    const ObjectEntry entry = file->GetObjects()[0];
    file->Release();
    std::vector<uint8_t> bytes(entry.byteSize);
    ReadFileRange(path, bytes.data(), entry.byteStart, entry.byteSize);
    Layout layout;
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions);
    reader.InitRead(cacher, 0, bytes.size());
    // Reading the object's bytes back through Layout yields the compressed blob exactly as the
    // load gets it, together with its stated length.
    reader.Transfer(layout, "Base");
    const std::vector<uint8_t>& blob = layout.tables.compressedBlob;
    // The vector zero-fills its memory, so the pages are touched before the timing starts.
    std::vector<char> decompressed(layout.tables.decompressedLengths[0]);
    for (auto _ : state)
    {
        const int written = LZ4_decompress_safe(reinterpret_cast<const char*>(blob.data()), decompressed.data(),
                                                static_cast<int>(blob.size()), static_cast<int>(decompressed.size()));
        // LZ4_decompress_safe returns the number of bytes written, or a negative value for
        // malformed input, so one comparison catches both a failure and a short result.
        if (written != static_cast<int>(decompressed.size()))
            state.SkipWithError("the blob did not decompress");
        benchmark::DoNotOptimize(decompressed.data());
    }
}
BENCHMARK(BM_RawLz4DecompressOfTheBlob)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    TypeRegistryStartup();
    // The classes are registered before InitializeTypes runs over the registry, and the whole
    // setup comes before the benchmarks, whose first file write already produces a Shader and
    // looks up keywords.
    RegisterPlayerClasses(*GetTypeRegistry());
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
    CreateCommonStringTable();
    InitializeFastPropertyNames();
    ShaderKeywords::Initialize();
    InitializeShaderTags();
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv, so whatever is left is a mistyped argument
    // and ends the program before any file is written.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With a filter that runs no benchmark the files do not exist; remove then just fails, and its
    // result is ignored.
    for (const char* name : {"shader.assets", "shader-no-blob.assets"})
        std::remove(TempPath(name).c_str());
    GetMemoryManager().DetachThread();
    return 0;
}
