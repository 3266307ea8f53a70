#include "Game/Data/Model/CodeNameTables.h"

#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Model/StatTexts.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
using Text = const System::String*;

struct CodeRow
{
    Text text;
    int32_t code;
};
// Finds the code of a text, or the text of a code, in a fixed row list.
template <size_t N>
int32_t CodeOf(const CodeRow (&rows)[N], cv::Str name)
{
    if (name.IsNull())
        return 0;
    for (const CodeRow& row : rows)
        if (name == RowText(row.text))
            return row.code;
    return 0;
}
template <size_t N>
cv::Str TextOf(const CodeRow (&rows)[N], int32_t code)
{
    for (const CodeRow& row : rows)
        if (row.code == code)
            return RowText(row.text);
    return cv::EmptyString();
}

constexpr CodeRow kTableA[] = {{&StatTexts::kCode01, 1}, {&StatTexts::kCode02, 2}, {&StatTexts::kCode03, 3},
                               {&StatTexts::kCode04, 4}, {&StatTexts::kCode05, 100}};
constexpr CodeRow kTableB[] = {{&StatTexts::kCode06, 1}, {&StatTexts::kCode07, 2}};
constexpr CodeRow kTableC[] = {{&StatTexts::kCode08, 0}, {&StatTexts::kCode09, 1}, {&StatTexts::kCode10, 2},
                               {&StatTexts::kCode11, 3}, {&StatTexts::kCode12, 4}, {&StatTexts::kCode13, 5},
                               {&StatTexts::kCode14, 6}, {&StatTexts::kCode15, 100}};
constexpr Text kTableD[] = {&StatTexts::kCode16, &StatTexts::kCode17, &StatTexts::kCode18, &StatTexts::kCode19,
                            &StatTexts::kCode20, &StatTexts::kCode21, nullptr,             &StatTexts::kCode22,
                            &StatTexts::kCode23, &StatTexts::kCode24, &StatTexts::kCode25, &StatTexts::kCode26,
                            &StatTexts::kCode27};
constexpr Text kIndexNames[] = {&StatTexts::kCode28, &StatTexts::kCode29, &StatTexts::kCode30, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, &StatTexts::kCode31};
constexpr Text kSlotNames[] = {&StatTexts::kCode32, &StatTexts::kCode33, &StatTexts::kCode34, &StatTexts::kCode35};

// EffectToBonusName: key text -> either the key itself (kind 0) or a bonus kind's name.
struct EffectRow
{
    Text key;
    int32_t kind;
};
constexpr EffectRow kEffects[] = {
    {&StatTexts::kCode44, 0},  {&StatTexts::kCode45, 13}, {&StatTexts::kCode46, 12}, {&StatTexts::kCode47, 2},
    {&StatTexts::kCode48, 3},  {&StatTexts::kCode49, 4},  {&StatTexts::kCode50, 10}, {&StatTexts::kCode51, 11},
    {&StatTexts::kCode52, 15}, {&StatTexts::kCode53, 17}, {&StatTexts::kCode54, 16}, {&StatTexts::kCode55, 14},
    {&StatTexts::kCode56, 20}, {&StatTexts::kCode57, 6},  {&StatTexts::kCode58, 0},  {&StatTexts::kCode59, 0},
    {&StatTexts::kCode60, 0},  {&StatTexts::kCode61, 7},  {&StatTexts::kCode62, 1},  {&StatTexts::kCode63, 12},
    {&StatTexts::kCode64, 29},
};

struct CodeStatics
{
    cv::Dictionary<cv::Str, int32_t>* effectIndex = nullptr;
    cv::Dictionary<cv::Str, int32_t>* growthIndex = nullptr;
};

template <size_t N>
cv::Str FromArray(const Text (&texts)[N], int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(N) || texts[index] == nullptr)
        return cv::EmptyString();
    return RowText(texts[index]);
}
}  // namespace

int32_t CodeNameTableA::FromName(cv::Str name) { return CodeOf(kTableA, name); }
cv::Str CodeNameTableA::ToName(int32_t code) { return TextOf(kTableA, code); }
int32_t CodeNameTableB::FromName(cv::Str name) { return CodeOf(kTableB, name); }
cv::Str CodeNameTableC::ToName(int32_t code) { return TextOf(kTableC, code); }
cv::Str CodeNameTableD::ToName(int32_t index) { return FromArray(kTableD, index); }

cv::Str BonusKindNames::IndexName(int32_t index) { return FromArray(kIndexNames, index); }
cv::Str BonusKindNames::SlotName(int32_t index) { return FromArray(kSlotNames, index); }

int32_t BonusKindNames::ScopeCode(cv::Str scope, cv::Str subScope)
{
    if (scope.IsNull())
        return 0;
    if (scope == RowText(&StatTexts::kCode06))
        return 1;
    if (scope == RowText(&StatTexts::kCode36))
    {
        if (subScope.IsNull())
            return 0;
        constexpr CodeRow subScopes[] = {{&StatTexts::kCode37, 2}, {&StatTexts::kCode38, 3}, {&StatTexts::kCode39, 4}};
        return CodeOf(subScopes, subScope);
    }
    constexpr CodeRow scopes[] = {{&StatTexts::kCode40, 5}, {&StatTexts::kCode41, 6}, {&StatTexts::kCode42, 7},
                                  {&StatTexts::kCode43, 8}};
    return CodeOf(scopes, scope);
}

cv::Str BonusKindNames::EffectToBonusName(cv::Str name)
{
    if (name.IsNull())
        return cv::EmptyString();
    CodeStatics& s = cv::Statics<CodeStatics>();
    if (s.effectIndex == nullptr)
    {
        auto* made = cv::New<cv::Dictionary<cv::Str, int32_t>>();
        for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kEffects) / sizeof(kEffects[0])); ++i)
            made->set_Item(RowText(kEffects[i].key), i);
        s.effectIndex = made;
    }
    int32_t at = 0;
    if (!s.effectIndex->TryGetValue(name, at))
        return cv::EmptyString();
    const EffectRow& row = kEffects[at];
    return row.kind == 0 ? cv::Str(RowText(row.key)) : NameOf(row.kind);
}

cv::Str BonusKindNames::GrowthToBonusName(cv::Str growthName)
{
    if (growthName.IsNull())
        return cv::EmptyString();
    CodeStatics& s = cv::Statics<CodeStatics>();
    if (s.growthIndex == nullptr)
    {
        auto* made = cv::New<cv::Dictionary<cv::Str, int32_t>>();
        for (const StatTexts::NameRow& row : StatTexts::kGrowthNames)
            made->set_Item(RowText(row.text), row.value);
        s.growthIndex = made;
    }
    int32_t kind = 0;
    if (!s.growthIndex->TryGetValue(growthName, kind))
        return cv::EmptyString();
    return NameOf(StatTexts::kGrowthBonusKinds[kind - 1]);
}
}  // namespace Game
