#pragma once
// The JSON element tree: a small document model for script code, apart from the game's strict
// JSON library (Game/Common/Json). Every node is a list, a map, a text or a placeholder; scalars
// (numbers, booleans, null) are kept as their text. Indexers never fail: a missing key or an
// index out of range reads as a placeholder (or null) and a write appends or does nothing, and a
// placeholder creates its value at its place on the first write through it.
//
//     Game::JsonElement* tree = Game::JsonElement::Parse(CV_LIT(u"{\"a\":1,\"b\":[true,\"x y\"]}"));
//     int32_t a = tree->GetByKey(CV_LIT(u"a"))->get_IntValue();           // 1
//     tree->GetByKey(CV_LIT(u"c"))->GetByKey(CV_LIT(u"d"))->set_IntValue(2); // {"c":{"d":"2"}} added
//     cv::Str text = tree->ToText();                                      // compact JSON
//
// Typed reads convert through the text in the invariant culture (0, or for the boolean whether
// the text is non-empty, when it does not parse). Parsing (tolerant, one pass), the tagged binary
// form and its streams, files and Base64 text are in JsonElementIO.cpp; their faults raise
// JsonElementException and return nothing partial. Containers nest at most kMaxDepth deep in
// anything parsed or read, and the writers refuse a deeper (or cyclic) tree with the same error.
// Main thread only (no locking).
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class JsonElementList;
class JsonElementMap;
class JsonBinaryWriter;
class JsonBinaryReader;
class JsonByteStream;

// A fault of the element library's parser, binary reader, writers and compressed forms.
class JsonElementException : public System::Exception
{
public:
    CV_CLASS(JsonElementException, System::Exception);
};

class JsonElement : public System::Object
{
public:
    static constexpr int32_t kMaxDepth = 512;

    // The fault messages (kept byte for byte; the tag message is followed by the tag's number).
    static constexpr const char* kTooManyClosingBrackets = "JSON element parse error: too many closing brackets";
    static constexpr const char* kUnbalancedQuotes = "JSON element parse error: unbalanced quotation marks";
    static constexpr const char* kBadEscape = "JSON element parse error: bad escape in a quoted text";
    static constexpr const char* kTooDeep = "JSON element error: containers nest deeper than 512 levels";
    static constexpr const char* kUnknownTag = "JSON element binary error: unknown tag ";
    static constexpr const char* kEndOfData = "JSON element binary error: the data ended early";
    static constexpr const char* kBadCount = "JSON element binary error: a count or length exceeds the remaining bytes";
    static constexpr const char* kNoCompression = "JSON element error: compression is not available";
    static constexpr const char* kWriteFailed = "JSON element error: the stream refused the bytes";
    static constexpr const char* kCannotOpen = "JSON element error: cannot open ";
    static constexpr const char* kNotBase64 = "JSON element error: the text is not Base64";

    virtual void AddWithKey(cv::Str key, JsonElement* element);
    virtual JsonElement* GetAt(int32_t index);
    virtual void SetAt(int32_t index, JsonElement* element);
    virtual JsonElement* GetByKey(cv::Str key);
    virtual void SetByKey(cv::Str key, JsonElement* element);
    virtual cv::Str get_Text();
    virtual void set_Text(cv::Str text);
    virtual int32_t get_Count();
    virtual void Append(JsonElement* element);
    virtual JsonElement* RemoveByKey(cv::Str key);
    virtual JsonElement* RemoveAt(int32_t index);
    virtual JsonElement* RemoveElement(JsonElement* element);
    // The element's direct children, a new list each call (lists: the items, maps: the values).
    virtual cv::List<JsonElement*>* get_Children();
    // Indented text: each nested line starts with `indent` and one more indent unit a level.
    virtual cv::Str ToText(cv::Str indent);
    virtual int32_t get_IntValue();
    virtual void set_IntValue(int32_t value);
    virtual float get_FloatValue();
    virtual void set_FloatValue(float value);
    virtual double get_DoubleValue();
    virtual void set_DoubleValue(double value);
    virtual bool get_BoolValue();
    virtual void set_BoolValue(bool value);
    virtual JsonElementList* get_AsList();
    virtual JsonElementMap* get_AsMap();
    // The element's tagged binary form (placeholders and the base element write nothing).
    virtual void WriteBinary(JsonBinaryWriter& writer);

    // Compact text.
    cv::Str ToText();
    cv::Str ToString() { return ToText(); }
    // Every element below this one, each child before its own descendants (a new list).
    cv::List<JsonElement*>* get_Descendants();

    static JsonElement* FromText(cv::Str text);
    // Null when the element compares equal to null, otherwise its text.
    static cv::Str TextOf(JsonElement* element);
    // The tree's equality: null equals null and every placeholder; otherwise the same reference.
    static bool Equal(JsonElement* element, System::Object* other);
    static cv::Str EscapeText(cv::Str text);
    // Whether the element is a list or a map (asked without AsList, which a placeholder answers
    // by attaching one).
    static bool IsContainer(const JsonElement* element);

    // JsonElementIO.cpp: the tolerant parser (null for a text that opens no container), the
    // binary reader and the persistence of the binary form.
    static JsonElement* Parse(cv::Str text);
    static JsonElement* ReadBinary(JsonBinaryReader& reader);
    void WriteToStream(JsonByteStream& stream);
    void WriteToFile(cv::Str path);
    cv::Str WriteToBase64();
    static JsonElement* ReadFromStream(JsonByteStream& stream);
    static JsonElement* ReadFromFile(cv::Str path);
    static JsonElement* ReadFromBase64(cv::Str text);
    // The compressed forms: each raises kNoCompression at once and touches nothing.
    void WriteCompressedToStream(JsonByteStream& stream);
    void WriteCompressedToFile(cv::Str path);
    cv::Str WriteCompressedToBase64();
    static JsonElement* ReadCompressedFromStream(JsonByteStream& stream);
    static JsonElement* ReadCompressedFromFile(cv::Str path);
    static JsonElement* ReadCompressedFromBase64(cv::Str text);

    CV_CLASS(JsonElement, System::Object,
             CV_METHODS(get_Count, get_Text, set_Text, get_IntValue, set_IntValue, get_BoolValue, set_BoolValue, ToString));
};

class JsonElementList final : public JsonElement
{
public:
    cv::List<JsonElement*>* items = cv::New<cv::List<JsonElement*>>();

    void AddWithKey(cv::Str key, JsonElement* element) override;
    JsonElement* GetAt(int32_t index) override;
    void SetAt(int32_t index, JsonElement* element) override;
    JsonElement* GetByKey(cv::Str key) override;
    void SetByKey(cv::Str key, JsonElement* element) override;
    int32_t get_Count() override { return items->get_Count(); }
    void Append(JsonElement* element) override { items->Add(element); }
    JsonElement* RemoveAt(int32_t index) override;
    JsonElement* RemoveElement(JsonElement* element) override;
    cv::List<JsonElement*>* get_Children() override;
    using JsonElement::ToText;
    cv::Str ToText(cv::Str indent) override;
    JsonElementList* get_AsList() override { return this; }
    void WriteBinary(JsonBinaryWriter& writer) override;

    CV_CLASS(JsonElementList, JsonElement, CV_NONSERIALIZED(items));
};

class JsonElementMap final : public JsonElement
{
public:
    cv::Dictionary<cv::Str, JsonElement*>* entries = cv::New<cv::Dictionary<cv::Str, JsonElement*>>();

    // An empty or null key adds the element under a fresh random identifier's 36-character text.
    void AddWithKey(cv::Str key, JsonElement* element) override;
    JsonElement* GetAt(int32_t index) override;
    void SetAt(int32_t index, JsonElement* element) override;
    JsonElement* GetByKey(cv::Str key) override;
    void SetByKey(cv::Str key, JsonElement* element) override;
    int32_t get_Count() override { return entries->get_Count(); }
    JsonElement* RemoveByKey(cv::Str key) override;
    JsonElement* RemoveAt(int32_t index) override;
    JsonElement* RemoveElement(JsonElement* element) override;
    cv::List<JsonElement*>* get_Children() override;
    using JsonElement::ToText;
    cv::Str ToText(cv::Str indent) override;
    JsonElementMap* get_AsMap() override { return this; }
    void WriteBinary(JsonBinaryWriter& writer) override;

    // The index of the index-th live entry in the dictionary's entry array (-1 when out of range).
    int32_t EntrySlot(int32_t index) const;
    // Visits the entries in enumeration order.
    template <class F>
    void ForEachEntry(F visit) const
    {
        if (entries->entries == nullptr)
            return;
        auto* slots = entries->entries->Elements();
        for (int32_t i = 0; i < entries->count; ++i)
            if (slots[i].hashCode >= 0)
                visit(slots[i].key, slots[i].value);
    }

    CV_CLASS(JsonElementMap, JsonElement, CV_NONSERIALIZED(entries));
};

class JsonElementText final : public JsonElement
{
public:
    cv::Str text;

    JsonElementText() = default;
    explicit JsonElementText(cv::Str value) : text(value) {}
    explicit JsonElementText(int32_t value) { JsonElement::set_IntValue(value); }
    explicit JsonElementText(float value) { JsonElement::set_FloatValue(value); }
    explicit JsonElementText(double value) { JsonElement::set_DoubleValue(value); }
    explicit JsonElementText(bool value) { JsonElement::set_BoolValue(value); }

    cv::Str get_Text() override { return text; }
    void set_Text(cv::Str value) override { text = value; }
    using JsonElement::ToText;
    cv::Str ToText(cv::Str indent) override;
    void WriteBinary(JsonBinaryWriter& writer) override;

    CV_CLASS(JsonElementText, JsonElement, CV_NONSERIALIZED(text));
};

// A value that does not exist yet at a place of its owner (a list: appended; a map or placeholder:
// under the key). The first write attaches the value made for it and forgets the owner; a later
// write through the same placeholder does nothing.
class JsonElementPlaceholder final : public JsonElement
{
public:
    JsonElement* owner = nullptr;
    cv::Str key;

    JsonElementPlaceholder() = default;
    explicit JsonElementPlaceholder(JsonElement* ownerElement) : owner(ownerElement) {}
    JsonElementPlaceholder(JsonElement* ownerElement, cv::Str keyText) : owner(ownerElement), key(keyText) {}

    void Attach(JsonElement* element);
    JsonElement* GetAt(int32_t index) override;
    JsonElement* GetByKey(cv::Str keyText) override;
    void SetAt(int32_t index, JsonElement* element) override;
    void Append(JsonElement* element) override;
    void SetByKey(cv::Str keyText, JsonElement* element) override;
    void AddWithKey(cv::Str keyText, JsonElement* element) override;
    int32_t get_IntValue() override;
    void set_IntValue(int32_t value) override;
    float get_FloatValue() override;
    void set_FloatValue(float value) override;
    double get_DoubleValue() override;
    void set_DoubleValue(double value) override;
    bool get_BoolValue() override;
    void set_BoolValue(bool value) override;
    JsonElementList* get_AsList() override;
    JsonElementMap* get_AsMap() override;
    using JsonElement::ToText;
    cv::Str ToText(cv::Str indent) override;

    CV_CLASS(JsonElementPlaceholder, JsonElement, CV_NONSERIALIZED(owner, key));
};

// A plain record of a name and its text parameters, as JsonRecordConverter reads them.
class NamedParameterRecord final : public System::Object
{
public:
    cv::Str name;
    cv::Dictionary<cv::Str, cv::Str>* parameters = nullptr;

    NamedParameterRecord() = default;
    NamedParameterRecord(cv::Str nameText, cv::Dictionary<cv::Str, cv::Str>* map) : name(nameText), parameters(map) {}

    CV_CLASS(NamedParameterRecord, System::Object, CV_NONSERIALIZED(name, parameters));
};

class JsonRecordConverter final
{
public:
    static constexpr char16_t kNameKey[] = u"name";
    static constexpr char16_t kParametersKey[] = u"parameters";

    // A list of maps, one a record (its name under "name", its parameters' map under
    // "parameters" when it has any); null for a null or empty list.
    static JsonElementList* RecordsToJson(cv::List<NamedParameterRecord*>* records);
    // A map of text elements; null for a null or empty map.
    static JsonElementMap* MapToJson(cv::Dictionary<cv::Str, cv::Str>* map);
};

class JsonText final
{
public:
    static JsonElement* Parse(cv::Str text) { return JsonElement::Parse(text); }
};

// Registers the element library's classes into the game's image.
void RegisterJsonElementClasses(cv::Image* image);
}  // namespace Game
