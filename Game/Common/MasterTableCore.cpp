/*
 * Stores the rows of one data table and applies JSON patches to them. Keys and rows are two
 * parallel lists joined by position, while byId finds a record by its id alone, so an added row
 * has to enter all three. Build calls Construct, then Init, then Constructed; the collections do
 * not exist before Construct. A patch goes from the deserializer through CheckPatch, which raises
 * on a bad value, and is stored only after that, so a refused patch leaves the rows as they were.
 */
#include "Game/Common/MasterTableCore.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Game/Common/Json/JsonUtil.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "Kits/Corvic/Metadata.h"

namespace Game
{
namespace
{
std::atomic<TableConstructedHook> g_TableConstructed{nullptr};

// A record's id, sub-key and number; false for a record without IMasterRecord.
bool ReadKeys(System::Object* record, int32_t& id, int32_t& subKey, int32_t& number)
{
    IMasterRecord* keys = cv::As<IMasterRecord>(record);
    if (keys == nullptr)
        return false;
    id = keys->GetId();
    subKey = keys->GetSubKey();
    number = keys->GetNumber();
    return true;
}

// Visits the instance fields of a record's class chain.
template <class Visit>
void ForEachField(const cv::Class* klass, Visit visit)
{
    // Starts at the record's own class and climbs to its parents, so inherited fields are visited
    // after its own. Static fields are left out because their offset does not lead into the
    // instance.
    for (; klass != nullptr; klass = klass->parent)
        for (uint32_t i = 0; i < klass->fieldCount; ++i)
            if ((klass->fields[i].flags & cv::kFieldAttrStatic) == 0)
                visit(klass->fields[i]);
}

bool IsInt32(const cv::Field& field) { return field.type != nullptr && field.type->elementKind == cv::ElementKind::I4; }

int32_t& IntAt(System::Object* record, const cv::Field& field)
{
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(record) + field.offset);
}

bool EndsWith(const char* text, const char* suffix)
{
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    // The length test comes first, since text + n - m would otherwise point before the text. For
    // "dropCountMax" and "CountMax" n is 12 and m is 8, so the comparison starts at the fifth
    // character.
    return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

[[noreturn]] void Refuse(const cv::Class* recordType, const std::string& what)
{
    const std::string message = std::string("Patch of ") + recordType->name + " refused: " + what;
    cv::Throw(cv::NewException(JsonException::StaticClass(), message.c_str()));
}

// Texts that a patch left null (a JSON null) become the empty text: the tables' users compare
// and split them.
void FillNullTexts(System::Object* record, const cv::Class* recordType)
{
    ForEachField(recordType, [record](const cv::Field& field) {
        if (field.type == nullptr || field.type->elementKind != cv::ElementKind::String)
            return;
        auto* slot = reinterpret_cast<System::String**>(reinterpret_cast<char*>(record) + field.offset);
        if (*slot == nullptr)
            *slot = cv::EmptyString();
    });
}

// The sum of a record's weights (its int fields named weight...), refusing a negative one and a
// negative stock; a count maximum of INT_MAX refused (its users draw from [min, max + 1)), as is
// the minimum of a count, percent or price range (...CountMin, ...PercentMin, priceMin) above the
// maximum of the same name. Other ranges keep what their readers make of a reversed one.
int64_t CheckRecord(System::Object* record, const cv::Class* recordType, int32_t id)
{
    // 64 bits wide, so that adding many 32-bit weights does not wrap before CheckPatch compares
    // the total: two weights of 2,000,000,000 make 4,000,000,000 here.
    int64_t weights = 0;
    // The ranges by name (the text before "Min" / "Max"): a record has few. A name with only one
    // of the two is no range.
    std::unordered_map<std::string, std::pair<std::optional<int32_t>, std::optional<int32_t>>> ranges;
    // Count and Percent may follow any prefix, but the price must be the whole name: "priceMin" is
    // checked and "salePriceMin" is not.
    auto checked = [](const char* name, const char* end) {
        return EndsWith(name, (std::string("Count") + end).c_str()) ||
               EndsWith(name, (std::string("Percent") + end).c_str()) ||
               std::strcmp(name, (std::string("price") + end).c_str()) == 0;
    };
    // Collects both bounds before comparing, because the two fields may be declared in either
    // order or in different classes of the chain. Cutting three letters gives the shared key:
    // "dropCountMin" and "dropCountMax" both become "dropCount".
    ForEachField(recordType, [&](const cv::Field& field) {
        if (IsInt32(field) && checked(field.name, "Min"))
            ranges[std::string(field.name, std::strlen(field.name) - 3)].first = IntAt(record, field);
        else if (IsInt32(field) && checked(field.name, "Max"))
            ranges[std::string(field.name, std::strlen(field.name) - 3)].second = IntAt(record, field);
    });
    for (const auto& [name, range] : ranges)
        if (range.first && range.second && *range.first > *range.second)
            Refuse(recordType, name + "Min " + std::to_string(*range.first) + " of id " + std::to_string(id) +
                                   " is above " + name + "Max " + std::to_string(*range.second));
    ForEachField(recordType, [&](const cv::Field& field) {
        if (!IsInt32(field))
            return;
        const int32_t value = IntAt(record, field);
        // A prefix match on six letters: "weight" and "weightRare" are summed, "totalWeight" is
        // not.
        if (std::strncmp(field.name, "weight", 6) == 0)
        {
            if (value < 0)
                Refuse(recordType, std::string(field.name) + " " + std::to_string(value) + " of id " +
                                       std::to_string(id) + " is negative");
            weights += value;
        }
        else if (std::strcmp(field.name, "stock") == 0 && value < 0)
            Refuse(recordType, "stock " + std::to_string(value) + " of id " + std::to_string(id) + " is negative");
        else if (EndsWith(field.name, "CountMax") && value == INT32_MAX)
            Refuse(recordType, std::string(field.name) + " of id " + std::to_string(id) + " is " +
                                   std::to_string(value) + ", past the largest count");
    });
    return weights;
}
}  // namespace

void SetTableConstructedHook(TableConstructedHook hook) { g_TableConstructed.store(hook); }

void MasterTableCore::Construct(cv::Class* recordType)
{
    VEXRA_ASSERT(recordType != nullptr);
    m_RecordClass = recordType;
    name = cv::Str(recordType->name);
    keys = cv::New<cv::List<MasterKeyEntry*>>();
    rows = cv::New<cv::List<System::Object*>>();
    byId = cv::New<cv::Dictionary<int32_t, System::Object*>>();
}

void MasterTableCore::Constructed()
{
    if (TableConstructedHook hook = g_TableConstructed.load())
        hook(name);
}

// Empties the three collections together but keeps the collection objects and the record class, so
// the table can be filled again without another Construct.
void MasterTableCore::Clear()
{
    VEXRA_ASSERT_MSG(rows != nullptr, "the table is constructed");
    ++m_Version;
    keys->Clear();
    rows->Clear();
    byId->Clear();
}

int32_t MasterTableCore::Count() { return rows->get_Count(); }

bool MasterTableCore::Exists(int32_t id) { return GetRecord(id) != nullptr; }

bool MasterTableCore::ExistsByNumber(int32_t number) { return GetRecordByNumber(number) != nullptr; }

// Stores a new row, or returns false with nothing changed. With id 7 stored, adding id 8 with
// sub-key 7 is refused, as is a second id 7; a sub-key of 0 skips that test.
bool MasterTableCore::AddRecord(int32_t id, int32_t subKey, int32_t number, System::Object* record)
{
    VEXRA_ASSERT_MSG(byId != nullptr, "the table is constructed");
    if (id == 0)
        return false;
    if (subKey != 0 && Exists(subKey))
        return false;
    // ContainsKey instead of Exists: an id stored with a null record is still taken, though Exists
    // answers false for it.
    if (byId->ContainsKey(id))
        return false;
    byId->set_Item(id, record);
    ++m_Version;
    auto* entry = cv::New<MasterKeyEntry>();
    entry->id = id;
    entry->subKey = subKey;
    entry->number = number;
    keys->Add(entry);
    rows->Add(record);
    return true;
}

bool MasterTableCore::AddOrReplaceRecord(int32_t id, int32_t subKey, int32_t number, System::Object* record)
{
    VEXRA_ASSERT_MSG(byId != nullptr, "the table is constructed");
    if (!byId->ContainsKey(id))
        return AddRecord(id, subKey, number, record);
    // byId leads to the record but not to its position, so the key list is searched. Replacing in
    // place keeps the row's position, and with it the insertion order that GetRecordAt and
    // GetRecordByNumber depend on.
    const int32_t count = keys->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        MasterKeyEntry* entry = (*keys)[i];
        if (entry->id == id)
        {
            entry->subKey = subKey;
            entry->number = number;
            rows->set_Item(i, record);
            break;
        }
    }
    byId->set_Item(id, record);
    ++m_Version;
    return true;
}

System::Object* MasterTableCore::GetRecord(int32_t id)
{
    System::Object* record = nullptr;
    return byId->TryGetValue(id, record) ? record : nullptr;
}

System::Object* MasterTableCore::GetRecordByNumber(int32_t number)
{
    const int32_t count = keys->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if ((*keys)[i]->number == number)
            return (*rows)[i];
    return nullptr;
}

System::Object* MasterTableCore::GetRecordAt(int32_t index)
{
    if (index < 0 || index >= rows->get_Count())
        return nullptr;
    return (*rows)[index];
}

cv::Str MasterTableCore::GetRecordJsonCore(int32_t id)
{
    System::Object* record = GetRecord(id);
    if (record == nullptr)
        return cv::EmptyString();
    return JsonUtil::Serialize(record);
}

cv::Str MasterTableCore::GetAllJsonCore() { return JsonUtil::Serialize(rows); }

// Raises before the callers store anything. It also writes to the patch's records, filling their
// null texts, and passes over the same entries that the mergers do not store: null ones, ones
// without keys and ones with id 0.
void MasterTableCore::CheckPatch(System::Object* const* records, int32_t count)
{
    // The weights of a table are summed by its pools' draws: the rows that stay and the patch's
    // rows together must fit 32 bits.
    std::unordered_set<int32_t> replaced;
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t id = 0, subKey = 0, number = 0;
        if (records[i] == nullptr || !ReadKeys(records[i], id, subKey, number) || id == 0)
            continue;
        FillNullTexts(records[i], m_RecordClass);
        total += CheckRecord(records[i], m_RecordClass, id);
        replaced.insert(id);
    }
    // Negative weights have been refused by now, so a total of 0 means that the patch carries no
    // weight at all and cannot raise the table's sum; the stored rows need no pass.
    if (total == 0)
        return;
    const int32_t stored = keys->get_Count();
    // Leaves out the rows about to be replaced, whose old weights no longer count. With id 1 at
    // weight 40 and id 2 at 60, a patch giving id 2 weight 100 totals 100 + 40 = 140.
    for (int32_t i = 0; i < stored; ++i)
        if (replaced.count((*keys)[i]->id) == 0)
            total += CheckRecord((*rows)[i], m_RecordClass, (*keys)[i]->id);
    if (total > INT32_MAX)
        Refuse(m_RecordClass, "the weights add up to " + std::to_string(total) + ", past the largest total");
}

bool MasterTableCore::MergeRecordJsonCore(cv::Str json)
{
    System::Object* record = JsonUtil::DeserializeAs(json, m_RecordClass);
    int32_t id = 0, subKey = 0, number = 0;
    if (record == nullptr || !ReadKeys(record, id, subKey, number) || id == 0)
        return false;
    CheckPatch(&record, 1);
    return AddOrReplaceRecord(id, subKey, number, record);
}

int32_t MasterTableCore::MergeAllJsonCore(cv::Str json)
{
    auto* list = static_cast<System::Array*>(JsonUtil::DeserializeAs(json, cv::GetArrayClass(m_RecordClass)));
    if (list == nullptr)
        return 0;
    int32_t count = 0;
    System::Object* const* records = static_cast<System::Object* const*>(list->Data());
    CheckPatch(records, list->Length());
    // The rows' positions by id, made once when the first stored id is replaced, so that a patch
    // replacing many rows does not search the key list once per row.
    std::unordered_map<int32_t, int32_t> positions;
    bool indexed = false;
    for (int32_t i = 0; i < list->Length(); ++i)
    {
        int32_t id = 0, subKey = 0, number = 0;
        if (records[i] == nullptr || !ReadKeys(records[i], id, subKey, number) || id == 0)
            continue;
        ++count;
        if (!byId->ContainsKey(id))
        {
            // A row added before the index exists needs no entry, since building the index later
            // finds it in the key list. Once built, the index must learn of each new row, or an id
            // repeated in the same patch would be missing in positions.at.
            if (AddRecord(id, subKey, number, records[i]) && indexed)
                positions[id] = keys->get_Count() - 1;
            continue;
        }
        if (!indexed)
        {
            for (int32_t k = 0; k < keys->get_Count(); ++k)
                positions.emplace((*keys)[k]->id, k);
            indexed = true;
        }
        const int32_t at = positions.at(id);
        MasterKeyEntry* entry = (*keys)[at];
        entry->subKey = subKey;
        entry->number = number;
        rows->set_Item(at, records[i]);
        byId->set_Item(id, records[i]);
    }
    return count;
}
}  // namespace Game
