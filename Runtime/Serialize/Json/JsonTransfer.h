#pragma once
// The JSON transfer kinds. They answer the same Transfer(value, name, metaFlags) calls as every
// other kind, over a JSON document tree (RapidJSON, kept out of this header):
//
// - JsonReadTransfer parses a text once (iteratively, with a nesting cap) and reads each field from
//   the member of that name of the current JSON object. Reading is lenient: a member of another
//   JSON kind is converted or gives zero, a missing member leaves the field as it was; only
//   malformed text, a non-object root (ParseJsonForRead) and a non-array member for an array field
//   ("Unexpected node type.") are reported.
// - JsonWriteTransfer appends one member per field to a tree whose root is an object, and prints
//   it compact or indented by four spaces. Floats print as the exact double they widen to (0.1f is
//   0.10000000149011612), zero of either sign as 0.0, NaN and infinities as bare tokens.
//
//     core::string error;
//     JsonReadTransfer* reader = ParseJsonForRead(text, error, kNoTransferOptions);
//     if (reader) { reader->Transfer(position, "position"); DestroyJsonReader(reader); }
//
//     JsonWriteTransfer writer(kNoTransferOptions);
//     writer.Transfer(position, "position");
//     writer.OutputToString(text, false);      // {"position":{"x":1.0,"y":2.0,"z":3.0}}
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

// The element types whose arrays the reader reads without entering each element.
template <class T>
inline constexpr bool kIsJsonScalarElement =
    std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, char> || std::is_same_v<T, int16_t> ||
    std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
    std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;

class JsonReadTransfer : public TransferBase
{
public:
    static constexpr TransferKind kKind = kTransferKindJsonRead;

    // Parses the NUL-terminated UTF-8 text. In place: strings are unescaped into the text buffer,
    // which must be writable and outlive the reader.
    JsonReadTransfer(char* text, TransferOptions options, MemoryLabel arrayLabel, bool inPlace);
    JsonReadTransfer(const char* text, TransferOptions options, MemoryLabel arrayLabel = MemLabel::Serialization);
    ~JsonReadTransfer();
    JsonReadTransfer(const JsonReadTransfer&) = delete;
    JsonReadTransfer& operator=(const JsonReadTransfer&) = delete;

    // The parse result: 0 for success, else RapidJSON's code (1-17) and the byte offset.
    int GetParseErrorCode() const;
    size_t GetParseErrorOffset() const;
    bool RootIsObject() const;

    TransferKind GetTransferKind() const { return kKind; }
    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool DidReadLastProperty() const { return m_DidRead; }
    void SetVersion(int version) { m_CurrentVersion = version; }
    // The "serializedVersion" of the object being read (1 when it has none), looked up once.
    int GetDataVersion();
    bool IsStoredVersion(int version) { return GetDataVersion() == version; }
    bool IsStoredVersionAtMost(int version) { return GetDataVersion() <= version; }

    // The protocol.
    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if (!BeginField(name, typeName, metaFlags))
            return;
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }
    // bool fields (style flags): true/false, non-zero numbers, the text "true" in any case.
    void Transfer(bool& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    template <class T>
    void TransferArray(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    // The current node into a scalar (the conversion table of the reader).
    void TransferBasicData(int8_t& data);
    void TransferBasicData(uint8_t& data);
    void TransferBasicData(char& data);
    void TransferBasicData(int16_t& data);
    void TransferBasicData(uint16_t& data);
    void TransferBasicData(int32_t& data);
    void TransferBasicData(uint32_t& data);
    void TransferBasicData(int64_t& data);
    void TransferBasicData(uint64_t& data);
    void TransferBasicData(float& data);
    void TransferBasicData(double& data);
    void TransferStringData(core::string& data);
    template <class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags);
    void TransferTypeless(uint32_t* byteCount, const char*, TransferMetaFlags = kNoTransferFlags) { *byteCount = 0; }
    void TransferTypelessData(uint32_t, void*, TransferMetaFlags = kNoTransferFlags) {}
    void Align() {}

    // The node operations (the script-field handlers use them directly).
    // Finds the member (or old names of it) in the current object and makes it current; false
    // when it is absent or skipped (the did-read flag is then false and EndField is not called).
    bool BeginField(const char* name, const char* typeName, TransferMetaFlags metaFlags);
    // Restores the previous node and sets the did-read flag.
    void EndField();
    // The current node as an array: its element count; 0 for null; -1 after logging
    // "Unexpected node type." for any other kind.
    int32_t BeginArrayElements();
    // Makes element i of the array found by BeginArrayElements current / restores the array.
    void EnterElement(int32_t index);
    void LeaveElement();
    void EndArrayElements();
    // Reads the count (> 0) elements of the array found by BeginArrayElements into out, each as
    // TransferBasicData reads it when entered alone (numbers, int8 to uint64, float, double).
    template <class T>
    void ReadScalarElements(T* out, int32_t count);
    // Whether the current node is an object (struct readers leave their members otherwise).
    bool CurrentIsObject() const;
    bool CurrentIsNull() const;
    // The current node's text when it is a JSON string (up to its first NUL, as TransferStringData
    // reads it); false for any other kind, which TransferStringData converts.
    bool CurrentString(const char*& text, size_t& length) const;
    // A string member of the current object read without entering it: 1 when it is a JSON string
    // (text as CurrentString gives it; the did-read flag set as EndField sets it), 0 when it is
    // absent or skipped (as BeginField), 2 when it is another kind of value (nothing done: the
    // caller enters it with BeginField to convert it).
    int32_t ReadStringMember(const char* name, TransferMetaFlags metaFlags, const char*& text, size_t& length);
    TransferMetaFlags GetCurrentMetaFlags() const { return m_Top->metaFlags; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }

    // Reads a 64-bit value given as 16 hexadecimal digits (memory order, high nibble first);
    // false when the text is not exactly that.
    static bool ReadHex64(const char* text, void* out);

private:
    struct Frame
    {
        int32_t dataVersion;
        TransferMetaFlags metaFlags;
        const void* node;
        const char* typeName;
        const void* array;  // the array whose elements are entered
        // The member lookup's position in the current object: the member after the last one found
        // (fields mostly arrive in the order they are read), and a mark per signature (length and
        // first byte) of the names of every member before it.
        uint32_t nextMember;
        uint64_t namesBefore;
    };
    struct Document;
    void Parse(char* text, bool inPlace);
    // The member of the current object (m_CurrentNode, whose frame is m_Top) named name.
    const void* FindChild(const char* name);

    Document* m_Document = nullptr;
    MemoryLabel m_ArrayLabel;
    int m_CurrentVersion = 1;
    const char* m_CurrentTypeName = "";
    const void* m_CurrentNode = nullptr;
    bool m_DidRead = false;
    // The node stack: one frame per entered member or element, so never deeper than the nesting
    // cap allows; it lives in the document's block.
    Frame* m_Top = nullptr;
};

template <class Container>
void JsonReadTransfer::TransferSTLStyleArray(Container& data, TransferMetaFlags)
{
    using Element = typename Container::value_type;
    const int32_t count = BeginArrayElements();
    if (count < 0)
        return;
    if constexpr (requires { data.get_memory_label(); Container(MemoryLabel{}); })
    {
        if (data.data() == nullptr && count > 0 && data.get_memory_label() != m_ArrayLabel)
            data = Container(m_ArrayLabel);
    }
    data.clear();
    if constexpr (requires { data.resize_initialized(size_t(0), Element()); })
        data.resize_initialized(static_cast<size_t>(count), Element());
    else
        data.resize(static_cast<size_t>(count));
    if constexpr (kIsJsonScalarElement<Element>)
    {
        if (count > 0)
            ReadScalarElements(data.data(), count);
    }
    else
        for (int32_t i = 0; i < count; ++i)
        {
            EnterElement(i);
            SerializeTraits<Element>::Transfer(data[i], *this);
            LeaveElement();
        }
    EndArrayElements();
}

// Parses for reading (in place, options as given): null and the error text "JSON parse error: %s"
// (the code's message) or "JSON must represent an object type." on failure.
JsonReadTransfer* ParseJsonForRead(char* text, core::string& error, TransferOptions options);
void DestroyJsonReader(JsonReadTransfer* reader);
// The English message of a RapidJSON parse error code ("Unknown error." above 17).
const char* JsonParseErrorMessage(int code);

class JsonWriteTransfer : public TransferBase
{
public:
    static constexpr TransferKind kKind = kTransferKindJsonWrite;

    explicit JsonWriteTransfer(TransferOptions options = kNoTransferOptions);
    ~JsonWriteTransfer();
    JsonWriteTransfer(const JsonWriteTransfer&) = delete;
    JsonWriteTransfer& operator=(const JsonWriteTransfer&) = delete;

    TransferKind GetTransferKind() const { return kKind; }
    bool IsWriting() const { return true; }
    bool IsWritingPPtr() const { return true; }

    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if (!BeginField(metaFlags))
            return;
        SerializeTraits<T>::Transfer(data, *this);
        EndField(name);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    void Transfer(bool& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    template <class T>
    void TransferArray(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    void TransferBasicData(int8_t& data);
    void TransferBasicData(uint8_t& data);
    void TransferBasicData(char& data);
    void TransferBasicData(int16_t& data);
    void TransferBasicData(uint16_t& data);
    void TransferBasicData(int32_t& data);
    void TransferBasicData(uint32_t& data);
    void TransferBasicData(int64_t& data);
    void TransferBasicData(uint64_t& data);
    void TransferBasicData(float& data);
    void TransferBasicData(double& data);
    void TransferStringData(core::string& data);
    template <class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags)
    {
        BeginArrayValue();
        for (auto& element : data)
        {
            BeginField(kNoTransferFlags);
            SerializeTraits<typename Container::value_type>::Transfer(element, *this);
            EndField("data");
        }
    }
    void TransferTypeless(uint32_t*, const char*, TransferMetaFlags = kNoTransferFlags) {}
    void TransferTypelessData(uint32_t, void*, TransferMetaFlags = kNoTransferFlags) {}
    void Align() {}
    // Appends "serializedVersion" as the text of the version.
    void SetVersion(int version);

    // The node operations: a new empty object becomes current / it is appended to its parent
    // (as a member named name, or as an element when the parent is an array).
    bool BeginField(TransferMetaFlags metaFlags);
    void EndField(const char* name);
    // The current node becomes an empty array.
    void BeginArrayValue();
    void SetStringValue(const char* text, size_t length);
    void SetNullValue();
    TransferMetaFlags GetCurrentMetaFlags() const { return m_MetaFlags.back(); }

    // Renders the tree: compact, or indented by four spaces.
    void OutputToString(core::string& out, bool pretty) const;

private:
    bool WriteHex64(const void* data);
    struct Document;
    Document* m_Document = nullptr;
    dynamic_array<TransferMetaFlags> m_MetaFlags;
    dynamic_array<void*> m_Parents;
    void* m_Current = nullptr;
};
