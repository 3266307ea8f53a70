/*
 * Implements an in-memory tree of lists, maps, texts and placeholders and turns it into JSON text.
 * The base element's methods mostly do nothing or give empty results, and subclasses override what
 * they support. Scalars live as text, so typed setters format through set_Text and typed getters
 * parse get_Text. A failed lookup in a list, or by key in a map, hands back a placeholder that
 * knows its owner; the first write or typed read through it sends a new element up the chain of
 * owners. The text writer and the descendant walk use their own stack and raise a fault at
 * kMaxDepth.
 */
#include "Game/Scene/Json/JsonElement.h"

#include <cfloat>
#include <string>

#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/Corvic/Scanned.h"

namespace Game
{
namespace
{
constexpr char16_t kJsonBaseText[] = u"JsonElement";
constexpr char16_t kJsonIndentUnit[] = u"  ";

[[noreturn]] void RaiseJsonElementFault(const char* message)
{
    cv::Throw(cv::NewException(JsonElementException::StaticClass(), message));
}

cv::Str JsonUnits(const std::u16string& units) { return cv::NewString(units.data(), static_cast<int32_t>(units.size())); }

void AppendEscaped(std::u16string& out, const cv::Str& text)
{
    const int32_t length = text.Length();
    const char16_t* units = length > 0 ? text.Chars() : nullptr;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = units[i];
        switch (c)
        {
            case u'\\': out += u"\\\\"; break;
            case u'"': out += u"\\\""; break;
            case u'\n': out += u"\\n"; break;
            case u'\r': out += u"\\r"; break;
            case u'\t': out += u"\\t"; break;
            case u'\b': out += u"\\b"; break;
            case u'\f': out += u"\\f"; break;
            default: out += c; break;
        }
    }
}

// A leaf's text: a text element quoted and escaped, a placeholder (or null) nothing, the base
// element its fixed text.
void AppendLeaf(std::u16string& out, JsonElement* element)
{
    // Exact class tests are used here because asking a placeholder for its list, map or a typed
    // value would attach something to the tree while it is being written.
    if (element == nullptr || element->GetClass() == JsonElementPlaceholder::StaticClass())
        return;
    if (element->GetClass() == JsonElementText::StaticClass())
    {
        // A text element comes out quoted even when it holds a number or boolean: parsing {"a":1}
        // and writing it back gives {"a":"1"}.
        out += u'"';
        AppendEscaped(out, static_cast<JsonElementText*>(element)->text);
        out += u'"';
        return;
    }
    out += kJsonBaseText;
}

// One open container of the text writer: its next item (list) or entry slot (map), where its own
// text starts and its nesting level.
struct JsonTextFrame
{
    JsonElement* container;
    // `next` counts items in a list but raw entry slots in a map, freed slots included; `start` is
    // the output length before the opening bracket.
    int32_t next;
    size_t start;
    int32_t level;
};

// Writes a list or map and everything below it without recursion. The separator goes before an
// item when the container's text so far is longer than its opening (two units compact, three
// indented), so a leading placeholder's empty text takes none.
void WriteContainer(std::u16string& out, JsonElement* root, const cv::Str& indent, bool indented)
{
    std::u16string baseIndent;
    if (indented && indent.Length() > 0)
        baseIndent.assign(indent.Chars(), static_cast<size_t>(indent.Length()));
    auto indentOf = [&](int32_t level) {
        std::u16string text = baseIndent;
        for (int32_t i = 0; i < level; ++i)
            text += kJsonIndentUnit;
        return text;
    };
    cv::ScannedVector<JsonTextFrame> stack;
    auto open = [&](JsonElement* container, int32_t level) {
        // Levels 0 to 511 may open, so 512 nested containers pass and the next one raises. A
        // container that holds itself reaches the same limit instead of looping for ever.
        if (level >= JsonElement::kMaxDepth)
            RaiseJsonElementFault(JsonElement::kTooDeep);
        stack.push_back(JsonTextFrame{container, 0, out.size(), level});
        out += container->get_AsList() != nullptr ? u'[' : u'{';
    };
    open(root, 0);
    const size_t longestOpening = indented ? 3 : 2;
    while (!stack.empty())
    {
        // The reference is good until the next push or pop, which may move or remove the frame;
        // that is why the level is copied before the stack changes.
        JsonTextFrame& frame = stack.back();
        JsonElement* child = nullptr;
        JsonElementMap* map = frame.container->get_AsMap();
        cv::Str key;
        bool more = false;
        if (map == nullptr)
        {
            cv::List<JsonElement*>* items = static_cast<JsonElementList*>(frame.container)->items;
            if (frame.next < items->get_Count())
            {
                child = (*items)[frame.next++];
                more = true;
            }
        }
        else if (map->entries->entries != nullptr)
        {
            auto* slots = map->entries->entries->Elements();
            // A removed entry keeps its slot with a negative hash code, so the walk steps over
            // such slots before it tests for the end.
            while (frame.next < map->entries->count && slots[frame.next].hashCode < 0)
                ++frame.next;
            if (frame.next < map->entries->count)
            {
                key = slots[frame.next].key;
                child = slots[frame.next].value;
                ++frame.next;
                more = true;
            }
        }
        if (!more)
        {
            const bool isList = map == nullptr;
            const int32_t level = frame.level;
            stack.pop_back();
            if (indented)
            {
                out += u'\n';
                out += indentOf(level);
            }
            out += isList ? u']' : u'}';
            continue;
        }
        // In compact form the opening bracket alone is one unit, so the first item gets no comma.
        // After ["a" the length is 4, more than 2, and a comma goes before the next item; even an
        // item "" or [] already makes it 3.
        if (out.size() - frame.start > longestOpening)
            out += u',';
        const int32_t level = frame.level;
        if (indented)
        {
            out += u'\n';
            out += indentOf(level + 1);
        }
        if (map != nullptr)
        {
            out += u'"';
            AppendEscaped(out, key);
            out += indented ? u"\": " : u"\":";
        }
        if (JsonElement::IsContainer(child))
            open(child, level + 1);
        else
            AppendLeaf(out, child);
    }
}

cv::Str ContainerText(JsonElement* container, const cv::Str& indent, bool indented)
{
    std::u16string out;
    WriteContainer(out, container, indent, indented);
    return JsonUnits(out);
}

cv::Str JsonTrueText() { return CV_LIT(u"true"); }
cv::Str JsonFalseText() { return CV_LIT(u"false"); }

// Gives the parsers a readable pointer even for an empty text. The result tells whether there was
// any unit, which get_BoolValue uses as its fallback.
bool TextOrEmpty(cv::Str text, const char16_t*& units, int32_t& length)
{
    length = text.Length();
    units = length > 0 ? text.Chars() : u"";
    return length > 0;
}
}  // namespace

// --- The base element ---

void JsonElement::AddWithKey(cv::Str, JsonElement*) {}
JsonElement* JsonElement::GetAt(int32_t) { return nullptr; }
void JsonElement::SetAt(int32_t, JsonElement*) {}
JsonElement* JsonElement::GetByKey(cv::Str) { return nullptr; }
void JsonElement::SetByKey(cv::Str, JsonElement*) {}
cv::Str JsonElement::get_Text() { return cv::EmptyString(); }
void JsonElement::set_Text(cv::Str) {}
int32_t JsonElement::get_Count() { return 0; }
// Maps inherit this version, so appending to a map goes through its AddWithKey with an empty key
// and ends up under a generated one. Lists and placeholders override it.
void JsonElement::Append(JsonElement* element) { AddWithKey(cv::EmptyString(), element); }
JsonElement* JsonElement::RemoveByKey(cv::Str) { return nullptr; }
JsonElement* JsonElement::RemoveAt(int32_t) { return nullptr; }
JsonElement* JsonElement::RemoveElement(JsonElement* element) { return element; }
cv::List<JsonElement*>* JsonElement::get_Children() { return cv::New<cv::List<JsonElement*>>(); }
cv::Str JsonElement::ToText(cv::Str) { return CV_LIT(kJsonBaseText); }
JsonElementList* JsonElement::get_AsList() { return nullptr; }
JsonElementMap* JsonElement::get_AsMap() { return nullptr; }
void JsonElement::WriteBinary(JsonBinaryWriter&) {}

int32_t JsonElement::get_IntValue()
{
    const char16_t* units;
    int32_t length;
    TextOrEmpty(get_Text(), units, length);
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    if (!cv::ParseInteger(units, length, negative, magnitude, overflow) || overflow)
        return 0;
    // The negative range reaches one further than the positive: "-2147483648" has magnitude
    // 0x80000000 and is accepted, while "2147483648" reads as 0.
    if (negative ? magnitude > uint64_t{0x80000000} : magnitude > uint64_t{0x7FFFFFFF})
        return 0;
    // Negating in 64 bits keeps the smallest value representable before the narrowing; negating it
    // as a 32-bit integer would overflow.
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}

void JsonElement::set_IntValue(int32_t value) { set_Text(cv::DecimalText(value)); }

float JsonElement::get_FloatValue()
{
    const double value = get_DoubleValue();
    // A double beyond the float range gives 0 instead of infinity, for instance "1e39". NaN fails
    // both comparisons and passes through.
    if (value > FLT_MAX || value < -FLT_MAX)
        return 0.0f;
    return static_cast<float>(value);
}

void JsonElement::set_FloatValue(float value) { set_Text(cv::ToText(cv::BoxValue(value))); }

double JsonElement::get_DoubleValue()
{
    const char16_t* units;
    int32_t length;
    TextOrEmpty(get_Text(), units, length);
    double result = 0.0;
    bool overflow = false;
    if (!cv::ParseDouble(units, length, result, overflow) || overflow)
        return 0.0;
    return result;
}

void JsonElement::set_DoubleValue(double value) { set_Text(cv::ToText(cv::BoxValue(value))); }

bool JsonElement::get_BoolValue()
{
    const char16_t* units;
    int32_t length;
    // A text that does not parse as a boolean counts as true as soon as it has one unit; an empty
    // one falls back to false.
    const bool nonEmpty = TextOrEmpty(get_Text(), units, length);
    bool result = false;
    if (cv::ParseBoolean(units, length, result))
        return result;
    return nonEmpty;
}

// The lower case forms matter beyond display: the binary writer stores a Bool only when the text
// equals one of them exactly.
void JsonElement::set_BoolValue(bool value) { set_Text(value ? JsonTrueText() : JsonFalseText()); }

// The null indent selects compact output; an empty but non-null indent still gives indented text,
// without a prefix.
cv::Str JsonElement::ToText() { return ToText(cv::Str()); }

cv::List<JsonElement*>* JsonElement::get_Descendants()
{
    auto* result = cv::New<cv::List<JsonElement*>>();
    // Pre-order without recursion: the children are pushed in reverse so the first comes out first.
    cv::ScannedVector<std::pair<JsonElement*, int32_t>> pending;
    auto pushChildren = [&](JsonElement* element, int32_t level) {
        if (level >= kMaxDepth)
            RaiseJsonElementFault(kTooDeep);
        cv::List<JsonElement*>* children = element->get_Children();
        for (int32_t i = children->get_Count() - 1; i >= 0; --i)
            pending.emplace_back((*children)[i], level + 1);
    };
    pushChildren(this, 0);
    while (!pending.empty())
    {
        auto [element, level] = pending.back();
        pending.pop_back();
        // Null children are listed too but not entered. For [1,[2],3] the result is 1, the inner
        // list, 2, 3.
        result->Add(element);
        if (element != nullptr)
            pushChildren(element, level);
    }
    return result;
}

JsonElement* JsonElement::FromText(cv::Str text) { return cv::New<JsonElementText>(text); }

bool JsonElement::Equal(JsonElement* element, System::Object* other)
{
    if (other == nullptr)
        return element == nullptr || element->GetClass() == JsonElementPlaceholder::StaticClass();
    return static_cast<System::Object*>(element) == other;
}

cv::Str JsonElement::TextOf(JsonElement* element)
{
    if (Equal(element, nullptr))
        return cv::Str();
    return element->get_Text();
}

bool JsonElement::IsContainer(const JsonElement* element)
{
    if (element == nullptr)
        return false;
    const cv::Class* klass = element->GetClass();
    return klass == JsonElementList::StaticClass() || klass == JsonElementMap::StaticClass();
}

cv::Str JsonElement::EscapeText(cv::Str text)
{
    std::u16string out;
    AppendEscaped(out, text);
    return JsonUnits(out);
}

// --- Lists ---

void JsonElementList::AddWithKey(cv::Str, JsonElement* element) { items->Add(element); }

JsonElement* JsonElementList::GetAt(int32_t index)
{
    if (index >= 0 && index < items->get_Count())
        return (*items)[index];
    // The placeholder remembers the list but not the index: on a list of two, writing through
    // GetAt(9) appends at index 2.
    return cv::New<JsonElementPlaceholder>(this);
}

void JsonElementList::SetAt(int32_t index, JsonElement* element)
{
    if (index >= 0 && index < items->get_Count())
        (*items)[index] = element;
    else
        items->Add(element);
}

JsonElement* JsonElementList::GetByKey(cv::Str) { return cv::New<JsonElementPlaceholder>(this); }
void JsonElementList::SetByKey(cv::Str, JsonElement* element) { items->Add(element); }

JsonElement* JsonElementList::RemoveAt(int32_t index)
{
    if (index < 0 || index >= items->get_Count())
        return nullptr;
    JsonElement* removed = (*items)[index];
    items->RemoveAt(index);
    return removed;
}

JsonElement* JsonElementList::RemoveElement(JsonElement* element)
{
    // Compares references and removes the first match only. The element comes back whether or not
    // it was found, unlike the map's version, which returns null when nothing matches.
    for (int32_t i = 0; i < items->get_Count(); ++i)
        if ((*items)[i] == element)
        {
            items->RemoveAt(i);
            break;
        }
    return element;
}

cv::List<JsonElement*>* JsonElementList::get_Children()
{
    auto* children = cv::New<cv::List<JsonElement*>>();
    for (JsonElement* item : *items)
        children->Add(item);
    return children;
}

cv::Str JsonElementList::ToText(cv::Str indent) { return ContainerText(this, indent, !indent.IsNull()); }

// --- Maps ---

void JsonElementMap::AddWithKey(cv::Str key, JsonElement* element)
{
    // A generated key gives keyless elements distinct entries; under the empty string, each one
    // would replace the last.
    if (cv::Str::IsNullOrEmpty(key))
        entries->set_Item(System::Guid::NewGuid().ToString(), element);
    else
        entries->set_Item(key, element);
}

int32_t JsonElementMap::EntrySlot(int32_t index) const
{
    // Turns a position among live entries into a raw slot by counting. With slot 0 live, 1 freed
    // and 2 live, index 1 gives 2, because the short circuit skips `live++` on the freed slot.
    // Looping over indexes is therefore quadratic; ForEachEntry walks once.
    if (index < 0 || index >= entries->get_Count() || entries->entries == nullptr)
        return -1;
    auto* slots = entries->entries->Elements();
    for (int32_t i = 0, live = 0; i < entries->count; ++i)
        if (slots[i].hashCode >= 0 && live++ == index)
            return i;
    return -1;
}

JsonElement* JsonElementMap::GetAt(int32_t index)
{
    const int32_t slot = EntrySlot(index);
    // Out of range gives null here, not a placeholder as lists do, so a caller must test the
    // result before chaining.
    return slot < 0 ? nullptr : entries->entries->Elements()[slot].value;
}

void JsonElementMap::SetAt(int32_t index, JsonElement* element)
{
    const int32_t slot = EntrySlot(index);
    if (slot >= 0)
        entries->set_Item(entries->entries->Elements()[slot].key, element);
}

JsonElement* JsonElementMap::GetByKey(cv::Str key)
{
    JsonElement* value = nullptr;
    if (!key.IsNull() && entries->TryGetValue(key, value))
        return value;
    // Nothing is stored yet; the entry appears on the first write. A null key stays null and leads
    // to a generated one.
    return cv::New<JsonElementPlaceholder>(this, key);
}

void JsonElementMap::SetByKey(cv::Str key, JsonElement* element)
{
    // Only a null key is turned into a generated one; the empty string is stored as a real key,
    // which AddWithKey would not do.
    if (key.IsNull())
        AddWithKey(key, element);
    else
        entries->set_Item(key, element);
}

JsonElement* JsonElementMap::RemoveByKey(cv::Str key)
{
    JsonElement* value = nullptr;
    if (key.IsNull() || !entries->TryGetValue(key, value))
        return nullptr;
    entries->Remove(key);
    return value;
}

JsonElement* JsonElementMap::RemoveAt(int32_t index)
{
    const int32_t slot = EntrySlot(index);
    if (slot < 0)
        return nullptr;
    // Key and value are taken out before Remove, which frees the slot they are read from.
    const cv::Str key = entries->entries->Elements()[slot].key;
    JsonElement* value = entries->entries->Elements()[slot].value;
    entries->Remove(key);
    return value;
}

JsonElement* JsonElementMap::RemoveElement(JsonElement* element)
{
    cv::Str found;
    // The visitor cannot stop the walk, so testing `found` for null keeps the first match; this
    // works because the map's own methods store no null key. Removal waits until the walk is over,
    // as it changes the slots being visited. A null argument matches an entry holding null or a
    // placeholder.
    ForEachEntry([&](const cv::Str& key, JsonElement* value) {
        if (found.IsNull() && Equal(value, element))
            found = key;
    });
    if (found.IsNull())
        return nullptr;
    entries->Remove(found);
    return element;
}

cv::List<JsonElement*>* JsonElementMap::get_Children()
{
    auto* children = cv::New<cv::List<JsonElement*>>();
    ForEachEntry([&](const cv::Str&, JsonElement* value) { children->Add(value); });
    return children;
}

cv::Str JsonElementMap::ToText(cv::Str indent) { return ContainerText(this, indent, !indent.IsNull()); }

// --- Texts ---

cv::Str JsonElementText::ToText(cv::Str)
{
    std::u16string out;
    AppendLeaf(out, this);
    return JsonUnits(out);
}

// --- Placeholders ---

void JsonElementPlaceholder::Attach(JsonElement* element)
{
    // The owner is cleared before the element is handed over, so each placeholder attaches at most
    // one. If the owner is itself a placeholder, it builds a container and attaches that in turn:
    // for keys c then d, setting 2 first makes a map with d and then stores that map under c.
    JsonElement* target = owner;
    if (target == nullptr)
        return;
    owner = nullptr;
    if (key.IsNull())
        target->Append(element);
    else
        target->AddWithKey(key, element);
}

// Without a key the new placeholder will write through Append, which makes this one a list; a
// keyed child makes it a map.
JsonElement* JsonElementPlaceholder::GetAt(int32_t) { return cv::New<JsonElementPlaceholder>(this); }
JsonElement* JsonElementPlaceholder::GetByKey(cv::Str keyText) { return cv::New<JsonElementPlaceholder>(this, keyText); }

void JsonElementPlaceholder::SetAt(int32_t, JsonElement* element) { Append(element); }

void JsonElementPlaceholder::Append(JsonElement* element)
{
    auto* list = cv::New<JsonElementList>();
    list->Append(element);
    Attach(list);
}

void JsonElementPlaceholder::SetByKey(cv::Str keyText, JsonElement* element) { AddWithKey(keyText, element); }

void JsonElementPlaceholder::AddWithKey(cv::Str keyText, JsonElement* element)
{
    auto* map = cv::New<JsonElementMap>();
    map->AddWithKey(keyText, element);
    Attach(map);
}

int32_t JsonElementPlaceholder::get_IntValue()
{
    // A typed read also writes: the missing place receives a zero text, so reading an absent key
    // adds it to the tree. get_Text is not overridden and leaves the tree alone.
    Attach(cv::New<JsonElementText>(int32_t{0}));
    return 0;
}
void JsonElementPlaceholder::set_IntValue(int32_t value) { Attach(cv::New<JsonElementText>(value)); }
float JsonElementPlaceholder::get_FloatValue()
{
    Attach(cv::New<JsonElementText>(0.0f));
    return 0.0f;
}
void JsonElementPlaceholder::set_FloatValue(float value) { Attach(cv::New<JsonElementText>(value)); }
double JsonElementPlaceholder::get_DoubleValue()
{
    Attach(cv::New<JsonElementText>(0.0));
    return 0.0;
}
void JsonElementPlaceholder::set_DoubleValue(double value) { Attach(cv::New<JsonElementText>(value)); }
bool JsonElementPlaceholder::get_BoolValue()
{
    Attach(cv::New<JsonElementText>(false));
    return false;
}
void JsonElementPlaceholder::set_BoolValue(bool value) { Attach(cv::New<JsonElementText>(value)); }

JsonElementList* JsonElementPlaceholder::get_AsList()
{
    // The list is created even when the caller just wants to look, which is why the writers ask
    // IsContainer first. A second call on the same placeholder returns a fresh list that belongs
    // to no tree, so keep the first result.
    auto* list = cv::New<JsonElementList>();
    Attach(list);
    return list;
}

JsonElementMap* JsonElementPlaceholder::get_AsMap()
{
    auto* map = cv::New<JsonElementMap>();
    Attach(map);
    return map;
}

cv::Str JsonElementPlaceholder::ToText(cv::Str) { return cv::EmptyString(); }

// --- Converters ---

JsonElementList* JsonRecordConverter::RecordsToJson(cv::List<NamedParameterRecord*>* records)
{
    if (records == nullptr || records->get_Count() == 0)
        return nullptr;
    auto* list = cv::New<JsonElementList>();
    for (NamedParameterRecord* record : *records)
    {
        auto* map = cv::New<JsonElementMap>();
        map->AddWithKey(CV_LIT(kNameKey), cv::New<JsonElementText>(record->name));
        // MapToJson returns null when there are no parameters, and then the key is left out rather
        // than written with an empty map.
        if (JsonElementMap* parameters = MapToJson(record->parameters))
            map->AddWithKey(CV_LIT(kParametersKey), parameters);
        list->Append(map);
    }
    return list;
}

JsonElementMap* JsonRecordConverter::MapToJson(cv::Dictionary<cv::Str, cv::Str>* map)
{
    if (map == nullptr || map->get_Count() == 0)
        return nullptr;
    auto* result = cv::New<JsonElementMap>();
    map->ForEach(
        [&](const cv::Str& key, const cv::Str& value) { result->AddWithKey(key, cv::New<JsonElementText>(value)); });
    return result;
}

void RegisterJsonElementClasses(cv::Image* image)
{
    cv::RegisterClass<JsonElementException>(image);
    cv::RegisterClass<JsonElement>(image);
    cv::RegisterClass<JsonElementList>(image);
    cv::RegisterClass<JsonElementMap>(image);
    cv::RegisterClass<JsonElementText>(image);
    cv::RegisterClass<JsonElementPlaceholder>(image);
    cv::RegisterClass<NamedParameterRecord>(image);
}
}  // namespace Game
