/*
 * Turns the binary package form into a Package and back. ParsePackage checks the header, then
 * walks each graph's inputs, nodes and outputs through one Reader, whose position and first error
 * are shared by the record functions. Parts are read in stream order because later ones are
 * checked against earlier ones: nodes against inputs, outputs against nodes, and shuffles against
 * the graph's outputs. The caller's package is filled only once the whole stream has passed.
 * WritePackage emits the same fields in the same order, so a change to a record has to be made on
 * both sides.
 */
#include "Kits/Substance/SubstancePackage.h"

#include <cmath>
#include <cstring>
#include <set>

namespace substance
{
// An image or an unknown type gives 0, which ReadNode uses to refuse binding such an input to
// parameters.
uint32_t InputComponentCount(uint32_t type)
{
    switch (type)
    {
        case kInputFloat: case kInputInteger: return 1;
        case kInputFloat2: case kInputInteger2: return 2;
        case kInputFloat3: case kInputInteger3: return 3;
        case kInputFloat4: case kInputInteger4: return 4;
        default: return 0;
    }
}

// Relies on the four float types being the lowest codes, 0 to 3.
bool InputIsFloat(uint32_t type)
{
    return type <= kInputFloat4;
}

// The codes have gaps, so each is compared by itself instead of testing a range.
bool IsKnownFormat(uint32_t format)
{
    return format == kFormatRGBA8 || format == kFormatDXT1 || format == kFormatPVRTC4 || format == kFormatETC1 ||
           format == kFormatDXT5;
}

namespace
{
// Reads bounded by the bytes that remain; the first failure sticks.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool U32(uint32_t& value)
    {
        // m_At never passes m_Size, so the subtraction cannot wrap; testing m_At + 4 against the
        // size could overflow instead.
        if (m_Size - m_At < 4)
            return Fail("a record is cut short");
        // Built byte by byte, so the result is little-endian on any host and the data needs no
        // alignment. The casts come before the shifts because a byte of 128 or more shifted by 24
        // would not fit a signed int.
        value = static_cast<uint32_t>(m_Data[m_At]) | (static_cast<uint32_t>(m_Data[m_At + 1]) << 8) |
                (static_cast<uint32_t>(m_Data[m_At + 2]) << 16) | (static_cast<uint32_t>(m_Data[m_At + 3]) << 24);
        m_At += 4;
        return true;
    }
    bool Float(float& value)
    {
        uint32_t bits;
        if (!U32(bits))
            return false;
        // The bits are reinterpreted, not converted, so NaN and infinity can arrive here and are
        // refused.
        value = FloatFromBits(bits);
        if (!std::isfinite(value))
            return Fail("a parameter is not finite");
        return true;
    }
    // The bound itself is allowed. The value is tested before callers size anything by it, and the
    // text length goes through here too.
    bool Count(uint32_t& value, uint32_t bound, const char* what)
    {
        if (!U32(value))
            return false;
        if (value > bound)
            return Fail(std::string(what) + " count " + std::to_string(value) + " is above " + std::to_string(bound));
        return true;
    }
    bool Text(std::string& text)
    {
        uint32_t length;
        if (!Count(length, kMaxText, "text byte"))
            return false;
        if (m_Size - m_At < length)
            return Fail("a text runs past the end");
        text.assign(reinterpret_cast<const char*>(m_Data + m_At), length);
        m_At += length;
        return true;
    }
    // Keeps the first reason, since later failures only follow from it. Returning false lets
    // callers write "return r.Fail(...)" or "condition || r.Fail(...)".
    bool Fail(const std::string& why)
    {
        if (m_Error.empty())
            m_Error = why;
        return false;
    }
    bool AtEnd() const { return m_At == m_Size; }
    const std::string& Error() const { return m_Error; }
    size_t Remaining() const { return m_Size - m_At; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    std::string m_Error;
};

bool ReadInput(Reader& r, Input& input)
{
    if (!r.U32(input.uid) || !r.U32(input.type) || !r.Text(input.identifier) || !r.U32(input.flags))
        return false;
    // Codes 6 and 7 lie inside the range but have no type, so they are excluded by hand.
    if (input.type > kInputInteger4 || input.type == 6 || input.type == 7)
        return r.Fail("input type " + std::to_string(input.type) + " is unknown");
    for (uint32_t* values : {input.defaults, input.minimum, input.maximum})
        for (int i = 0; i < 4; ++i)
            if (!r.U32(values[i]))
                return false;
    // The words are stored raw whatever the type. Only float types get the finite test, because a
    // valid integer such as -1 has the bits of a NaN.
    if (InputIsFloat(input.type))
        for (const uint32_t* values : {input.defaults, input.minimum, input.maximum})
            for (int i = 0; i < 4; ++i)
                if (!std::isfinite(FloatFromBits(values[i])))
                    return r.Fail("an input value is not finite");
    uint32_t items;
    if (!r.Count(items, kMaxItems, "enumeration item"))
        return false;
    // Each item takes at least 8 bytes: a count past what remains is refused before the loop.
    if (items > r.Remaining() / 8)
        return r.Fail("the enumeration items run past the end");
    input.items.resize(items);
    for (EnumItem& item : input.items)
    {
        uint32_t value;
        if (!r.U32(value) || !r.Text(item.label))
            return false;
        item.value = static_cast<int32_t>(value);
    }
    return true;
}

bool ReadNode(Reader& r, Node& node, uint32_t index, const std::vector<Input>& inputs)
{
    if (!r.U32(node.kind))
        return false;
    if (node.kind >= kNodeKindCount)
        return r.Fail("node kind " + std::to_string(node.kind) + " is unknown");
    for (uint32_t& source : node.sources)
    {
        if (!r.U32(source))
            return false;
        // Node 3 may read nodes 0 to 2, and node 0 only kNone. This order rules out cycles and
        // lets nodes be evaluated in one pass from the first to the last.
        if (source != kNone && source >= index)
            return r.Fail("node " + std::to_string(index) + " reads node " + std::to_string(source) +
                          ", which is not an earlier node");
    }
    for (float& parameter : node.parameters)
        if (!r.Float(parameter))
            return false;
    if (!r.U32(node.boundInput) || !r.U32(node.boundParameter))
        return false;
    // kNone is above any possible input count, so an image node left unbound is refused here as
    // well.
    if (node.kind == kNodeImage && (node.boundInput >= inputs.size() || inputs[node.boundInput].type != kInputImage))
        return r.Fail("image node " + std::to_string(index) + " binds no image input");
    if (node.boundInput != kNone && node.kind != kNodeImage)
    {
        if (node.boundInput >= inputs.size())
            return r.Fail("node " + std::to_string(index) + " binds input " + std::to_string(node.boundInput) +
                          " out of range");
        const uint32_t count = InputComponentCount(inputs[node.boundInput].type);
        // The eight parameters are 0 to 7: a three-float input fits at 5 (5 + 3 = 8) but not at 6.
        // The separate test above 8 comes first because a huge boundParameter would wrap in the
        // addition and look small.
        if (count == 0 || node.boundParameter > 8 || node.boundParameter + count > 8)
            return r.Fail("node " + std::to_string(index) + " binds an input that does not fit its parameters");
    }
    return true;
}

bool ReadOutput(Reader& r, Output& output)
{
    if (!r.U32(output.uid) || !r.Text(output.identifier) || !r.U32(output.node) || !r.U32(output.format) ||
        !r.U32(output.mipmaps) || !r.U32(output.shuffleFlags))
        return false;
    if (!IsKnownFormat(output.format))
        return r.Fail("output format " + std::to_string(output.format) + " is unknown");
    if (output.mipmaps > 16)
        return r.Fail("an output asks for more than 16 mipmap levels");
    // All four slots are stored and checked even when the shuffle flag is clear; whether their
    // source uids exist is checked in ParsePackage, once the graph's outputs are known.
    for (ShuffleSlot& slot : output.shuffle)
    {
        if (!r.U32(slot.sourceUid) || !r.U32(slot.channel) || !r.Float(slot.levelMinimum) ||
            !r.Float(slot.levelMaximum))
            return false;
        if (slot.channel > 3)
            return r.Fail("a shuffle channel is above 3");
    }
    return r.U32(output.selected);
}

// Low byte first, the inverse of Reader::U32: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    PutU32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}
}  // namespace

// On failure out is left empty and error holds the reason; on success error is cleared. A header
// with zero graphs and nothing after it is valid.
bool ParsePackage(const void* data, size_t size, Package& out, std::string& error)
{
    out = Package();
    if (data == nullptr || size < 12)
    {
        error = "the package is shorter than its header";
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    const bool package = std::memcmp(bytes, "VXSB", 4) == 0, linked = std::memcmp(bytes, "VXSL", 4) == 0;
    if (!package && !linked)
    {
        error = "the package does not start with its magic";
        return false;
    }
    // The 12 header bytes are the magic, the version and the graph count; the reader starts after
    // the magic.
    Reader r(bytes + 4, size - 4);
    uint32_t version = 0, graphs = 0;
    Package parsed;
    parsed.linked = linked;
    // From here ok carries the state: once it is false, the && chains stop reading and the
    // reader's first error is reported at the end.
    bool ok = r.U32(version) && (version == 1 || r.Fail("version " + std::to_string(version) + " is unknown")) &&
              r.Count(graphs, kMaxGraphs, "graph");
    // Declared outside the graph loop, so a uid must be unique across the whole package. Inputs
    // and outputs have separate sets, so an input and an output may share one.
    std::set<uint32_t> inputUids, outputUids;
    if (ok)
        parsed.graphs.resize(graphs);
    for (uint32_t g = 0; ok && g < graphs; ++g)
    {
        Graph& graph = parsed.graphs[g];
        uint32_t count = 0;
        // An input takes at least 60 bytes, so the remaining size limits the count before memory
        // is reserved: with 600 bytes left, 11 inputs are refused.
        ok = r.Text(graph.name) && r.Count(count, kMaxInputs, "input") &&
             (count <= r.Remaining() / 60 || r.Fail("the inputs run past the end"));
        if (ok)
            graph.inputs.resize(count);
        for (Input& input : graph.inputs)
        {
            ok = ok && ReadInput(r, input) &&
                 (inputUids.insert(input.uid).second || r.Fail("input uid " + std::to_string(input.uid) + " is used twice"));
        }
        // A node has no text and is exactly 60 bytes: kind 4, sources 16, parameters 32, binding
        // 8.
        ok = ok && r.Count(count, kMaxNodes, "node") && (count <= r.Remaining() / 60 || r.Fail("the nodes run past the end"));
        if (ok)
            graph.nodes.resize(count);
        for (uint32_t n = 0; ok && n < graph.nodes.size(); ++n)
            ok = ReadNode(r, graph.nodes[n], n, graph.inputs);
        ok = ok && r.Count(count, kMaxOutputs, "output") &&
             (count <= r.Remaining() / 88 || r.Fail("the outputs run past the end"));
        if (ok)
            graph.outputs.resize(count);
        for (Output& output : graph.outputs)
        {
            // The node index is checked here because ReadOutput does not see the graph's nodes.
            // With no nodes, any output is refused.
            ok = ok && ReadOutput(r, output) &&
                 (outputUids.insert(output.uid).second || r.Fail("output uid " + std::to_string(output.uid) + " is used twice")) &&
                 (output.node < graph.nodes.size() || r.Fail("output " + std::to_string(output.uid) + " reads a node out of range"));
        }
        // Needs its own pass after all outputs are read, since a slot may name an output later in
        // the list. Slots of an output whose shuffle is off may hold any uid.
        for (const Output& output : graph.outputs)
            for (const ShuffleSlot& slot : output.shuffle)
                if (ok && (output.shuffleFlags & 1) != 0)
                {
                    bool found = false;
                    for (const Output& source : graph.outputs)
                        found = found || source.uid == slot.sourceUid;
                    ok = found || r.Fail("a shuffle reads output " + std::to_string(slot.sourceUid) + ", not of its graph");
                }
    }
    ok = ok && (r.AtEnd() || r.Fail("bytes follow the last graph"));
    if (!ok)
    {
        error = r.Error();
        return false;
    }
    // Moved only now, so a caller never sees a half-read package.
    out = std::move(parsed);
    error.clear();
    return true;
}

// Checks nothing itself: the limits on counts, texts and values are applied when the bytes are
// parsed.
std::vector<uint8_t> WritePackage(const Package& package)
{
    std::vector<uint8_t> out = {'V', 'X', 'S', static_cast<uint8_t>(package.linked ? 'L' : 'B')};
    PutU32(out, 1);
    PutU32(out, static_cast<uint32_t>(package.graphs.size()));
    for (const Graph& graph : package.graphs)
    {
        PutText(out, graph.name);
        PutU32(out, static_cast<uint32_t>(graph.inputs.size()));
        for (const Input& input : graph.inputs)
        {
            PutU32(out, input.uid);
            PutU32(out, input.type);
            PutText(out, input.identifier);
            PutU32(out, input.flags);
            for (const uint32_t* values : {input.defaults, input.minimum, input.maximum})
                for (int i = 0; i < 4; ++i)
                    PutU32(out, values[i]);
            PutU32(out, static_cast<uint32_t>(input.items.size()));
            for (const EnumItem& item : input.items)
            {
                PutU32(out, static_cast<uint32_t>(item.value));
                PutText(out, item.label);
            }
        }
        PutU32(out, static_cast<uint32_t>(graph.nodes.size()));
        for (const Node& node : graph.nodes)
        {
            PutU32(out, node.kind);
            for (uint32_t source : node.sources)
                PutU32(out, source);
            // Written as raw bits, so a parameter comes back from ParsePackage exactly as it was.
            for (float parameter : node.parameters)
                PutU32(out, BitsFromFloat(parameter));
            PutU32(out, node.boundInput);
            PutU32(out, node.boundParameter);
        }
        PutU32(out, static_cast<uint32_t>(graph.outputs.size()));
        for (const Output& output : graph.outputs)
        {
            PutU32(out, output.uid);
            PutText(out, output.identifier);
            PutU32(out, output.node);
            PutU32(out, output.format);
            PutU32(out, output.mipmaps);
            PutU32(out, output.shuffleFlags);
            for (const ShuffleSlot& slot : output.shuffle)
            {
                PutU32(out, slot.sourceUid);
                PutU32(out, slot.channel);
                PutU32(out, BitsFromFloat(slot.levelMinimum));
                PutU32(out, BitsFromFloat(slot.levelMaximum));
            }
            PutU32(out, output.selected);
        }
    }
    return out;
}
}  // namespace substance
