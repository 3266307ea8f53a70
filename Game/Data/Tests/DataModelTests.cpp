// The stat block and bonus kinds, growth totals, the code and name tables and packed rows.
#include <gtest/gtest.h>

#include <string>

#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Model/CodeNameTables.h"
#include "Game/Data/Model/GrowthBonusTotals.h"
#include "Game/Data/Model/PackedRows.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Common/Tests/GameTestClasses.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// Checks the small classes the game's data is built on by calling them directly and comparing
// exact results. The fixture prepares the runtime before a test body runs, and the tests then
// build their own blocks, totals and records, so they share no objects and can run in any order.
// Much of the work is in the edges: names and codes without a match, null arguments, integer
// wrap-around, and rows with too few, too many or unreadable cells.
class DataModelTest : public ::testing::Test
{
protected:
    // Runs once per test, so EnsureRuntime has to bear repeated calls within one process.
    void SetUp() override { GameTests::EnsureRuntime(); }
};

cv::Str StatText(const System::String* text) { return RowText(text); }

TEST_F(DataModelTest, NewBlockIsZeroAndIndexChecked)
{
    auto* block = cv::New<StatBlock>();
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
        EXPECT_EQ(block->GetAt(i), 0.0f) << i;
    EXPECT_EQ(block->get_Battle50(), 0.0f);
    // Exceptions are thrown as pointers here, so EXPECT_THROW has to name the pointer type; naming
    // the class itself would not match.
    EXPECT_THROW(block->GetAt(51), System::IndexOutOfRangeException*);
    EXPECT_THROW(block->GetAt(-1), System::IndexOutOfRangeException*);
    // 2.5 has an exact float form, so the plain equality checks need no tolerance.
    block->set_PrimaryAll(2.5f);
    EXPECT_EQ(block->GetAt(47), 2.5f) << "the property and the index name one element";
    block->Clear();
    EXPECT_EQ(block->get_PrimaryAll(), 0.0f);
}

TEST_F(DataModelTest, SumAndDifference)
{
    auto* a = cv::New<StatBlock>();
    auto* b = cv::New<StatBlock>();
    a->set_Primary1(1.5f);
    b->set_Primary1(2.0f);
    b->set_Battle50(-3.0f);
    // With one operand null, the result is the other operand itself and not a copy, so writing to
    // such a result changes the operand.
    EXPECT_EQ(StatBlock::Sum(nullptr, b), b);
    EXPECT_EQ(StatBlock::Sum(a, nullptr), a);
    // With both operands present a new block is made: 1.5 + 2.0 = 3.5 in one element, 0 + -3.0 =
    // -3.0 in another.
    StatBlock* sum = StatBlock::Sum(a, b);
    EXPECT_NE(sum, a);
    EXPECT_NE(sum, b);
    EXPECT_EQ(sum->get_Primary1(), 3.5f);
    EXPECT_EQ(sum->get_Battle50(), -3.0f);
    EXPECT_EQ(a->get_Primary1(), 1.5f) << "the operands stay";
    EXPECT_EQ(b->get_Primary1(), 2.0f);
    EXPECT_EQ(StatBlock::Difference(a, nullptr), a);
    // The second operand is taken from the first: 1.5 - 2.0 = -0.5.
    EXPECT_EQ(StatBlock::Difference(a, b)->get_Primary1(), -0.5f);
}

TEST_F(DataModelTest, AddKindValue)
{
    auto* block = cv::New<StatBlock>();
    // One call of AddKindValue: the element is filled with the value, then the kind is applied to
    // the base.
    struct Case
    {
        int32_t kind;
        int32_t element;  // -1: none set
        float value;
        int32_t base;
        int32_t expected;
    };
    // The float is cut to a whole number before it is added: base 10 with -2.9 gives 10 - 2 = 8,
    // while cutting the sum 7.1 would give 7. The kinds listed with element -1 give 0 and not the
    // base.
    const Case cases[] = {
        {1, 47, 2.9f, 10, 12},   {1, 47, -2.9f, 10, 8},     {6, -1, 0, 10, 0},        {0, -1, 0, 10, 0},
        {-3, -1, 0, 10, 0},      {36, -1, 0, 10, 0},        {27, -1, 0, 10, 0},       {34, -1, 0, 10, 0},
        {35, 49, 1.0f, 1, 2},    {12, 3, 7.99f, 0, 7},      {28, 42, 100.0f, 5, 105}, {30, 24, 0.5f, 4, 4},
        {2, 0, 1.0f, INT32_MAX, INT32_MIN},  // wraps around, never signed overflow
    };
    for (const Case& c : cases)
    {
        // The cases share one block, so a value left by the case before could otherwise leak into
        // this one.
        block->Clear();
        if (c.element >= 0)
            (*block->values)[c.element] = c.value;
        EXPECT_EQ(block->AddKindValue(c.kind, c.base), c.expected) << "kind " << c.kind;
    }
}

TEST_F(DataModelTest, NamesResolveToTheirElements)
{
    auto* block = cv::New<StatBlock>();
    // A default string reads as 0, and writing under it or under an unknown name is silently
    // ignored; the loop below proves that no element changed.
    EXPECT_EQ(block->GetByName(cv::Str()), 0.0f);
    block->SetByName(cv::Str(), 1.0f);
    block->SetByName(cv::Str("no such stat"), 1.0f);
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
        EXPECT_EQ(block->GetAt(i), 0.0f);
    // Every name writes the element it reads, and the element table decides which.
    for (const StatTexts::NameRow& row : StatTexts::kElementNames)
    {
        // Several names can share an element, so without this the 4.0 of an earlier name could
        // hide a failed write.
        block->Clear();
        block->SetByName(StatText(row.text), 4.0f);
        EXPECT_EQ(block->GetAt(row.value), 4.0f) << Utf8(StatText(row.text));
        EXPECT_EQ(block->GetByName(StatText(row.text)), 4.0f);
    }
    struct Pair
    {
        const System::String* a;
        const System::String* b;
        int32_t element;
    };
    // Two different names lead to one element in these pairs, so an element number does not lead
    // back to a single name.
    const Pair pairs[] = {{&StatTexts::kStat43, &StatTexts::kStat01, 0},
                          {&StatTexts::kStat36, &StatTexts::kStat49, 38},
                          {&StatTexts::kStat35, &StatTexts::kStat48, 37}};
    for (const Pair& p : pairs)
    {
        EXPECT_EQ(StatBlock::ElementOfName(StatText(p.a)), p.element);
        EXPECT_EQ(StatBlock::ElementOfName(StatText(p.b)), p.element);
    }
    for (const StatTexts::NameRow& row : StatTexts::kElementNames)
        EXPECT_TRUE(row.value != 14 && row.value != 20 && row.value != 43) << "elements without a name";
    // No match is -1 because 0 is a real element. The kind lookups can use 0 for that, as their
    // kinds start at 1.
    EXPECT_EQ(StatBlock::ElementOfName(cv::Str("BONUS_STR")), -1) << "ordinal comparison";
}

TEST_F(DataModelTest, BonusKinds)
{
    // The round trip also proves the kind names distinct: if two kinds shared a name, one of them
    // would come back as the other.
    for (int32_t kind = 1; kind <= BonusKindNames::kKindCount; ++kind)
        EXPECT_EQ(BonusKindNames::FromName(BonusKindNames::NameOf(kind)), kind);
    EXPECT_EQ(BonusKindNames::FromName(cv::Str()), 0);
    EXPECT_EQ(BonusKindNames::FromName(StatText(&StatTexts::kStat01)), 0) << "an element-only name";
    EXPECT_EQ(Utf8(BonusKindNames::NameOf(36)), "");
    const int32_t excluded[] = {0, 6, 7, 8, 19, 20, 21, 22, 23, 24, 25, 26, 29, 34};
    for (int32_t kind : excluded)
        EXPECT_FALSE(BonusKindNames::IsIncluded(kind)) << kind;
    // IsIncluded rejects a list of kinds and does not check that a kind exists: -1 and 1000 pass,
    // and so does 36, which has no name.
    const int32_t included[] = {-1, 1, 5, 9, 18, 27, 28, 30, 33, 35, 36, 1000};
    for (int32_t kind : included)
        EXPECT_TRUE(BonusKindNames::IsIncluded(kind)) << kind;
    EXPECT_EQ(BonusKindNames::OfRecord(nullptr), 0);
    auto* node = cv::New<FeatureUnlockRecord>();
    node->statKey = BonusKindNames::NameOf(18);
    EXPECT_EQ(BonusKindNames::OfRecord(node), 18);
}

TEST_F(DataModelTest, GrowthTotals)
{
    auto* totals = cv::New<GrowthBonusTotals>();
    // The amount is base + perLevel * (level - 1), so level 1 adds the bare 10.
    EXPECT_TRUE(totals->AddAmount(3, 10, 5, 1));
    EXPECT_EQ(totals->total3, 10);
    // Level 4 adds 10 + 5 * 3 = 25 to the 10 already there, which makes 35.
    EXPECT_TRUE(totals->AddAmount(3, 10, 5, 4));
    EXPECT_EQ(totals->total3, 35);
    // A level of 0 and kinds outside 1 to 8 are refused with false, and the total stays at 35.
    EXPECT_FALSE(totals->AddAmount(3, 10, 5, 0));
    EXPECT_FALSE(totals->AddAmount(9, 10, 5, 1));
    EXPECT_FALSE(totals->AddAmount(0, 10, 5, 1));
    EXPECT_EQ(totals->total3, 35);
    // INT32_MAX + 1 * (2 - 1) goes one past the top and lands on INT32_MIN.
    EXPECT_TRUE(totals->AddAmount(8, INT32_MAX, 1, 2)) << "wraps around";
    EXPECT_EQ(totals->total8, INT32_MIN);
    totals->Clear();
    EXPECT_EQ(Utf8(JsonUtil::Serialize(totals)),
              R"({"total1":0,"total2":0,"total3":0,"total4":0,"total5":0,"total6":0,"total7":0,"total8":0})");

    auto* row = cv::New<GrowthRow>();
    row->kindName = StatText(&StatTexts::kGrowth4);
    row->baseAmount = 7;
    row->perLevel = 3;
    // Level 0 gives 7 + 3 * -1 = 4 here, where AddAmount refuses that level.
    EXPECT_EQ(GrowthBonusTotals::ValueAt(row, 0), 4) << "no level check";
    EXPECT_EQ(GrowthBonusTotals::ValueAt(nullptr, 3), 0);
    // The constructor adds the row at once, under the kind its name stands for: 7 + 3 * 2 = 13.
    auto* made = cv::New<GrowthBonusTotals>(row, 3);
    EXPECT_EQ(made->total4, 13);
    EXPECT_FALSE(made->Add(nullptr, 3));
    EXPECT_EQ(Utf8(BonusKindNames::GrowthToBonusName(row->kindName)), Utf8(BonusKindNames::NameOf(15)));
    EXPECT_EQ(Utf8(BonusKindNames::GrowthToBonusName(cv::Str("growth"))), "");
    // The amounts in the row are still 7 and 3, yet a name without a kind makes its value 0.
    row->kindName = cv::Str("other");
    EXPECT_EQ(GrowthBonusTotals::KindOf(row), 0);
    EXPECT_EQ(GrowthBonusTotals::ValueAt(row, 3), 0);
}

TEST_F(DataModelTest, StageCategories)
{
    struct Case
    {
        int32_t id, category;
    };
    // Both ends of a range and the ids next to them are tried. Category 1 has two separate ranges,
    // from 400000 and from 610000, and an id outside the ranges gives 0.
    const Case cases[] = {{400000, 1}, {400999, 1}, {401000, 0}, {610000, 1}, {610999, 1}, {611000, 0},
                          {410999, 0}, {411000, 2}, {411999, 2}, {429999, 0}, {430000, 3}, {434999, 3},
                          {435000, 0}, {-1, 0},     {0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GrowthKindNames::StageCategory(c.id), c.category) << c.id;
        EXPECT_EQ(GrowthKindNames::IsCategory1Or3(c.id), c.category == 1 || c.category == 3) << c.id;
        EXPECT_EQ(GrowthKindNames::IsCategory2(c.id), c.category == 2) << c.id;
    }
}

TEST_F(DataModelTest, CodeAndNameTables)
{
    for (int32_t code : {1, 2, 3, 4, 100})
        EXPECT_EQ(CodeNameTableA::FromName(CodeNameTableA::ToName(code)), code);
    EXPECT_EQ(Utf8(CodeNameTableA::ToName(5)), "");
    EXPECT_EQ(CodeNameTableA::FromName(cv::Str()), 0);
    EXPECT_TRUE(CodeNameTableA::IsBasicCode(4));
    // Code 100 has a name in this table but is not basic, so a known name does not imply a basic
    // code.
    EXPECT_FALSE(CodeNameTableA::IsBasicCode(100));
    EXPECT_EQ(CodeNameTableB::FromName(StatText(&StatTexts::kCode07)), 2);
    EXPECT_EQ(Utf8(CodeNameTableC::ToName(100)), Utf8(StatText(&StatTexts::kCode15)));
    EXPECT_EQ(Utf8(CodeNameTableC::ToName(7)), "");
    // The table has a hole at 6 between named codes, and codes outside it give an empty text and
    // do not throw.
    EXPECT_NE(Utf8(CodeNameTableD::ToName(5)), "");
    EXPECT_EQ(Utf8(CodeNameTableD::ToName(6)), "");
    EXPECT_NE(Utf8(CodeNameTableD::ToName(7)), "");
    EXPECT_EQ(Utf8(CodeNameTableD::ToName(13)), "");
    EXPECT_EQ(Utf8(CodeNameTableD::ToName(-1)), "");
    EXPECT_EQ(Utf8(BonusKindNames::IndexName(9)), Utf8(StatText(&StatTexts::kCode31)));
    EXPECT_EQ(Utf8(BonusKindNames::IndexName(3)), "");
    EXPECT_EQ(Utf8(BonusKindNames::SlotName(4)), "");

    struct Scope
    {
        cv::Str scope, subScope;
        int32_t code;
    };
    // kCode36 needs its sub-scope: with kCode38 it gives 3, with none or with kCode40 it gives 0.
    // kCode06 and kCode43 get their codes with the sub-scope left empty.
    const Scope scopes[] = {
        {cv::Str(), cv::Str(), 0},
        {StatText(&StatTexts::kCode06), cv::Str(), 1},
        {StatText(&StatTexts::kCode36), StatText(&StatTexts::kCode38), 3},
        {StatText(&StatTexts::kCode36), cv::Str(), 0},
        {StatText(&StatTexts::kCode36), StatText(&StatTexts::kCode40), 0},
        {StatText(&StatTexts::kCode43), cv::Str(), 8},
        {cv::Str("elsewhere"), cv::Str(), 0},
    };
    for (const Scope& s : scopes)
        EXPECT_EQ(BonusKindNames::ScopeCode(s.scope, s.subScope), s.code);

    EXPECT_EQ(Utf8(BonusKindNames::EffectToBonusName(StatText(&StatTexts::kCode44))), Utf8(StatText(&StatTexts::kCode44)));
    // Two effects lead to the name of kind 12, so the mapping cannot be turned round.
    EXPECT_EQ(Utf8(BonusKindNames::EffectToBonusName(StatText(&StatTexts::kCode46))), Utf8(BonusKindNames::NameOf(12)));
    EXPECT_EQ(Utf8(BonusKindNames::EffectToBonusName(StatText(&StatTexts::kCode63))), Utf8(BonusKindNames::NameOf(12)));
    EXPECT_EQ(Utf8(BonusKindNames::EffectToBonusName(StatText(&StatTexts::kCode64))), Utf8(BonusKindNames::NameOf(29)));
    EXPECT_EQ(Utf8(BonusKindNames::EffectToBonusName(cv::Str())), "");
    EXPECT_EQ(Utf8(BonusKindNames::EffectToBonusName(cv::Str("effect"))), "");
}

// Cells keep the order given, and a record reads them by position, so the order of the arguments
// decides which field gets which text.
PackedRow* Row(std::initializer_list<System::Object*> cells)
{
    auto* row = cv::New<PackedRow>();
    for (System::Object* cell : cells)
        row->cells->Add(cell);
    return row;
}
System::Object* Cell(const char* text) { return cv::Str(text).Get(); }

TEST_F(DataModelTest, PackedRows)
{
    auto* a = cv::New<PackedRecordA>();
    // 40000000000 does not fit in 32 bits, so this also proves that id1 is read as a 64-bit
    // number. The row ends after five cells, which leaves value4 at 0.
    a->FromRow(Row({Cell("40000000000"), Cell("7"), Cell("1"), cv::BoxValue(true), Cell("")}));
    EXPECT_EQ(a->id1, 40000000000);
    EXPECT_EQ(a->id2, 7);
    EXPECT_EQ(a->value1, 1);
    EXPECT_EQ(a->value2, 1) << "a boolean cell";
    EXPECT_EQ(a->value3, 0) << "an empty cell";
    EXPECT_EQ(a->value4, 0);

    auto* b = cv::New<PackedRecordA>();
    b->id1 = 5;
    // The record has twelve fields, so "12" at index 11 fills the last one and "13" and "14" have
    // no field to go to.
    auto* fourteen = Row({Cell("x"), Cell("2"), Cell("3"), Cell("4"), Cell("5"), Cell("6"), Cell("7"), Cell("8"),
                          Cell("9"), Cell("10"), Cell("11"), Cell("12"), Cell("13"), Cell("14")});
    b->FromRow(fourteen);
    EXPECT_EQ(b->id1, 5) << "a cell that is not a number leaves its field";
    EXPECT_EQ(b->id2, 2) << "and the next cells are still read";
    EXPECT_EQ(b->value10, 12) << "cells past the last field are ignored";
    EXPECT_EQ(b->GetField(12), nullptr);
    // The box has to be opened as the type the field holds: 32 bits for the values, 64 bits for
    // the ids.
    EXPECT_EQ(cv::UnboxAs<int32_t>(b->GetField(11)), 12);
    EXPECT_EQ(cv::UnboxAs<int64_t>(b->GetField(1)), 2);
    // An index outside the fields has to be ignored without throwing.
    b->SetField(-1, Cell("9"));
    EXPECT_THROW(b->FromRow(nullptr), System::NullReferenceException*);

    auto* copy = cv::New<PackedRecordA>();
    copy->FromRow(b->ToRow());
    // Comparing the JSON texts checks the serialized fields in one step.
    EXPECT_EQ(Utf8(JsonUtil::Serialize(copy)), Utf8(JsonUtil::Serialize(b)));

    auto* texts = cv::New<PackedRecordB>();
    texts->FromRow(Row({Cell("9"), Cell("1"), Cell("2"), Cell("3"), Cell("4"), Cell("5"), Cell("6"), Cell("7"),
                        Cell("8"), Cell("first"), Cell("second")}));
    EXPECT_EQ(texts->value8, 8);
    EXPECT_EQ(Utf8(texts->text2), "second");
    auto* again = cv::New<PackedRecordB>();
    again->FromRow(texts->ToRow());
    EXPECT_EQ(Utf8(JsonUtil::Serialize(again)), Utf8(JsonUtil::Serialize(texts)));
    // Both texts have to be set before ToRow is called; a new record has none.
    EXPECT_THROW(cv::New<PackedRecordB>()->ToRow(), System::NullReferenceException*) << "an absent text";
}
}  // namespace
