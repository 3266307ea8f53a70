/*
 * Converts a shader sub-program to and from a compact binary entry, and packs several entries
 * behind a table of offsets and lengths. FindProgramDataEntry picks an entry's range out of the
 * packed data, and ParseBinaryShaderData turns such a range into a SerializedSubProgram the caller
 * must destroy. WriteBinaryShaderData emits the sections in the order ParseInto reads them, so a
 * layout change has to be made on both sides. Words are little-endian, and strings and code are
 * length-prefixed and zero-padded to four bytes.
 */
#include "Runtime/Lumaform/BinaryShaderData.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Lumaform/SerializedShader.h"

namespace
{
// A bounded little-endian reader over one entry.
class EntryReader
{
public:
    // Holds bare pointers and copies nothing, so the entry must outlive the reader. The begin must
    // not lie after the end, or Remaining would wrap to a huge size.
    EntryReader(const uint8_t* begin, const uint8_t* end) : m_Position(begin), m_End(end) {}

    size_t Remaining() const { return static_cast<size_t>(m_End - m_Position); }

    // Builds the word from single bytes, so neither the entry's alignment nor the host's byte
    // order matters. On failure the position and the value stay as they were.
    bool Read(uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = static_cast<uint32_t>(m_Position[0]) | static_cast<uint32_t>(m_Position[1]) << 8 |
                static_cast<uint32_t>(m_Position[2]) << 16 | static_cast<uint32_t>(m_Position[3]) << 24;
        m_Position += 4;
        return true;
    }
    // Goes through the unsigned read, so 0xFFFFFFFF comes back as -1.
    bool Read(int32_t& value)
    {
        uint32_t raw = 0;
        if (!Read(raw))
            return false;
        value = static_cast<int32_t>(raw);
        return true;
    }
    bool Skip(size_t bytes)
    {
        if (Remaining() < bytes)
            return false;
        m_Position += bytes;
        return true;
    }
    // The position is passed by reference, so the shared function advances this reader.
    bool ReadString(core::string& text) { return ReadBinaryShaderDataString(m_Position, m_End, text); }
    // A count of records that each take at least minimumBytes must fit in what remains.
    bool ReadCount(uint32_t& count, size_t minimumBytes)
    {
        // The count is consumed first, so Remaining covers just the records. With 40 bytes left
        // and 12 a record, 3 passes (36) and 4 is refused (48). The product is taken in 64 bits so
        // that a huge count cannot wrap to a small one, and callers can loop up to the count
        // without a runaway.
        return Read(count) && static_cast<uint64_t>(count) * minimumBytes <= Remaining();
    }
    bool ReadBytes(std::vector<uint8_t>& bytes, uint32_t length)
    {
        // Rounds up to a multiple of four, so 5 becomes 8. It is done in 64 bits because a length
        // near the 32-bit limit would otherwise wrap to 0 and pass the check. The check also comes
        // before the copy, so a false length allocates nothing.
        const uint64_t padded = (static_cast<uint64_t>(length) + 3u) & ~uint64_t(3);
        if (padded > Remaining())
            return false;
        bytes.assign(m_Position, m_Position + length);
        m_Position += padded;
        return true;
    }

private:
    const uint8_t* m_Position;
    const uint8_t* m_End;
};

// Least bytes of a string, a parameter record, a buffer record and a binding record.
constexpr size_t kMinimumString = 4;
// An empty string still takes its length word, so a parameter is at least 4 + 24 = 28 bytes.
constexpr size_t kMinimumParameter = kMinimumString + 6 * 4;
// Name, size and parameter count: 4 + 8 = 12 bytes.
constexpr size_t kMinimumBuffer = kMinimumString + 2 * 4;
// Name, kind, index and extra word: 4 + 12 = 16 bytes.
constexpr size_t kMinimumBinding = kMinimumString + 3 * 4;

// Fills the program section by section and stops at the first thing that does not fit. The program
// is then left partly filled, and ParseBinaryShaderData throws it away.
bool ParseInto(SerializedSubProgram& program, EntryReader& reader)
{
    uint32_t magic = 0;
    int32_t programType = 0;
    // The 16 bytes skipped are the four zero words the writer puts after the program type.
    if (!reader.Read(magic) || magic != kBinaryShaderDataMagic || !reader.Read(programType) || !reader.Skip(16))
        return false;
    program.m_GpuProgramType = programType;

    // More names than a keyword set holds is no variant's list: refused before any is registered.
    uint32_t keywordCount = 0;
    if (!reader.ReadCount(keywordCount, kMinimumString) ||
        keywordCount > static_cast<uint32_t>(ShaderKeywords::kMaxKeywords))
        return false;
    core::string name;
    for (uint32_t i = 0; i < keywordCount; ++i)
    {
        if (!reader.ReadString(name))
            return false;
        program.AddKeyword(ShaderKeywords::GetIndex(name.c_str()));
    }

    uint32_t codeLength = 0;
    if (!reader.Read(codeLength) || !reader.ReadBytes(program.m_Code, codeLength))
        return false;

    uint32_t sourceMask = 0;
    uint32_t channelCount = 0;
    // A channel is two words, source and target, hence 8 bytes.
    if (!reader.Read(sourceMask) || !reader.ReadCount(channelCount, 8))
        return false;
    for (uint32_t i = 0; i < channelCount; ++i)
    {
        int32_t source = 0;
        int32_t target = 0;
        if (!reader.Read(source) || !reader.Read(target))
            return false;
        // A source outside the 32 vertex channels, or a pair no program input takes, would bind
        // what the device does not have.
        if (source < 0 || source > 31 || !IsValidChannelBinding(source, target))
        {
            ErrorString(Format("Invalid channel binding (%d to %d) in binary shader data", source, target).c_str());
            return false;
        }
        program.AddChannel(source, target);
    }
    // Merged rather than assigned, so bits already in the map after the channels were added are
    // kept.
    program.m_Channels.m_SourceMap |= static_cast<int32_t>(sourceMask);

    uint32_t bufferCount = 0;
    if (!reader.ReadCount(bufferCount, kMinimumBuffer))
        return false;
    // Buffer 0 stands for the program's loose parameters. Its name and size are read to keep the
    // position right but not used, and its parameters are added with the last argument false.
    for (uint32_t buffer = 0; buffer < bufferCount; ++buffer)
    {
        int32_t size = 0;
        uint32_t parameterCount = 0;
        if (!reader.ReadString(name) || !reader.Read(size))
            return false;
        // Must come before the buffer's parameters: the calls below say just that a parameter is
        // in a buffer, not in which one. It must also precede the next ReadString, which
        // overwrites the name.
        if (buffer != 0)
            program.AddConstantBuffer(name, size);
        if (!reader.ReadCount(parameterCount, kMinimumParameter))
            return false;
        for (uint32_t i = 0; i < parameterCount; ++i)
        {
            int32_t values[6] = {};   // type, rows, columns, matrix flag, array size, index
            if (!reader.ReadString(name))
                return false;
            for (int32_t& value : values)
                if (!reader.Read(value))
                    return false;
            // A matrix takes its size from the rows and a vector from the columns. A
            // three-component vector is stored as 1, 3 with flag 0, a four-row matrix as 4, 4 with
            // flag 1.
            if (values[3] != 0)
                program.AddMatrixParam(name, values[5], values[4], values[0], values[1], buffer != 0);
            else
                program.AddVectorParam(name, values[5], values[4], values[0], values[2], buffer != 0);
        }
    }

    uint32_t bindingCount = 0;
    if (!reader.ReadCount(bindingCount, kMinimumBinding))
        return false;
    for (uint32_t i = 0; i < bindingCount; ++i)
    {
        int32_t kind = 0;
        int32_t index = 0;
        uint32_t extra = 0;
        // All four fields are read whatever the kind is, so a kind skipped below still leaves the
        // reader at the next record.
        if (!reader.ReadString(name) || !reader.Read(kind) || !reader.Read(index) || !reader.Read(extra))
            return false;
        switch (kind)
        {
            case 0:
            {
                // The extra word holds the sampler in its upper 24 bits and the dimension in the
                // low 8. For instance 0x204 gives sampler 2 and dimension 4, and an upper part of
                // all ones means no sampler, -1.
                const uint32_t sampler = extra >> 8;
                program.AddTextureParam(name, index, sampler == 0xFFFFFFu ? -1 : static_cast<int32_t>(sampler),
                                        static_cast<int32_t>(extra & 0xFFu));
                break;
            }
            case 1: program.AddConstantBufferBinding(name, index); break;
            case 2: program.AddBufferParam(name, index); break;
            case 3: program.AddUAVParam(name, index, static_cast<int32_t>(extra)); break;
            default: break;   // a kind this player does not know: skipped
        }
    }
    // The position is not compared with the end, so bytes after the last binding are ignored.
    return true;
}

// The counterpart of EntryReader::Read: lowest byte first, whatever the host's order.
void Put(std::vector<uint8_t>& out, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    // The length stored is the one without padding, so the reader gets back the exact size and
    // works out the padding itself.
    Put(out, static_cast<uint32_t>(size));
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    // The outer remainder keeps an aligned size from gaining a whole extra word: size 5 adds 3
    // zeros, size 8 adds (4 - 0) % 4 = 0.
    out.resize(out.size() + ((4 - size % 4) % 4), 0);
}

void PutString(std::vector<uint8_t>& out, const core::string& text) { PutBytes(out, text.data(), text.size()); }

void PutParameters(std::vector<uint8_t>& out, const std::vector<VectorParameter>& vectors,
                   const std::vector<MatrixParameter>& matrices)
{
    // Vectors and matrices share one count and one record shape. The fourth of the six values, 0
    // or 1, is what lets the parser tell them apart.
    Put(out, static_cast<uint32_t>(vectors.size() + matrices.size()));
    for (const VectorParameter& p : vectors)
    {
        PutString(out, p.m_Name);
        for (int32_t value : {p.m_Type, 1, static_cast<int32_t>(p.m_Dim), 0, p.m_ArraySize, p.m_Index})
            Put(out, static_cast<uint32_t>(value));
    }
    for (const MatrixParameter& p : matrices)
    {
        PutString(out, p.m_Name);
        for (int32_t value : {p.m_Type, static_cast<int32_t>(p.m_RowCount), static_cast<int32_t>(p.m_RowCount), 1,
                              p.m_ArraySize, p.m_Index})
            Put(out, static_cast<uint32_t>(value));
    }
}

void PutBinding(std::vector<uint8_t>& out, const core::string& name, int32_t kind, int32_t index, uint32_t extra)
{
    PutString(out, name);
    Put(out, static_cast<uint32_t>(kind));
    Put(out, static_cast<uint32_t>(index));
    Put(out, extra);
}
}  // namespace

bool ReadBinaryShaderDataString(const uint8_t*& position, const uint8_t* end, core::string& text)
{
    // The order is tested before the difference is cast, since a negative one would turn into a
    // huge size.
    if (end < position || static_cast<size_t>(end - position) < 4)
        return false;
    const uint32_t length = static_cast<uint32_t>(position[0]) | static_cast<uint32_t>(position[1]) << 8 |
                            static_cast<uint32_t>(position[2]) << 16 | static_cast<uint32_t>(position[3]) << 24;
    const uint64_t padded = (static_cast<uint64_t>(length) + 3u) & ~uint64_t(3);
    // The subtraction cannot wrap, as four bytes are known to be there. A length of 5 needs 4 + 8
    // = 12 bytes, so text whose padding is cut off is refused. Position and text change on success
    // alone.
    if (padded > static_cast<uint64_t>(end - position) - 4)
        return false;
    text.assign(reinterpret_cast<const char*>(position + 4), length);
    position += 4 + padded;
    return true;
}

int32_t GetBinaryShaderDataProgramType(const uint8_t* begin, const uint8_t* end)
{
    // Answers 0 for a null, reversed or too short range, and below for a wrong magic. With eight
    // bytes assured the two reads cannot fail, so their results are not looked at.
    if (begin == nullptr || end < begin || end - begin < 8)
        return 0;
    EntryReader reader(begin, end);
    uint32_t magic = 0;
    int32_t type = 0;
    reader.Read(magic);
    reader.Read(type);
    return magic == kBinaryShaderDataMagic ? type : 0;
}

SerializedSubProgram* ParseBinaryShaderData(const uint8_t* begin, const uint8_t* end)
{
    if (begin == nullptr || end < begin)
        return nullptr;
    SerializedSubProgram* program = VEXRA_NEW(SerializedSubProgram, MemLabel::Shader)();
    // Room for the usual parameter counts of a variant, so that the builders rarely regrow. Only
    // here: a sub-program read from a stored program list gets what its stored lists hold.
    program->m_VectorParams.reserve(8);
    program->m_MatrixParams.reserve(4);
    program->m_TextureParams.reserve(4);
    EntryReader reader(begin, end);
    if (!ParseInto(*program, reader))
    {
        // A partly filled program never reaches the caller, who gets either a complete one or
        // null.
        DestroyBinaryShaderData(program);
        return nullptr;
    }
    return program;
}

void DestroyBinaryShaderData(SerializedSubProgram* program)
{
    // The label must be the one the program was allocated with in ParseBinaryShaderData.
    VEXRA_DELETE(program, MemLabel::Shader);
}

void WriteBinaryShaderData(const SerializedSubProgram& program, std::vector<uint8_t>& out)
{
    Put(out, kBinaryShaderDataMagic);
    Put(out, static_cast<uint32_t>(program.m_GpuProgramType));
    // Four zero words, the 16 bytes ParseInto skips.
    for (int i = 0; i < 4; ++i)
        Put(out, 0);
    std::vector<core::string> keywords;
    // Keywords are stored by name, not by index; the parser looks each name up again with
    // GetIndex.
    program.m_KeywordSet.GetNames(keywords);
    Put(out, static_cast<uint32_t>(keywords.size()));
    for (const core::string& keyword : keywords)
        PutString(out, keyword);
    PutBytes(out, program.m_Code.data(), program.m_Code.size());
    Put(out, static_cast<uint32_t>(program.m_Channels.m_SourceMap));
    Put(out, static_cast<uint32_t>(program.m_Channels.m_Channels.size()));
    for (const ShaderBindChannel& channel : program.m_Channels.m_Channels)
    {
        Put(out, static_cast<uint32_t>(channel.source));
        Put(out, static_cast<uint32_t>(channel.target));
    }
    // The extra one is the unnamed buffer of size 0 written next, which carries the program's own
    // parameters. It is written even when there are none, because the parser treats the first
    // buffer that way.
    Put(out, static_cast<uint32_t>(1 + program.m_ConstantBuffers.size()));
    PutString(out, core::string());
    Put(out, 0);
    PutParameters(out, program.m_VectorParams, program.m_MatrixParams);
    for (const ConstantBuffer& buffer : program.m_ConstantBuffers)
    {
        PutString(out, buffer.m_Name);
        Put(out, static_cast<uint32_t>(buffer.m_Size));
        PutParameters(out, buffer.m_VectorParams, buffer.m_MatrixParams);
    }
    // Must equal the number of records the four loops below write, since the parser reads exactly
    // that many.
    Put(out, static_cast<uint32_t>(program.m_TextureParams.size() + program.m_ConstantBufferBindings.size() +
                                   program.m_BufferParams.size() + program.m_UAVParams.size()));
    // A negative sampler index becomes 24 one bits above the dimension, which the parser turns
    // back into -1.
    for (const TextureParameter& p : program.m_TextureParams)
        PutBinding(out, p.m_Name, 0, p.m_Index,
                   (p.m_SamplerIndex < 0 ? 0xFFFFFF00u : static_cast<uint32_t>(p.m_SamplerIndex) << 8) |
                       (static_cast<uint32_t>(p.m_Dim) & 0xFFu));
    for (const BufferBinding& p : program.m_ConstantBufferBindings)
        PutBinding(out, p.m_Name, 1, p.m_Index, 0);
    for (const BufferBinding& p : program.m_BufferParams)
        PutBinding(out, p.m_Name, 2, p.m_Index, 0);
    for (const UAVParameter& p : program.m_UAVParams)
        PutBinding(out, p.m_Name, 3, p.m_Index, static_cast<uint32_t>(p.m_OriginalIndex));
}

void MakeProgramData(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>& data)
{
    data.clear();
    Put(data, static_cast<uint32_t>(entries.size()));
    // Offsets count from the start of the data: 4 bytes of count plus 8 for each entry. Entries of
    // 5 and 8 bytes have a 20-byte header, start at 20 and 28 and end at 36.
    uint32_t offset = static_cast<uint32_t>(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        Put(data, offset);
        Put(data, static_cast<uint32_t>(entry.size()));
        // Rounds exactly as the second loop pads. The header is itself a multiple of four, so the
        // offsets noted here match where the entries land.
        offset += static_cast<uint32_t>((entry.size() + 3) / 4 * 4);
    }
    for (const std::vector<uint8_t>& entry : entries)
    {
        data.insert(data.end(), entry.begin(), entry.end());
        data.resize((data.size() + 3) / 4 * 4, 0);
    }
}

bool FindProgramDataEntry(const uint8_t* data, size_t size, uint32_t index, const uint8_t*& begin, const uint8_t*& end)
{
    EntryReader reader(data, data + size);
    uint32_t count = 0;
    // ReadCount has checked that the whole table of 8-byte rows is present, so an index below the
    // count always finds its row.
    if (data == nullptr || !reader.ReadCount(count, 8) || index >= count)
        return false;
    uint32_t offset = 0;
    uint32_t length = 0;
    // Offset and length are added in 64 bits, so a sum past the 32-bit range is refused instead of
    // wrapping.
    if (!reader.Skip(static_cast<size_t>(index) * 8) || !reader.Read(offset) || !reader.Read(length) ||
        static_cast<uint64_t>(offset) + length > size)
        return false;
    // The range points into the caller's data without a copy, so it is valid as long as that data
    // is. On failure both pointers are left untouched.
    begin = data + offset;
    end = begin + length;
    return true;
}
