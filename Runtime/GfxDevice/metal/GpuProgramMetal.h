#pragma once
// The Metal device's GPU program: one vertex or fragment function compiled at run time from the
// Metal shading-language source a shader asset carries (or from a built-in source).
//
// Program blob (types 23 vertex, 24 fragment): a 32-bit little-endian source offset S, the entry
// point's name ended by a NUL from byte 4, and the source from byte S to the end. The blob is
// checked before it is read: one shorter than its header, an offset past its end or inside the
// header, or a name without a terminator is refused with an error and the program reports itself
// unsupported. An offset equal to the blob's length gives a program without a function that still
// reports itself supported.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace mtl
{
class MTLDevice;
class MTLFunction;
class MTLLibrary;
}  // namespace mtl
struct ValueParameter;
class GfxDevice;

enum : int32_t { kMetalStageVertex = 1, kMetalStageFragment = 2 };

class GpuProgramMetal final : public GpuProgram
{
public:
    GpuProgramMetal();
    ~GpuProgramMetal() override;

    int32_t GetStage() const { return m_Stage; }
    mtl::MTLFunction* GetFunction() const { return m_Function; }
    const core::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    // Stores the function of name from library (dropping a previous one); prints "Metal: Failed to
    // get shader entry point '<name>'" and fails when the library has none.
    bool GetEntryPoint(mtl::MTLLibrary& library, const char* name);
    // The parameters a source's binding table gives (null for a source without one).
    const GpuProgramParameters* GetProgramParameters() const override { return m_HasParameters ? &m_Parameters : nullptr; }
    // Reads the binding table of an OpenGL ES program's Metal form (see the shader builder's
    // BuildMetalFormOfGlsl): the vertex stage takes its constant buffers and their values, the
    // fragment stage its textures. A source without the table leaves the program without
    // parameters; a malformed line is refused with an error (false) and nothing is kept.
    bool ReadBindingTable(const char* source, size_t length);

    int32_t m_Stage = 0;

private:
    GpuProgramParameters m_Parameters;
    bool m_HasParameters = false;
    mtl::MTLFunction* m_Function = nullptr;
    core::string m_Name;
};

// The device programs are compiled on: the Metal device's (set while it lives), else none.
void SetMetalProgramDevice(mtl::MTLDevice* device);
mtl::MTLDevice* GetMetalProgramDevice();

// The blob of an entry point and its source, as the shader assets carry it.
core::string WriteMetalProgramBlob(const char* entry, const char* source, size_t length);
// Always a program (made with the graphics-device label); see the blob rules above.
GpuProgram* CreateGpuProgramMetal(int32_t programType, const core::string& blob, GpuProgramCreationOutput& output);
// Compiles source with fast math and takes the entry point: a failure marks the program unsupported.
bool CreateFromLumaformSource(GpuProgramMetal& program, int32_t programType, const char* entryPoint,
                              const char* source, size_t length);
// The same for built-in programs (a failure does not mark the program).
bool CreateFromMetalSource(GpuProgramMetal& program, int32_t stage, const char* source, size_t length,
                           const char* entryPoint);
// The library of a source (+1), or null. A compile error prints its description ("<unknown>"
// without one) and failure reason, then the whole source; a library that comes with an error
// object (warnings) is still returned.
mtl::MTLLibrary* NewLibraryFromSource(mtl::MTLDevice& device, const char* source, size_t length, bool fastMath);

// Writes one value entry of a constant buffer: count elements of parameter from the value
// stream's data to destination + the parameter's offset, converted by its base type (0 float,
// 1 int, 2 bool as one byte, 3 half with the mantissa truncated, 4 short, 5 and above as int).
// Returns the stream bytes consumed: 64 per matrix, 4 per one-column value, 16 per wider vector.
uint32_t WriteMetalValueEntry(const ValueParameter& parameter, int32_t count, const uint8_t* streamData,
                              uint8_t* destination);

// Where a draw's constant buffers go: the block of (program stage, constant buffer index) in the
// device's constant-buffer stream for this draw (null: the buffer is not written).
using MetalConstantDestination = uint8_t* (*)(void* userData, int32_t stage, int32_t bufferIndex);

// Walks a parameter value buffer (GpuProgramParameters.h's layout) between values and end: the
// global list is passed over (Metal programs keep every value in a constant buffer), each constant
// buffer's values are written into its destination, the textures are bound on the device for the
// program's stage and the buffer bindings are passed over. Returns the position after the
// buffer's end marker, or null (what was written stays) when the buffer does not belong to these
// parameters: an index past a list, a value past the end, or a value past its constant buffer.
const uint8_t* ApplyGpuProgramParameters(const GpuProgramMetal& program, const GpuProgramParameters& parameters,
                                         const uint8_t* values, const uint8_t* end, GfxDevice& device,
                                         MetalConstantDestination destination, void* userData);
