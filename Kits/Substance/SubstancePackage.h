#pragma once
// The kit's package: texture graphs in our own binary form, and the linked block the linker makes
// from packages (the same form with the linker's decisions in it).
//
// Binary form, little-endian. Header: "VXSB" (package) or "VXSL" (linked block), uint32 version 1,
// uint32 graph count. A text is a uint32 byte count then its bytes. Per graph: text name, uint32
// input count, inputs, uint32 node count, nodes, uint32 output count, outputs.
//   input:  uint32 uid, uint32 type (0-10), text identifier, uint32 flags (bit 0 constant),
//           4 x uint32 default, 4 x uint32 minimum, 4 x uint32 maximum (each the bits of a float
//           for the float types, an int32 for the others), uint32 item count, items
//           {int32 value, text label}.
//   node:   uint32 kind, 4 x uint32 source node (an earlier node's index, or kNone), 8 x float
//           parameter, uint32 bound input (an index into this graph's inputs, or kNone), uint32
//           first parameter the input's values replace.
//   output: uint32 uid, text identifier, uint32 node, uint32 format code, uint32 mipmap count,
//           uint32 shuffle flag (bit 0 the shuffle is used, bit 1 its levels are used), 4 shuffle
//           slots {uint32 source output uid, uint32 channel 0-3, float level minimum, float level
//           maximum}, uint32 selected (linked blocks only; 0 in packages).
//
// Refused before anything is declared (ParsePackage returns false, the error says why): a wrong
// magic or version, any count above its bound, a text above 256 bytes, a record cut short,
// trailing bytes, an unknown type, node kind or format code, a source node that is not an earlier
// node (so a graph has no cycle), a bound input out of range or whose values do not fit the eight
// parameters, an output whose node is out of range, a shuffle whose source uid is not an output
// of its graph or whose channel is above 3, non-finite parameters, and a uid used twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace substance
{
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kMaxGraphs = 64, kMaxInputs = 256, kMaxNodes = 1024, kMaxOutputs = 64, kMaxItems = 256;
constexpr uint32_t kMaxText = 256;

// Input types: 0-3 one to four floats, 4 an integer, 5 an image, 6 and 7 kept unused, 8-10 two to
// four integers.
enum InputType : uint32_t
{
    kInputFloat = 0, kInputFloat2 = 1, kInputFloat3 = 2, kInputFloat4 = 3, kInputInteger = 4,
    kInputImage = 5, kInputInteger2 = 8, kInputInteger3 = 9, kInputInteger4 = 10
};
// Values an input of the type holds (0 for images and the unused types).
uint32_t InputComponentCount(uint32_t type);
bool InputIsFloat(uint32_t type);

// Output formats: 0 8-bit RGBA, 1 DXT1, 7 PVRTC 4 bits, 11 ETC1, 17 DXT5.
enum OutputFormat : uint32_t
{
    kFormatRGBA8 = 0, kFormatDXT1 = 1, kFormatPVRTC4 = 7, kFormatETC1 = 11, kFormatDXT5 = 17
};
bool IsKnownFormat(uint32_t format);

enum NodeKind : uint32_t
{
    kNodeUniform = 0,     // p0-p3 the colour
    kNodeGradient = 1,    // p0-p3 at the left edge to p4-p7 at the right edge
    kNodeValueNoise = 2,  // p0 cells a side, p1 seed (added to "$randomseed"), p2 octaves
    kNodeGradientNoise = 3,  // as value noise, interpolated gradients
    kNodeBricks = 4,      // p0 rows, p1 columns, p2 mortar width (fraction of a brick), p3 row offset
    kNodeBlend = 5,       // s0 over s1 by s2 (its red) or p1 opacity; p0 mode
    kNodeLevels = 6,      // p0 in low, p1 in high, p2 out low, p3 out high
    kNodeWarp = 7,        // s0 sampled at an offset of p0 times s1's red and green about 0.5
    kNodeHeightToNormal = 8,  // s0's red as height, p0 strength: a tangent-space normal in RGB
    kNodeShuffle = 9,     // p0-p3 each channel from s0 (0-3) or s1 (4-7)
    kNodeSwitch = 10,     // s[round(p0)] (clamped to the sources given)
    kNodeImage = 11,      // the bound image input's pixels (nearest), transparent black without one
    kNodeKindCount = 12
};
enum BlendMode : uint32_t
{
    kBlendCopy = 0, kBlendMultiply = 1, kBlendAdd = 2, kBlendSubtract = 3, kBlendMax = 4, kBlendMin = 5
};

struct EnumItem
{
    int32_t value = 0;
    std::string label;
};

struct Input
{
    uint32_t uid = 0;
    uint32_t type = kInputFloat;
    std::string identifier;
    uint32_t flags = 0;  // bit 0: a constant (the linker fixed it)
    uint32_t defaults[4] = {};
    uint32_t minimum[4] = {};
    uint32_t maximum[4] = {};
    std::vector<EnumItem> items;
};

struct Node
{
    uint32_t kind = kNodeUniform;
    uint32_t sources[4] = {kNone, kNone, kNone, kNone};
    float parameters[8] = {};
    uint32_t boundInput = kNone;
    uint32_t boundParameter = 0;
};

struct ShuffleSlot
{
    uint32_t sourceUid = 0;
    uint32_t channel = 0;
    float levelMinimum = 0.0f;
    float levelMaximum = 1.0f;
};

struct Output
{
    uint32_t uid = 0;
    std::string identifier;
    uint32_t node = 0;
    uint32_t format = kFormatRGBA8;
    uint32_t mipmaps = 1;  // levels from the top; 0 the whole chain
    uint32_t shuffleFlags = 0;
    ShuffleSlot shuffle[4];
    uint32_t selected = 0;
};

struct Graph
{
    std::string name;
    std::vector<Input> inputs;
    std::vector<Node> nodes;
    std::vector<Output> outputs;
};

struct Package
{
    bool linked = false;
    std::vector<Graph> graphs;
};

bool ParsePackage(const void* data, size_t size, Package& out, std::string& error);
std::vector<uint8_t> WritePackage(const Package& package);

inline float FloatFromBits(uint32_t bits)
{
    float value;
    __builtin_memcpy(&value, &bits, 4);
    return value;
}
inline uint32_t BitsFromFloat(float value)
{
    uint32_t bits;
    __builtin_memcpy(&bits, &value, 4);
    return bits;
}
}  // namespace substance
