// The JSON element tree's input and output: the tolerant one-pass parser, the tagged binary form's
// writer and reader, its streams, files and Base64 text, and the compressed forms that always fail.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Game/Common/Utf8Text.h"
#include "Game/Scene/Json/JsonBinary.h"
#include "Game/Scene/Json/JsonElement.h"
#include "Kits/Corvic/Base64.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Scanned.h"

namespace Game
{
namespace
{
[[noreturn]] void RaiseJsonIoFault(const std::string& message)
{
    cv::Throw(cv::NewException(JsonElementException::StaticClass(), message.c_str()));
}

std::string JsonUtf8(const cv::Str& text)
{
    std::string bytes;
    if (text.Length() > 0)
        AppendUTF8(bytes, text.Chars(), text.Length());
    return bytes;
}

bool IsJsonTrimSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

cv::Str JsonTrimmed(const std::u16string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsJsonTrimSpace(text[begin]))
        ++begin;
    while (end > begin && IsJsonTrimSpace(text[end - 1]))
        --end;
    return cv::NewString(text.data() + begin, static_cast<int32_t>(end - begin));
}

cv::Str JsonUnitsOf(const std::u16string& text) { return cv::NewString(text.data(), static_cast<int32_t>(text.size())); }

// The value of a hexadecimal digit of a \u escape, -1 for any other unit.
int32_t EscapeHexDigit(char16_t unit)
{
    // Setting bit 0x20 folds A to F onto a to f: F (0x46) becomes 0x66 and gives 15.
    const char16_t lower = static_cast<char16_t>(unit | 0x20);
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    return lower >= u'a' && lower <= u'f' ? lower - u'a' + 10 : -1;
}

// Writes a container and everything below it without recursion; leaves write themselves.
void WriteBinaryTree(JsonBinaryWriter& writer, JsonElement* root)
{
    struct Frame
    {
        JsonElement* container;
        int32_t next;
    };
    cv::ScannedVector<Frame> stack;
    auto open = [&](JsonElement* container) {
        // The check comes before the push, so 512 containers may be open at once; a cyclic tree
        // ends here as well.
        if (stack.size() >= static_cast<size_t>(JsonElement::kMaxDepth))
            RaiseJsonIoFault(JsonElement::kTooDeep);
        if (JsonElementMap* map = container->get_AsMap())
        {
            // A container is its tag, a four-byte count and its members; a map member is a key
            // text followed by the value. The count is of live entries, since freed slots are
            // skipped below.
            writer.WriteTag(JsonElementTag::Map);
            writer.WriteInt32(map->get_Count());
        }
        else
        {
            writer.WriteTag(JsonElementTag::List);
            writer.WriteInt32(container->get_Count());
        }
        stack.push_back(Frame{container, 0});
    };
    open(root);
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        JsonElement* child = nullptr;
        bool more = false;
        if (JsonElementMap* map = frame.container->get_AsMap())
        {
            if (map->entries->entries != nullptr)
            {
                auto* slots = map->entries->entries->Elements();
                while (frame.next < map->entries->count && slots[frame.next].hashCode < 0)
                    ++frame.next;
                if (frame.next < map->entries->count)
                {
                    writer.WriteText(slots[frame.next].key);
                    child = slots[frame.next].value;
                    ++frame.next;
                    more = true;
                }
            }
        }
        else
        {
            cv::List<JsonElement*>* items = static_cast<JsonElementList*>(frame.container)->items;
            if (frame.next < items->get_Count())
            {
                child = (*items)[frame.next++];
                more = true;
            }
        }
        if (!more)
        {
            stack.pop_back();
            continue;
        }
        if (child == nullptr)
            continue;
        // Containers go onto the stack, because their own WriteBinary would start a nested
        // WriteBinaryTree and lose both the flat loop and the shared depth count. `frame` must not
        // be used after this push, which may move it.
        if (JsonElement::IsContainer(child))
            open(child);
        else
            child->WriteBinary(writer);
    }
}
}  // namespace

// --- Streams ---

bool JsonMemoryStream::Write(const uint8_t* bytes, size_t length)
{
    if (!m_Open)
        return false;
    // Writing at the end appends; elsewhere it overwrites in place and grows the buffer if needed.
    // With 4 bytes, position 2 and 5 to write, size and position both become 7. Bytes beyond a
    // shorter write stay.
    if (m_Position == m_Bytes.size())
        m_Bytes.append(reinterpret_cast<const char*>(bytes), length);
    else
    {
        if (m_Position + length > m_Bytes.size())
            m_Bytes.resize(m_Position + length);
        std::memcpy(m_Bytes.data() + m_Position, bytes, length);
    }
    m_Position += length;
    return true;
}

size_t JsonMemoryStream::Read(uint8_t* bytes, size_t length)
{
    // Near the end this delivers fewer bytes than asked instead of failing; JsonBinaryReader::Take
    // turns the short count into a fault.
    const size_t count = std::min<size_t>(length, static_cast<size_t>(Remaining()));
    if (count > 0)
        std::memcpy(bytes, m_Bytes.data() + m_Position, count);
    m_Position += count;
    return count;
}

JsonFileStream::JsonFileStream(const std::string& path, Mode mode)
{
    if (mode == Mode::Read)
    {
        m_File = std::fopen(path.c_str(), "rb");
        // The size is measured up front by seeking to the end, and a failed ftell counts as 0. The
        // seek back is needed so that reading starts at the first byte.
        if (m_File != nullptr && std::fseek(m_File, 0, SEEK_END) == 0)
        {
            const long size = std::ftell(m_File);
            m_Size = size > 0 ? static_cast<uint64_t>(size) : 0;
            std::fseek(m_File, 0, SEEK_SET);
        }
        return;
    }
    m_File = std::fopen(path.c_str(), "r+b");
    if (m_File == nullptr)
        m_File = std::fopen(path.c_str(), "wb");
}

bool JsonFileStream::Write(const uint8_t* bytes, size_t length)
{
    return m_File != nullptr && std::fwrite(bytes, 1, length, m_File) == length;
}

size_t JsonFileStream::Read(uint8_t* bytes, size_t length)
{
    if (m_File == nullptr)
        return 0;
    const size_t count = std::fread(bytes, 1, length, m_File);
    m_Position += count;
    return count;
}

void JsonFileStream::Close()
{
    if (m_File != nullptr)
        std::fclose(m_File);
    m_File = nullptr;
}

// --- The binary writer and reader ---

void JsonBinaryWriter::Put(const void* bytes, size_t length)
{
    // The first refused write clears the flag and later ones are skipped, so WriteToStream can
    // check Good() once at the end instead of after each value.
    if (m_Good && !m_Stream.Write(static_cast<const uint8_t*>(bytes), length))
        m_Good = false;
}

void JsonBinaryWriter::WriteInt32(int32_t value)
{
    // Low byte first whatever the machine's own order: 258 is written as 2, 1, 0, 0. The unsigned
    // copy makes the shifts plain bit moves for negative values too.
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    Put(bytes, 4);
}

void JsonBinaryWriter::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteInt32(static_cast<int32_t>(bits));
}

void JsonBinaryWriter::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

void JsonBinaryWriter::WriteText(const cv::Str& text)
{
    const std::string bytes = JsonUtf8(text);
    uint64_t length = bytes.size();
    do
    {
        // Seven bits a byte, lowest group first, with 0x80 marking that more follow: a length of
        // 300 becomes 0xAC, 0x02. The do loop makes an empty text write one zero byte.
        const uint8_t group = static_cast<uint8_t>(length & 0x7F);
        length >>= 7;
        WriteByte(length != 0 ? static_cast<uint8_t>(group | 0x80) : group);
    } while (length != 0);
    Put(bytes.data(), bytes.size());
}

void JsonBinaryReader::Take(void* bytes, size_t length)
{
    if (m_Stream.Read(static_cast<uint8_t*>(bytes), length) != length)
        RaiseJsonIoFault(JsonElement::kEndOfData);
}

uint8_t JsonBinaryReader::ReadByte()
{
    uint8_t value;
    Take(&value, 1);
    return value;
}

int32_t JsonBinaryReader::ReadInt32()
{
    uint8_t b[4];
    Take(b, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

float JsonBinaryReader::ReadFloat()
{
    const uint32_t bits = static_cast<uint32_t>(ReadInt32());
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double JsonBinaryReader::ReadDouble()
{
    // Going through uint32_t stops sign extension: a low half of 0x80000000 would otherwise fill
    // the upper 32 bits with ones. Separate statements fix the reading order, which a single
    // expression would not.
    const uint64_t low = static_cast<uint32_t>(ReadInt32());
    const uint64_t high = static_cast<uint32_t>(ReadInt32());
    const uint64_t bits = low | high << 32;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

cv::Str JsonBinaryReader::ReadText()
{
    uint64_t length = 0;
    for (int shift = 0;; shift += 7)
    {
        // Five groups, shifts 0 to 28, are enough for a 32-bit length; a sixth is refused. Five
        // can hold 35 bits, hence the 64-bit accumulator.
        if (shift > 28)
            RaiseJsonIoFault(JsonElement::kBadCount);
        const uint8_t group = ReadByte();
        length |= uint64_t(group & 0x7F) << shift;
        if ((group & 0x80) == 0)
            break;
    }
    // Tested before the buffer is made, so a damaged length cannot ask for more memory than the
    // stream has bytes left.
    if (length > Remaining() || length > 0x7FFFFFFF)
        RaiseJsonIoFault(JsonElement::kBadCount);
    std::string bytes(static_cast<size_t>(length), '\0');
    Take(bytes.data(), bytes.size());
    return cv::NewStringUTF8(bytes.data(), bytes.size());
}

// --- The elements' binary forms ---

void JsonElementList::WriteBinary(JsonBinaryWriter& writer) { WriteBinaryTree(writer, this); }
void JsonElementMap::WriteBinary(JsonBinaryWriter& writer) { WriteBinaryTree(writer, this); }

// The first kind whose text reads back as this text: an integer, a float, a double, a boolean;
// else the text itself.
void JsonElementText::WriteBinary(JsonBinaryWriter& writer)
{
    // Each typed read falls back to a default when the text does not parse, but the comparison
    // with the original text rejects that: "abc" reads as 0, and "0" is not "abc". Likewise "007"
    // does not come back with its leading zeros and stays a text.
    const int32_t integer = get_IntValue();
    if (cv::DecimalText(integer) == text)
    {
        writer.WriteTag(JsonElementTag::Int);
        writer.WriteInt32(integer);
        return;
    }
    const float single = get_FloatValue();
    if (cv::ToText(cv::BoxValue(single)) == text)
    {
        writer.WriteTag(JsonElementTag::Float);
        writer.WriteFloat(single);
        return;
    }
    const double wide = get_DoubleValue();
    if (cv::ToText(cv::BoxValue(wide)) == text)
    {
        writer.WriteTag(JsonElementTag::Double);
        writer.WriteDouble(wide);
        return;
    }
    const bool flag = get_BoolValue();
    if (JsonElementText(flag).text == text)
    {
        writer.WriteTag(JsonElementTag::Bool);
        writer.WriteBool(flag);
        return;
    }
    writer.WriteTag(JsonElementTag::Text);
    writer.WriteText(text);
}

JsonElement* JsonElement::ReadBinary(JsonBinaryReader& reader)
{
    struct Frame
    {
        JsonElement* container;
        int32_t remaining;
        bool isMap;
    };
    // One element is read a turn; a container with members becomes the top frame, and `remaining`
    // tells how many are still due. A lone scalar is a complete tree and ends the loop after one
    // turn. Bytes after the root are left unread.
    cv::ScannedVector<Frame> stack;
    JsonElement* root = nullptr;
    do
    {
        cv::Str key;
        if (!stack.empty() && stack.back().isMap)
            key = reader.ReadText();
        const uint8_t tag = reader.ReadByte();
        JsonElement* element = nullptr;
        int32_t count = 0;
        switch (static_cast<JsonElementTag>(tag))
        {
            case JsonElementTag::List:
            case JsonElementTag::Map:
                count = reader.ReadInt32();
                // A member takes at least one byte, so a count above the bytes left cannot be met
                // and is refused before any member is read.
                if (count < 0 || static_cast<uint64_t>(count) > reader.Remaining())
                    RaiseJsonIoFault(kBadCount);
                if (tag == static_cast<uint8_t>(JsonElementTag::List))
                    element = cv::New<JsonElementList>();
                else
                    element = cv::New<JsonElementMap>();
                break;
            case JsonElementTag::Text: element = cv::New<JsonElementText>(reader.ReadText()); break;
            case JsonElementTag::Int: element = cv::New<JsonElementText>(reader.ReadInt32()); break;
            case JsonElementTag::Double: element = cv::New<JsonElementText>(reader.ReadDouble()); break;
            case JsonElementTag::Bool: element = cv::New<JsonElementText>(reader.ReadBool()); break;
            case JsonElementTag::Float: element = cv::New<JsonElementText>(reader.ReadFloat()); break;
            default: RaiseJsonIoFault(std::string(kUnknownTag) + std::to_string(tag));
        }
        if (stack.empty())
            root = element;
        else
        {
            Frame& top = stack.back();
            if (top.isMap)
                top.container->AddWithKey(key, element);
            else
                top.container->Append(element);
            --top.remaining;
        }
        // An empty container is already finished and gets no frame; with one, the loop would have
        // a container with nothing left to read.
        if (count > 0)
        {
            if (stack.size() + 1 >= static_cast<size_t>(kMaxDepth))
                RaiseJsonIoFault(kTooDeep);
            stack.push_back(Frame{element, count, element->get_AsMap() != nullptr});
        }
        // Finishing one element can finish several levels: for [[1]] the 1 brings the inner count
        // to 0, and the outer count is 0 already, so both frames go.
        while (!stack.empty() && stack.back().remaining == 0)
            stack.pop_back();
    } while (!stack.empty());
    return root;
}

// --- Persistence ---

void JsonElement::WriteToStream(JsonByteStream& stream)
{
    JsonBinaryWriter writer(stream);
    WriteBinary(writer);
    // Refused writes surface only here. The stream stays open for the caller, whereas
    // ReadFromStream closes the one it is given.
    if (!writer.Good())
        RaiseJsonIoFault(kWriteFailed);
}

void JsonElement::WriteToFile(cv::Str path)
{
    const std::string file = JsonUtf8(path);
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code error;
    // A bare file name has no parent folder to create. An error in creating folders is not raised
    // by itself; if the folder is still missing, opening the file fails below.
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    JsonFileStream stream(file, JsonFileStream::Mode::Write);
    if (!stream.IsOpen())
        RaiseJsonIoFault(std::string(kCannotOpen) + file);
    WriteToStream(stream);
}

cv::Str JsonElement::WriteToBase64()
{
    JsonMemoryStream stream;
    WriteToStream(stream);
    const std::string& bytes = stream.Bytes();
    std::string text(cv::Base64::EncodedSize(bytes.size()), '\0');
    cv::Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text.data());
    return cv::NewStringUTF8(text.data(), text.size());
}

JsonElement* JsonElement::ReadFromStream(JsonByteStream& stream)
{
    struct Closer
    {
        JsonByteStream& stream;
        // Runs on normal return and on unwinding, so the stream is closed even if the data turn
        // out to be bad.
        ~Closer() { stream.Close(); }
    } closer{stream};
    JsonBinaryReader reader(stream);
    return ReadBinary(reader);
}

JsonElement* JsonElement::ReadFromFile(cv::Str path)
{
    const std::string file = JsonUtf8(path);
    JsonFileStream stream(file, JsonFileStream::Mode::Read);
    if (!stream.IsOpen())
        RaiseJsonIoFault(std::string(kCannotOpen) + file);
    return ReadFromStream(stream);
}

JsonElement* JsonElement::ReadFromBase64(cv::Str text)
{
    const std::string digits = JsonUtf8(text);
    std::string bytes;
    if (!cv::Base64::Decode(digits.data(), digits.size(), bytes))
        RaiseJsonIoFault(kNotBase64);
    JsonMemoryStream stream(std::move(bytes));
    return ReadFromStream(stream);
}

// RaiseJsonIoFault is declared noreturn, which lets the versions with a result end without a
// return statement.
void JsonElement::WriteCompressedToStream(JsonByteStream&) { RaiseJsonIoFault(kNoCompression); }
void JsonElement::WriteCompressedToFile(cv::Str) { RaiseJsonIoFault(kNoCompression); }
cv::Str JsonElement::WriteCompressedToBase64() { RaiseJsonIoFault(kNoCompression); }
JsonElement* JsonElement::ReadCompressedFromStream(JsonByteStream&) { RaiseJsonIoFault(kNoCompression); }
JsonElement* JsonElement::ReadCompressedFromFile(cv::Str) { RaiseJsonIoFault(kNoCompression); }
JsonElement* JsonElement::ReadCompressedFromBase64(cv::Str) { RaiseJsonIoFault(kNoCompression); }

// --- The tolerant parser ---

JsonElement* JsonElement::Parse(cv::Str text)
{
    const int32_t length = text.Length();
    const char16_t* units = length > 0 ? text.Chars() : u"";
    cv::ScannedVector<JsonElement*> stack;
    // `current` is the container being filled. `token` gathers the scalar being read and `name`
    // the key before a colon; both are emptied at each comma and bracket outside quotes.
    JsonElement* current = nullptr;
    std::u16string token, name;
    bool quoted = false;
    // A finished scalar goes into the current container: a list appends it, a map adds it under
    // the name (trimmed when a closing bracket ended it); with no container it is dropped.
    auto store = [&](bool trimName) {
        // Nothing is stored for an empty token, so [1,,2] gives two items, and a quoted empty text
        // is dropped too.
        if (token.empty() || current == nullptr)
            return;
        JsonElement* value = cv::New<JsonElementText>(JsonUnitsOf(token));
        if (current->get_AsList() != nullptr)
            current->Append(value);
        else
        {
            // {" a ":1} gives the key "a", while a comma after the 1 would keep the spaces. A key
            // that is empty after this step drops the value.
            const cv::Str key = trimName ? JsonTrimmed(name) : JsonUnitsOf(name);
            if (key.Length() > 0)
                current->AddWithKey(key, value);
        }
    };
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = units[i];
        if (quoted)
        {
            // The quote only leaves quoted mode; the token waits for a comma or bracket, so quoted
            // and bare parts next to each other join.
            if (c == u'"')
                quoted = false;
            else if (c == u'\n' || c == u'\r')
                continue;
            else if (c == u'\\')
            {
                if (i + 1 >= length)
                    RaiseJsonIoFault(kBadEscape);
                const char16_t next = units[++i];
                switch (next)
                {
                    case u'b': token += u'\b'; break;
                    case u'f': token += u'\f'; break;
                    case u'n': token += u'\n'; break;
                    case u'r': token += u'\r'; break;
                    case u't': token += u'\t'; break;
                    case u'u':
                    {
                        if (i + 4 >= length)
                            RaiseJsonIoFault(kBadEscape);
                        int32_t unit = 0;
                        for (int32_t k = 1; k <= 4; ++k)
                        {
                            const int32_t digit = EscapeHexDigit(units[i + k]);
                            if (digit < 0)
                                RaiseJsonIoFault(kBadEscape);
                            unit = unit * 16 + digit;
                        }
                        // One UTF-16 unit an escape: digits 0041 make 65, the letter A, and a
                        // surrogate pair needs two escapes.
                        token += static_cast<char16_t>(unit);
                        i += 4;
                        break;
                    }
                    // Covers the quote, backslash and slash, and keeps the unit of an unknown
                    // escape without its backslash.
                    default: token += next; break;
                }
            }
            else
                token += c;
            continue;
        }
        switch (c)
        {
            case u'{':
            case u'[':
            {
                if (stack.size() >= static_cast<size_t>(kMaxDepth))
                    RaiseJsonIoFault(kTooDeep);
                JsonElement* container = c == u'{' ? static_cast<JsonElement*>(cv::New<JsonElementMap>())
                                                   : static_cast<JsonElement*>(cv::New<JsonElementList>());
                stack.push_back(container);
                if (current != nullptr)
                {
                    // The container joins its parent when it opens, not when it closes. Without a
                    // usable name it is left out of the parent map but still stays on the stack,
                    // so its closing bracket is matched.
                    if (current->get_AsList() != nullptr)
                        current->Append(container);
                    else
                    {
                        const cv::Str key = JsonTrimmed(name);
                        if (key.Length() > 0)
                            current->AddWithKey(key, container);
                    }
                }
                name.clear();
                token.clear();
                current = container;
                break;
            }
            case u'}':
            case u']':
                // Either bracket closes whichever container is open; only the count is checked, so
                // [1} parses as a list.
                if (stack.empty())
                    RaiseJsonIoFault(kTooManyClosingBrackets);
                stack.pop_back();
                // The last scalar belongs to the container being closed, so it is stored while
                // `current` still points there; `current` moves to the parent afterwards.
                store(true);
                name.clear();
                token.clear();
                // When the outermost container closes, `current` stays on it, which lets the final
                // return hand it out.
                if (!stack.empty())
                    current = stack.back();
                break;
            case u':':
                // What was read so far turns out to be a key. A list ignores the name, so [a:1]
                // keeps just the 1.
                name.swap(token);
                token.clear();
                break;
            case u',':
                store(false);
                name.clear();
                token.clear();
                break;
            case u'"': quoted = true; break;
            case u'\n':
            case u'\r':
            case u' ':
            case u'\t': break;
            // Outside quotes a backslash drops itself and the next unit, so an escaped quote there
            // does not open a text.
            case u'\\': ++i; break;
            // Numbers, true and null arrive unit by unit as plain text; as blanks are skipped, 1 2
            // becomes 12.
            default: token += c; break;
        }
    }
    // Ending inside quotes is a fault; ending with containers still open is not.
    if (quoted)
        RaiseJsonIoFault(kUnbalancedQuotes);
    return current;
}
}  // namespace Game
