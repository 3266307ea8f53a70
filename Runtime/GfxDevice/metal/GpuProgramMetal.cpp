/*
 * Turns a shader blob into a Metal function with its parameter table, and at draw time writes
 * values into that program's constant buffers. Creation runs from CreateGpuProgramMetal through
 * CreateFromLumaformSource and CreateFromMetalSource to NewLibraryFromSource, and ReadBindingTable
 * then parses the same source text for buffers, uniforms and textures. At draw time
 * ApplyGpuProgramParameters walks a value stream section by section, and WriteMetalValueEntry
 * converts its floats to each parameter's base type. The device set by SetMetalProgramDevice is
 * shared by all compiles here, so it must be set before programs are created.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <cstring>
#include <sstream>
#include <string>

#include "Kits/Metal/MTLDevice.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// Held without taking a reference, so whoever sets it must set null again before the device goes
// away. While it is null, CreateFromMetalSource fails before compiling.
mtl::MTLDevice* s_ProgramDevice = nullptr;
constexpr uint32_t kBlobHeaderBytes = 4;
}  // namespace

void SetMetalProgramDevice(mtl::MTLDevice* device) { s_ProgramDevice = device; }

mtl::MTLDevice* GetMetalProgramDevice() { return s_ProgramDevice; }

GpuProgramMetal::GpuProgramMetal() { m_Flags = 2; }

// The program owns one reference to its function. The pointer is still null here when no entry
// point was ever found.
GpuProgramMetal::~GpuProgramMetal() { mtl::MTLRelease(m_Function); }

bool GpuProgramMetal::GetEntryPoint(mtl::MTLLibrary& library, const char* name)
{
    // The previous function is dropped before the lookup, so a failed lookup leaves the program
    // with a null function and not with a stale one.
    mtl::MTLRelease(m_Function);
    m_Function = library.newFunctionWithName(name);
    if (m_Function == nullptr)
    {
        PrintConsole("Metal: Failed to get shader entry point '%s'\n", name);
        return false;
    }
    return true;
}

// Parses the table line by line, checking the lines the same way for both stages but storing only
// what the program's own stage uses. m_Stage must therefore be set before the call.
bool GpuProgramMetal::ReadBindingTable(const char* source, size_t length)
{
    const std::string text(source, length);
    const size_t start = text.find("\n@@gles-program\n");
    // A source without the marker is valid: it returns true and m_HasParameters stays false, so
    // GetProgramParameters gives null.
    if (start == std::string::npos)
        return true;
    const size_t end = text.find("\n@@source\n", start);
    // The marker is 16 characters long, so the table starts at start + 16. Its last newline may
    // also be the first one of the "@@source" marker: for an empty table end is start + 15 and the
    // length comes out as 0. Without an end marker the rest of the text is read as table lines.
    std::istringstream lines(text.substr(start + 16, end == std::string::npos ? std::string::npos : end - start - 15));
    // Filled in place (read once, at creation); only a whole table makes it the program's.
    GpuProgramParameters& parameters = m_Parameters;
    std::vector<int32_t> used;
    std::vector<int32_t> buffers;   // the parameters' index of each table buffer
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string kind, name;
        fields >> kind;
        bool read = true;
        if (kind == "@@buffer")
        {
            int32_t index = -1, size = 0, block = 0;
            // Buffers must be listed in order as 0, 1, 2 and so on, because uniform lines use that
            // number to index the buffers vector.
            read = static_cast<bool>(fields >> index >> size >> block >> name) && index == static_cast<int32_t>(buffers.size()) &&
                   size > 0;
            // The fragment stage stores -1 as a placeholder, so the order check here and the range
            // check on uniform lines work the same without adding a constant buffer.
            if (read)
                buffers.push_back(m_Stage == kMetalStageVertex
                                      ? parameters.AddConstantBuffer(ShaderPropertyName::Find(name.c_str()), size, 0)
                                      : -1);
        }
        else if (kind == "@@uniform")
        {
            int32_t buffer = -1, offset = 0, type = 0, rows = 0, columns = 0, count = 0;
            // A uniform may only name a buffer from an earlier line, so buffers[buffer] below
            // stays in range. Rows and columns are each limited to 1 to 4.
            read = static_cast<bool>(fields >> buffer >> offset >> type >> rows >> columns >> count >> name) &&
                   buffer >= 0 && static_cast<size_t>(buffer) < buffers.size() && offset >= 0 && rows >= 1 &&
                   rows <= 4 && columns >= 1 && columns <= 4 && count >= 0;
            if (read && m_Stage == kMetalStageVertex)
            {
                const int32_t nameID = ShaderPropertyName::Find(name.c_str());
                // A single row is a scalar or vector as wide as its columns; two rows or more make
                // a matrix.
                if (rows > 1)
                    parameters.AddMatrixParameter(nameID, offset, count, type, rows, columns, buffers[buffer], &used);
                else
                    parameters.AddValueParameter(nameID, offset, count, type, columns, buffers[buffer], &used);
            }
        }
        else if (kind == "@@texture")
        {
            int32_t index = -1, sampler = -1, dimension = 0;
            read = static_cast<bool>(fields >> index >> sampler >> dimension >> name) && index >= 0 && index < 31;
            if (read && m_Stage == kMetalStageFragment)
                parameters.AddTextureParameter(ShaderPropertyName::Find(name.c_str()), index, sampler, dimension, &used);
        }
        else if (kind != "@@attribute")
            read = false;
        if (!read)
        {
            ErrorString(("Metal: refused a program's binding table line '" + line + "'").c_str());
            return false;
        }
    }
    // Reached only when every line was read. Until m_HasParameters is set, GetProgramParameters
    // hides whatever earlier lines added, which is how a refused table stays out of use.
    parameters.FinalizeParameters();
    m_HasParameters = true;
    return true;
}

mtl::MTLLibrary* NewLibraryFromSource(mtl::MTLDevice& device, const char* source, size_t length, bool fastMath)
{
    mtl::MTLCompileOptions options;
    options.fastMathEnabled = fastMath;
    // The source is ASCII text of the given length (a terminating NUL inside it ends it).
    std::string text(source, length);
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    mtl::NSError* error = nullptr;
    mtl::MTLLibrary* library = device.newLibraryWithSource(text, &options, &error);
    // An error object alone does not mean failure, so only the library pointer tells the caller
    // whether the compile worked. The error is released after its strings have been printed.
    if (error != nullptr)
    {
        PrintConsole("%s\n%s\n\n", error->localizedDescription().empty() ? "<unknown>" : error->localizedDescription().c_str(),
                     error->localizedFailureReason().c_str());
        PrintConsoleLongText(text.c_str());
        error->release();
    }
    return library;
}

bool CreateFromMetalSource(GpuProgramMetal& program, int32_t stage, const char* source, size_t length,
                           const char* entryPoint)
{
    // The stage is set before anything can fail, so a program that did not compile still reports
    // its stage.
    program.m_Stage = stage;
    program.m_ImplType = stage;
    mtl::MTLDevice* device = GetMetalProgramDevice();
    if (device == nullptr)
        return false;
    mtl::MTLLibrary* library = NewLibraryFromSource(*device, source, length, true);
    if (library == nullptr)
        return false;
    const bool found = program.GetEntryPoint(*library, entryPoint);
    // The function is an object of its own with its own reference, so the library can be released
    // whether or not the entry point was found.
    library->release();
    return found;
}

bool CreateFromLumaformSource(GpuProgramMetal& program, int32_t programType, const char* entryPoint,
                              const char* source, size_t length)
{
    // Any type other than the vertex one is compiled as a fragment program.
    const int32_t stage = programType == kShaderGpuProgramMetalVS ? kMetalStageVertex : kMetalStageFragment;
    const bool created = CreateFromMetalSource(program, stage, source, length, entryPoint);
    if (!created)
        program.m_NotSupported = true;
    return created;
}

GpuProgram* CreateGpuProgramMetal(int32_t programType, const core::string& blob, GpuProgramCreationOutput& output)
{
    auto* program = VEXRA_NEW(GpuProgramMetal, MemLabel::GfxDevice)();
    program->m_Stage = programType == kShaderGpuProgramMetalVS ? kMetalStageVertex : kMetalStageFragment;
    program->m_ImplType = program->m_Stage;
    for (int32_t i = 0; i < 8; ++i)
        program->m_Bindings[i] = output.bindings[i];
    const size_t size = blob.size();
    const auto* bytes = reinterpret_cast<const uint8_t*>(blob.c_str());
    // Reports the reason, marks the program unsupported and hands back that same program, so a bad
    // blob still gives the caller an object.
    auto refuse = [&](const std::string& why) {
        ErrorString(("Metal: refused a program blob: " + why).c_str());
        program->m_NotSupported = true;
        return program;
    };
    if (size < kBlobHeaderBytes)
        return refuse("it is shorter than its header (" + std::to_string(size) + " bytes)");
    // Assembled byte by byte, which works for any alignment and host byte order. The casts to
    // unsigned keep a top byte of 128 or more from being shifted into a sign bit.
    const uint32_t sourceOffset = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                  static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    if (sourceOffset > size)
        return refuse("its source offset " + std::to_string(sourceOffset) + " is past its end (" + std::to_string(size) +
                      " bytes)");
    // Must come before the header check below: a blob of just 4 bytes with offset 4 is accepted
    // here as a program without source, and would otherwise be refused.
    if (sourceOffset == size)
        return program;   // no source: a program without a function
    if (sourceOffset <= kBlobHeaderBytes)
        return refuse("its source offset " + std::to_string(sourceOffset) + " leaves no room for the entry point's name");
    // The search stops at the source, so the name must end inside its own area. For the name
    // "main" with offset 9, bytes 4 to 7 hold the name and byte 8 the NUL.
    const void* terminator = std::memchr(bytes + kBlobHeaderBytes, 0, sourceOffset - kBlobHeaderBytes);
    if (terminator == nullptr)
        return refuse("its entry point's name has no terminator");
    const char* entry = reinterpret_cast<const char*>(bytes + kBlobHeaderBytes);
    const char* source = reinterpret_cast<const char*>(bytes + sourceOffset);
    // The table is read only after a successful compile; a failed one has already marked the
    // program unsupported.
    if (CreateFromLumaformSource(*program, programType, entry, source, size - sourceOffset) &&
        !program->ReadBindingTable(source, size - sourceOffset))
        program->m_NotSupported = true;
    return program;
}

// Works out from the parameter's shape how many values to write and how far the stream reaches,
// then converts the values one by one. A count of zero or less writes nothing and returns 0.
uint32_t WriteMetalValueEntry(const ValueParameter& parameter, int32_t count, const uint8_t* streamData,
                              uint8_t* destination)
{
    const bool matrix = (parameter.flags & 1) != 0;
    const uint32_t elements = count > 0 ? static_cast<uint32_t>(count) : 0;
    uint32_t values, streamBytes;
    if (matrix)
    {
        // A matrix element is handled as 16 values whatever its rows and columns say.
        values = 16 * elements;
        streamBytes = 64 * elements;
    }
    else if (parameter.columns == 1)
    {
        values = elements;
        streamBytes = 4 * elements;
    }
    else
    {
        // Three-column values are written as four, so the fourth float of the stream slot reaches
        // the destination too.
        values = (parameter.columns == 2 ? 2 : 4) * elements;
        streamBytes = 16 * elements;
    }
    uint8_t* to = destination + parameter.index;
    const auto* from = reinterpret_cast<const float*>(streamData);
    // Values are read one 32-bit word at a time (the stream's data is word aligned).
    auto read = [from](uint32_t i) {
        float value;
        std::memcpy(&value, from + i, sizeof(value));
        return value;
    };
    // Maps a packed value number to its float in the stream. For two columns, values 0, 1, 2, 3
    // come from floats 0, 1, 4, 5, while the destination stays packed: three float pairs consume
    // 48 bytes and write 24.
    auto slot = [&](uint32_t i) {
        // Two-column values fill half of each 16-byte stream slot; the rest are packed.
        return !matrix && parameter.columns == 2 ? (i / 2) * 4 + i % 2 : i;
    };
    for (uint32_t i = 0; i < values; ++i)
    {
        const float value = read(slot(i));
        switch (parameter.baseType)
        {
            case 0: std::memcpy(to + 4 * i, &value, 4); break;
            // A bool takes one byte, so its values are packed at 1-byte steps, against 2 for half
            // and short and 4 for the others.
            case 2: to[i] = value != 0.0f ? 1 : 0; break;
            case 3:
            {
                const Half half = FloatToHalfFast(value);
                std::memcpy(to + 2 * i, &half, 2);
                break;
            }
            case 4:
            {
                // The fraction is dropped toward zero, so -2.7 becomes -2.
                const int16_t shortValue = static_cast<int16_t>(static_cast<int32_t>(value));
                std::memcpy(to + 2 * i, &shortValue, 2);
                break;
            }
            default:
            {
                const int32_t intValue = static_cast<int32_t>(value);
                std::memcpy(to + 4 * i, &intValue, 4);
                break;
            }
        }
    }
    // Depends on the shape alone and not on the base type: three one-column bools consume 12 bytes
    // and write 3.
    return streamBytes;
}

namespace
{
// The bytes an entry of count elements takes in its constant buffer.
uint32_t MetalWrittenBytes(const ValueParameter& p, uint32_t count)
{
    if ((p.flags & 1u) != 0)
        return 64 * count;
    const uint32_t values = p.columns == 1 ? count : (p.columns == 2 ? 2 : 4) * count;
    const uint32_t size = p.baseType == 2 ? 1 : (p.baseType == 3 || p.baseType == 4) ? 2 : 4;
    return values * size;
}

// One list of the value buffer; into (when given) receives the values at each parameter's offset.
const uint8_t* WalkValueList(const dynamic_array<ValueParameter>& list, const uint8_t* at, const uint8_t* end,
                             uint8_t* into, int32_t intoSize)
{
    const ValueParameter* entry = nullptr;
    uint32_t count = 0;
    const uint8_t* data = nullptr;
    bool ended = false;
    while (NextValueEntry(list, at, end, entry, count, data, ended))
    {
        // Without a destination the entries are still stepped through, so the position reaches the
        // next section of the stream.
        if (into == nullptr)
            continue;
        const ValueParameter& p = *entry;
        // Checked before each write. In a 64-byte buffer an entry of 24 bytes fits at offset 40
        // but not at 41. Entries written before a refused one stay in the block.
        if (p.index < 0 || static_cast<uint64_t>(p.index) + MetalWrittenBytes(p, count) > static_cast<uint64_t>(intoSize))
            return nullptr;
        WriteMetalValueEntry(p, static_cast<int32_t>(count), data, into);
    }
    // The loop also stops on a malformed entry, so only the ended flag proves that the list was
    // read to its end.
    return ended ? at : nullptr;
}
}  // namespace

// Each section starts where the previous one stopped, so the order here must match the stream:
// global values, every constant buffer in turn, textures, then buffer bindings. A section cannot
// be left out even when its values are not wanted.
const uint8_t* ApplyGpuProgramParameters(const GpuProgramMetal& program, const GpuProgramParameters& parameters,
                                         const uint8_t* values, const uint8_t* end, GfxDevice& device,
                                         MetalConstantDestination destination, void* userData)
{
    const uint8_t* at = WalkValueList(parameters.GetValues(), values, end, nullptr, 0);
    // The destination callback counts stages from 0 (0 vertex, 1 fragment), unlike the 1 and 2
    // used by the device calls below.
    const int32_t stage = program.GetStage() == kMetalStageVertex ? 0 : 1;
    const dynamic_array<ConstantBufferParameter>& buffers = parameters.GetConstantBuffers();
    for (size_t i = 0; i < buffers.size() && at != nullptr; ++i)
    {
        uint8_t* block = destination != nullptr ? destination(userData, stage, static_cast<int32_t>(i)) : nullptr;
        at = WalkValueList(buffers[i].values, at, end, block, buffers[i].size);
    }
    // Textures go to the device by its own stage index (1 vertex, 2 fragment).
    at = ApplyTextureSection(at, end, device, program.GetStage());
    // Buffer bindings: (index, handle) pairs up to -1; a handle other than 0 is a compute buffer
    // bound for the program's stage.
    auto* metal = device.GetRendererType() == kGfxRendererMetal ? static_cast<GfxDeviceMetal*>(&device) : nullptr;
    // The pairs 0, 7 and then -1 take 12 bytes, and the returned position is just after the -1.
    // Running out of bytes before a -1 gives null.
    while (at != nullptr && end - at >= 4)
    {
        int32_t index;
        std::memcpy(&index, at, 4);
        at += 4;
        if (index == -1)
            return at;
        if (end - at < 4)
            return nullptr;
        ComputeBufferID handle;
        std::memcpy(&handle, at, 4);
        at += 4;
        if (handle != 0 && metal != nullptr)
            metal->BindComputeBuffer(handle, index, false, program.GetStage());
    }
    return nullptr;
}

core::string WriteMetalProgramBlob(const char* entry, const char* source, size_t length)
{
    const size_t nameLength = std::strlen(entry);
    // The source follows the 4-byte header, the name and its NUL, so "main" gives 9, stored as
    // bytes 9, 0, 0, 0. With an empty source the offset equals the blob's length, which
    // CreateGpuProgramMetal takes as a program without a function.
    const auto offset = static_cast<uint32_t>(4 + nameLength + 1);
    std::string blob(4, '\0');
    for (int32_t i = 0; i < 4; ++i)
        blob[i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    blob.append(entry, nameLength);
    blob.push_back('\0');
    blob.append(source, length);
    // The size is passed explicitly because the blob contains zero bytes in its header and after
    // the name.
    return core::string(blob.data(), blob.size());
}
