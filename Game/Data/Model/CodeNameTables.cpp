#include "Game/Data/Model/CodeNameTables.h"

#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Model/StatTexts.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
using namespace StatTexts;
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

constexpr CodeRow kTableA[] = {{&kCode01, 1}, {&kCode02, 2}, {&kCode03, 3}, {&kCode04, 4}, {&kCode05, 100}};
constexpr CodeRow kTableB[] = {{&kCode06, 1}, {&kCode07, 2}};
constexpr CodeRow kTableC[] = {{&kCode08, 0},  {&kCode09, 1},  {&kCode10, 2},  {&kCode11, 3},
                               {&kCode12, 4},  {&kCode13, 5},  {&kCode14, 6},  {&kCode15, 100}};
constexpr Text kTableD[] = {&kCode16, &kCode17, &kCode18, &kCode19, &kCode20, &kCode21, nullptr,
                            &kCode22, &kCode23, &kCode24, &kCode25, &kCode26, &kCode27};
constexpr Text kIndexNames[] = {&kCode28, &kCode29, &kCode30, nullptr, nullptr,
                                nullptr,  nullptr,  nullptr,  nullptr, &kCode31};
constexpr Text kSlotNames[] = {&kCode32, &kCode33, &kCode34, &kCode35};

// EffectToBonusName: key text -> either the key itself (kind 0) or a bonus kind's name.
struct EffectRow
{
    Text key;
    int32_t kind;
};
constexpr EffectRow kEffects[] = {
    {&kCode44, 0},  {&kCode45, 13}, {&kCode46, 12}, {&kCode47, 2},  {&kCode48, 3},  {&kCode49, 4},  {&kCode50, 10},
    {&kCode51, 11}, {&kCode52, 15}, {&kCode53, 17}, {&kCode54, 16}, {&kCode55, 14}, {&kCode56, 20}, {&kCode57, 6},
    {&kCode58, 0},  {&kCode59, 0},  {&kCode60, 0},  {&kCode61, 7},  {&kCode62, 1},  {&kCode63, 12}, {&kCode64, 29},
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
    if (scope == RowText(&kCode06))
        return 1;
    if (scope == RowText(&kCode36))
    {
        if (subScope.IsNull())
            return 0;
        constexpr CodeRow subScopes[] = {{&kCode37, 2}, {&kCode38, 3}, {&kCode39, 4}};
        return CodeOf(subScopes, subScope);
    }
    constexpr CodeRow scopes[] = {{&kCode40, 5}, {&kCode41, 6}, {&kCode42, 7}, {&kCode43, 8}};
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
        for (const NameRow& row : kGrowthNames)
            made->set_Item(RowText(row.text), row.value);
        s.growthIndex = made;
    }
    int32_t kind = 0;
    if (!s.growthIndex->TryGetValue(growthName, kind))
        return cv::EmptyString();
    return NameOf(kGrowthBonusKinds[kind - 1]);
}
}  // namespace Game
