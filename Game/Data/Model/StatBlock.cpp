/*
 * Holds float stats in one array and reaches an element by name, through a map, or by bonus kind,
 * through the StatTexts::kKinds table. The element and kind name maps are each built on their
 * first lookup and shared through class-level statics. A failed lookup gives -1 for an element and
 * 0 for a kind, and the element readers and writers test for it before indexing.
 */
#include "Game/Data/Model/StatBlock.h"

#include "Game/Common/Conversions.h"
#include "Game/Common/MasterTable.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Model/StatTexts.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct StatStatics
{
    cv::Dictionary<cv::Str, int32_t>* elementByName = nullptr;
    cv::Dictionary<cv::Str, int32_t>* kindByName = nullptr;
};
StatStatics& StatState() { return cv::Statics<StatStatics>(); }

// Looks a name up in a lazily built map of (text, value) rows.
template <size_t N, class Row>
bool Lookup(cv::Dictionary<cv::Str, int32_t>*& map, const Row (&rows)[N], cv::Str name, int32_t& value)
{
    if (name.IsNull())
        return false;
    if (map == nullptr)
    {
        auto* made = cv::New<cv::Dictionary<cv::Str, int32_t>>();
        for (const Row& row : rows)
            made->set_Item(RowText(row.text), row.value);
        // The map parameter refers to the static's own pointer, so this keeps the map for later
        // calls; it is set last so that a half-filled map is never stored.
        map = made;
    }
    return map->TryGetValue(name, value);
}
}  // namespace

StatBlock::StatBlock() : values(cv::Array<float>::New(kCount)) {}

void StatBlock::Clear()
{
    for (float& v : *values)
        v = 0;
}

// The result can be an operand itself, so writing to it may change that operand; two null operands
// give null.
StatBlock* StatBlock::Sum(StatBlock* a, StatBlock* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    auto* sum = cv::New<StatBlock>();
    for (int32_t i = 0; i < a->values->Length(); ++i)
        (*sum->values)[i] = (*a->values)[i] + (*b->values)[i];
    return sum;
}

StatBlock* StatBlock::Difference(StatBlock* a, StatBlock* b)
{
    if (b == nullptr)
        return a;
    if (a == nullptr)
        return b;
    auto* difference = cv::New<StatBlock>();
    for (int32_t i = 0; i < a->values->Length(); ++i)
        (*difference->values)[i] = (*a->values)[i] - (*b->values)[i];
    return difference;
}

// The table is read at kind - 1 (kind 12 reads kKinds[11]), so its rows must stay in kind order.
int32_t StatBlock::ElementOfKind(int32_t kind)
{
    if (kind < 1 || kind > BonusKindNames::kKindCount)
        return -1;
    return StatTexts::kKinds[kind - 1].element;
}

int32_t StatBlock::AddKindValue(int32_t kind, int32_t baseValue)
{
    const int32_t element = ElementOfKind(kind);
    if (element < 0)
        return 0;
    // The element is truncated before the addition: 100 with 7.9 gives 107, and with -7.9 gives
    // 93.
    return WrapToInt32(int64_t{baseValue} + TruncToInt32((*values)[element]));
}

int32_t StatBlock::ElementOfName(cv::Str name)
{
    // Index 0 is a real element, so a miss needs -1; kinds start at 1, which leaves 0 free for a
    // miss in FromName.
    int32_t element = -1;
    return Lookup(StatState().elementByName, StatTexts::kElementNames, name, element) ? element : -1;
}

float StatBlock::GetByName(cv::Str name)
{
    const int32_t element = ElementOfName(name);
    return element < 0 ? 0.0f : (*values)[element];
}

void StatBlock::SetByName(cv::Str name, float value)
{
    const int32_t element = ElementOfName(name);
    if (element >= 0)
        (*values)[element] = value;
}

int32_t BonusKindNames::FromName(cv::Str name)
{
    int32_t kind = 0;
    return Lookup(StatState().kindByName, StatTexts::kKindNames, name, kind) ? kind : 0;
}

cv::Str BonusKindNames::NameOf(int32_t kind)
{
    if (kind < 1 || kind > kKindCount)
        return cv::EmptyString();
    return RowText(StatTexts::kKinds[kind - 1].name);
}

int32_t BonusKindNames::OfRecord(FeatureUnlockRecord* record) { return record == nullptr ? 0 : FromName(record->statKey); }

bool BonusKindNames::IsIncluded(int32_t kind)
{
    // The range test keeps the table read in bounds; outside it 0 gives false, while 36 or -1
    // gives true.
    if (kind < 1 || kind > kKindCount)
        return kind != 0;
    return StatTexts::kKinds[kind - 1].included;
}
}  // namespace Game
