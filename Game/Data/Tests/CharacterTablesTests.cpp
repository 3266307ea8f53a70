// The character tables' compiled-in rows, their readers' rules and the patches they refuse.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

using CharacterTablesTest = GameTests::MasterDataTest;

// Ids non-zero, unique and ascending, id = base + number with numbers 1..N in row order.
TEST_F(CharacterTablesTest, IdsFollowTheirBases)
{
    // The base is one below the first id, so a table's ids run from base + 1 to base + rows:
    // 101000 with 27 rows gives 101001 to 101027.
    struct Case
    {
        const char* table;
        int32_t base, rows;
    };
    const Case cases[] = {
        {"CharacterClassRecord", 101000, 27}, {"CharacterParameterRecord", 105000, 52},
        {"ValueSetRecord", 111000, 605},      {"LevelExpRecord", 104000, 220},
        {"CharacterRarityRecord", 103000, 5}, {"LevelBandRecord", 109000, 5},
        {"LevelFormulaRecord", 106000, 200},
    };
    for (const Case& c : cases)
    {
        // Looking the table up by its record name gives the common base type, so one loop can
        // check seven tables with different record classes.
        MasterTableCore* table = data->GetTableByName(cv::Str(c.table));
        ASSERT_NE(table, nullptr) << c.table;
        // This has to be an ASSERT: the loop below reads positions up to c.rows - 1, and a shorter
        // table must end the test before those reads.
        ASSERT_EQ(table->Count(), c.rows) << c.table;
        for (int32_t i = 0; i < c.rows; ++i)
        {
            auto* record = cv::As<IMasterRecord>(table->GetRecordAt(i));
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->GetNumber(), i + 1) << c.table;
            EXPECT_EQ(record->GetId(), c.base + i + 1) << c.table;
            EXPECT_EQ(record->GetSubKey(), 0);
            // Compares record pointers: the lookup by number must lead to the same object as the
            // lookup by position, not to an equal copy.
            EXPECT_EQ(table->GetRecordByNumber(i + 1), table->GetRecordAt(i)) << c.table;
        }
    }
    // The character table: 99999 + no for numbers 1-60, then 100000 + no for 501-505.
    CharacterTable* characters = data->get_CharacterTable();
    ASSERT_EQ(characters->Count(), 65);
    for (int32_t i = 0; i < 65; ++i)
    {
        CharacterRecord* row = characters->GetAt(i);
        // Position 60 is the first of the late rows: 441 + 60 = 501, and position 64 gives 505.
        // Earlier positions simply count from 1.
        const int32_t no = i < 60 ? i + 1 : 441 + i;
        EXPECT_EQ(row->no, no);
        // Number 1 has id 100000 and number 60 has 100059, while 501 has 100501. The offset is one
        // lower in the first block, so an id can't be turned into a number by a single
        // subtraction.
        EXPECT_EQ(row->id, no <= 60 ? 99999 + no : 100000 + no);
    }
}

// Pins single points of both curves first, then the ends of the level range, then the shape over
// all levels, so that a wrong row between two pinned points can still be noticed.
TEST_F(CharacterTablesTest, LevelExperienceCurves)
{
    struct Case
    {
        int32_t level, expA, expB;
    };
    // The cases sit close together around level 200 because the curves part there: expA stays at
    // 1990050 from 200 to 220, while expB goes on from 439790 to 2578390.
    const Case cases[] = {{1, 0, 0},           {2, 150, 180},         {3, 350, 480},         {4, 650, 750},
                          {5, 1050, 1040},     {10, 4550, 2790},      {50, 122550, 34790},   {100, 495050, 119790},
                          {199, 1970150, 435600}, {200, 1990050, 439790}, {201, 1990050, 460840},
                          {202, 1990050, 490450}, {210, 1990050, 1045090}, {219, 1990050, 2381020},
                          {220, 1990050, 2578390}};
    LevelExpTable* exp = data->get_LevelExpTable();
    for (const Case& c : cases)
    {
        LevelExpRecord* row = exp->GetByNumber(c.level);
        ASSERT_NE(row, nullptr) << c.level;
        EXPECT_EQ(row->id, 104000 + c.level);
        EXPECT_EQ(row->expA, c.expA) << c.level;
        EXPECT_EQ(row->expB, c.expB) << c.level;
    }
    // Levels count from 1 to 220, so the numbers just outside both ends must give null rather than
    // the nearest row.
    EXPECT_EQ(exp->GetByNumber(0), nullptr);
    EXPECT_EQ(exp->GetByNumber(221), nullptr);
    // Get takes an id such as 104220. A level passed to it by mistake finds nothing.
    EXPECT_EQ(exp->Get(220), nullptr) << "ids and levels differ";
    // Both curves only rise (expA stays flat from level 200).
    for (int32_t level = 2; level <= 220; ++level)
    {
        // Greater-or-equal is needed for expA because of its flat part; expB is held to a strict
        // rise, so two neighbouring levels can't share one total.
        EXPECT_GE(exp->GetByNumber(level)->expA, exp->GetByNumber(level - 1)->expA) << level;
        EXPECT_GT(exp->GetByNumber(level)->expB, exp->GetByNumber(level - 1)->expB) << level;
    }
}

TEST_F(CharacterTablesTest, LevelFormulaValueByLevelAndBand)
{
    LevelFormulaTable* formula = data->get_LevelFormulaTable();
    struct Case
    {
        int32_t level, band, value;
    };
    // The second line holds the out-of-range cases: bands 0 and 6 and levels 0, 201 and -1 all
    // read as 0, so a caller gets no error for a bad level or band.
    const Case cases[] = {{1, 1, 251}, {1, 2, 504}, {1, 5, 4025}, {200, 5, 9000}, {200, 1, 450}, {100, 3, 1900},
                          {1, 0, 0},   {1, 6, 0},   {0, 1, 0},    {201, 1, 0},    {-1, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(formula->ValueOf(c.level, c.band), c.value) << c.level << " band " << c.band;
    // A patched row serving another level: the first row in row order whose level matches wins.
    EXPECT_TRUE(formula->MergeRecordJson(cv::Str(R"({"id":106001,"no":1,"level":7,"value1":5})")));
    // The patch moves row 106001 from level 1 to level 7 and sets value1, the column band 1 reads.
    // It stands at position 0, ahead of the other rows, so its 5 is what level 7 now gives.
    EXPECT_EQ(formula->ValueOf(7, 1), 5);
    // The lookup goes by the level field and not by the row's number: row number 1 still exists
    // here, but it no longer answers for level 1.
    EXPECT_EQ(formula->ValueOf(1, 1), 0) << "no row serves level 1 any more";
    EXPECT_EQ(formula->GetAt(0)->id, 106001) << "the replaced row keeps its place";
}

TEST_F(CharacterTablesTest, BandsDrawCapsAndOpenSlots)
{
    LevelBandTable* bands = data->get_LevelBandTable();
    // Bands have a number (3) and an id (109003). GetByNumber takes the first and Get the second;
    // mixing them up gives null, as the next line shows.
    EXPECT_EQ(bands->GetByNumber(3)->id, 109003);
    EXPECT_EQ(bands->Get(3), nullptr);
    // Slots: 1 opens in band 1, 2 in band 3, 3 in band 5; a slot no band reaches counts as open.
    EXPECT_EQ(bands->SlotBand(1), 1);
    EXPECT_EQ(bands->SlotBand(2), 3);
    EXPECT_EQ(bands->SlotBand(3), 5);
    // The result 0 is lower than any real band number, so a check of the form "band at least
    // SlotBand" passes for such a slot.
    EXPECT_EQ(bands->SlotBand(4), 0);
    // The draw's bounds, through draws at both ends of the range.
    static int32_t lastMax = 0;
    // The unary plus turns the lambda into a plain function pointer, which allows no captures.
    // That is why lastMax is static: a static local can be used without capturing it.
    auto low = +[](int32_t min, int32_t max) { lastMax = max; return min; };
    // Returns max - 1 because the upper bound handed to the draw is exclusive; this is the highest
    // value a real draw could give.
    auto high = +[](int32_t, int32_t max) { lastMax = max; return max - 1; };
    struct Case
    {
        int32_t band, low, high;
    };
    // Band 1 must give 21 when the draw returns its lower bound and 39 when it returns its upper
    // bound less one. The ranges of neighbouring bands don't touch: 39 is followed by 41, 79 by
    // 81.
    const Case cases[] = {{1, 21, 39}, {2, 41, 79}, {3, 81, 119}, {4, 121, 159}, {5, 161, 199}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(LevelBandTable::DrawCap(bands->GetByNumber(c.band), 0, low), c.low) << c.band;
        EXPECT_EQ(LevelBandTable::DrawCap(bands->GetByNumber(c.band), 0, high), c.high) << c.band;
        // A cap other than 0 counts as already drawn and comes back unchanged, even where it lies
        // outside the band: 77 is kept for band 1, whose draws end at 39.
        EXPECT_EQ(LevelBandTable::DrawCap(bands->GetByNumber(c.band), 77, high), 77) << "a given cap is kept";
    }
    // capMin equal to capMax, or a patched band whose range is reversed, gives capMin undrawn.
    lastMax = -1;
    EXPECT_TRUE(bands->MergeRecordJson(cv::Str(R"({"id":109001,"no":1,"capMin":30,"capMax":30})")));
    EXPECT_EQ(LevelBandTable::DrawCap(bands->GetByNumber(1), 0, high), 30);
    // The two ends of the 32-bit range, reversed. Working out the width of such a range in 32 bits
    // would overflow, so the order of the bounds has to be tested before any arithmetic.
    EXPECT_TRUE(bands->MergeRecordJson(cv::Str(R"({"id":109001,"no":1,"capMin":2147483647,"capMax":-2147483648})")));
    EXPECT_EQ(LevelBandTable::DrawCap(bands->GetByNumber(1), 0, high), 2147483647);
    EXPECT_EQ(lastMax, -1) << "nothing was drawn";
    // Without a band there is nothing to draw from, and the cap stays 0, the same value that
    // stands for "not drawn yet" in the calls above.
    EXPECT_EQ(LevelBandTable::DrawCap(nullptr, 0, high), 0);
}

TEST_F(CharacterTablesTest, CharacterRows)
{
    CharacterTable* characters = data->get_CharacterTable();
    // The two leader rows first; random picks from index 2 on never give them.
    EXPECT_EQ(characters->GetAt(0)->kind, 5);
    EXPECT_EQ(characters->GetAt(1)->kind, 5);
    // Guards the picks by position: a row of kind 5 inserted further down would become reachable
    // by a pick that starts at index 2.
    for (int32_t i = 2; i < characters->Count(); ++i)
        EXPECT_NE(characters->GetAt(i)->kind, 5) << i;
    struct Spot
    {
        int32_t id, classId, a, b, c, rarityId, skillA, skillB, skillC, variant, category, price;
    };
    // In the row of 100037 the value -1 marks columns that are not pinned. The check below looks
    // at the first base value only and then skips all five of them.
    const Spot spots[] = {
        {100002, 101014, 29, 63, 22, 103003, 312101, 312102, 312103, 2, 0, 2000},
        {100008, 101008, 46, 44, 27, 103002, 312121, 312120, 312119, 5, 0, 2000},
        {100037, 101018, -1, -1, -1, 103003, 312208, 312207, 312206, -1, -1, 2000},
        {100501, 101001, 50, 50, 50, 103001, 0, 0, 0, 1, 1, 100000},
        {100502, 101027, 42, 61, 41, 103005, 312251, 312252, 312253, 4, 0, 3500},
        {100503, 101006, 15, 107, 32, 103002, 312155, 312156, 312157, 4, 1, 3500},
        {100504, 101010, 44, 71, 24, 103003, 312179, 312180, 312181, 4, 0, 3500},
        {100505, 101022, 40, 43, 45, 103004, 312266, 312267, 312268, 3, 1, 3500},
    };
    for (const Spot& s : spots)
    {
        CharacterRecord* row = characters->Get(s.id);
        ASSERT_NE(row, nullptr) << s.id;
        EXPECT_EQ(row->classId, s.classId) << s.id;
        EXPECT_EQ(row->rarityId, s.rarityId) << s.id;
        EXPECT_EQ(row->skillIdA, s.skillA) << s.id;
        EXPECT_EQ(row->skillIdB, s.skillB) << s.id;
        EXPECT_EQ(row->skillIdC, s.skillC) << s.id;
        EXPECT_EQ(row->price, s.price) << s.id;
        // Class, rarity, skills and price were compared for each spot already; only the base
        // values, variant and category depend on this marker.
        if (s.a >= 0)
        {
            EXPECT_EQ(row->baseValueA, s.a) << s.id;
            EXPECT_EQ(row->baseValueB, s.b) << s.id;
            EXPECT_EQ(row->baseValueC, s.c) << s.id;
            EXPECT_EQ(row->variant, s.variant) << s.id;
            EXPECT_EQ(row->category, s.category) << s.id;
        }
    }
    // Second versions share their first version's asset, value set and board (100504: no board).
    const std::pair<int32_t, int32_t> versions[] = {{100501, 100001}, {100502, 100052}, {100503, 100020},
                                                    {100505, 100057}};
    for (const auto& [second, first] : versions)
    {
        EXPECT_EQ(Utf8(characters->Get(second)->assetKey), Utf8(characters->Get(first)->assetKey));
        EXPECT_EQ(Utf8(characters->Get(second)->valueSetKey), Utf8(characters->Get(first)->valueSetKey));
        EXPECT_EQ(Utf8(characters->Get(second)->groupKey), Utf8(characters->Get(first)->groupKey));
        // The name key is the one text that must differ. Other tables find a character by it, so
        // two versions sharing a name key could not be told apart there.
        EXPECT_NE(Utf8(characters->Get(second)->nameKey), Utf8(characters->Get(first)->nameKey));
    }
    EXPECT_EQ(Utf8(characters->Get(100504)->groupKey), "");
    // Base values of the regular rows within their growth row's bounds, their sum in 101-121.
    struct Bounds
    {
        int32_t rarityId, aMin, aMax, bMin, bMax, cMin, cMax;
    };
    // Bounds are chosen by rarity id. For example 100002 has rarity 103003 and values 29, 63 and
    // 22: they fit 23-41, 42-63 and 21-38, and their sum is 114.
    const Bounds bounds[] = {{103002, 31, 49, 36, 52, 20, 37}, {103003, 23, 41, 42, 63, 21, 38},
                             {103004, 20, 34, 30, 46, 35, 48}, {103005, 18, 39, 36, 52, 33, 47}};
    std::set<std::string> names;
    // Starts at 100002 to leave out the two leader rows and stops at 100059, before the second
    // versions: 58 rows.
    for (int32_t id = 100002; id <= 100059; ++id)
    {
        CharacterRecord* row = characters->Get(id);
        names.insert(Utf8(row->nameKey));
        const int32_t sum = row->baseValueA + row->baseValueB + row->baseValueC;
        EXPECT_GE(sum, 101) << id;
        EXPECT_LE(sum, 121) << id;
        // A rarity without an entry in the list matches nothing, so such a row is held to the sum
        // alone.
        for (const Bounds& b : bounds)
            if (b.rarityId == row->rarityId)
            {
                EXPECT_TRUE(row->baseValueA >= b.aMin && row->baseValueA <= b.aMax) << id;
                EXPECT_TRUE(row->baseValueB >= b.bMin && row->baseValueB <= b.bMax) << id;
                EXPECT_TRUE(row->baseValueC >= b.cMin && row->baseValueC <= b.cMax) << id;
            }
    }
    // A set drops duplicates, so 58 entries from 58 rows means that no two of them share a name
    // key.
    EXPECT_EQ(names.size(), 58u) << "every regular row has its own key";
}

TEST_F(CharacterTablesTest, ClassesAndFamilies)
{
    CharacterClassTable* classes = data->get_CharacterClassTable();
    // The order matters: the position in this array is the family number less one, which the loop
    // works out from the row's position.
    const System::String* families[] = {&MasterTexts::kFamily1, &MasterTexts::kFamily2, &MasterTexts::kFamily3};
    for (int32_t i = 0; i < classes->Count(); ++i)
    {
        CharacterClassRecord* row = classes->GetAt(i);
        // The classes stand in blocks of nine per family: positions 0-8 give index 0, 9-17 index 1
        // and 18-26 index 2. The array has three entries, so this relies on the table holding no
        // more than 27 rows.
        EXPECT_EQ(row->familyKey, RowText(families[i / 9])) << row->id;
        // Comparing two truth values checks both directions: a flagged class needs level 0 and
        // skill 312001, and a class with both of these must be flagged.
        EXPECT_EQ(row->flag == 1, row->requiredLevel == 0 && row->skillId == 312001) << row->id;
    }
    EXPECT_EQ(classes->Get(101009)->requiredLevel, 50);
    // No character names a class left out of the class-change list.
    for (CharacterRecord* character : *data->get_CharacterTable()->GetAll())
        EXPECT_EQ(classes->Get(character->classId)->flag, 0) << character->id;
}

TEST_F(CharacterTablesTest, ValueSetsOfCharacters)
{
    ValueSetTable* sets = data->get_ValueSetTable();
    for (CharacterRecord* character : *data->get_CharacterTable()->GetAll())
    {
        // Sets have no table of their own; a set is the group of value rows with the same setKey,
        // so its size is found by counting them.
        const int32_t rows = sets->FindAll([&](ValueSetRecord* r) { return r->setKey == character->valueSetKey; })
                                 ->get_Count();
        // A set normally has ten rows. The set of 100055 has five, so code that walks a set must
        // go by the rows found and not by a fixed ten.
        EXPECT_EQ(rows, character->id == 100055 ? 5 : 10) << character->id;
    }
    // With ten rows to a set, row 431 is the first of set 44: 430 / 10 + 1. The key is taken from
    // the row, and the next line shows that no character uses it.
    cv::Str set44 = sets->Get(111431)->setKey;
    EXPECT_EQ(data->get_CharacterTable()->Find([&](CharacterRecord* c) { return c->valueSetKey == set44; }), nullptr);
    // Set 21 is all zeros, set 11 the standard block twice.
    EXPECT_EQ(sets->Get(111201)->value1, 0);
    EXPECT_EQ(sets->Get(111101)->value1, 2800);
    // Row 106 is the sixth row of set 11 and opens its second block of five, with the same value
    // as the first row.
    EXPECT_EQ(sets->Get(111106)->value1, 2800);
    // The sixth row of set 1 is 0, so a repeated block is not the rule for the second half of a
    // set.
    EXPECT_EQ(sets->Get(111006)->value1, 0);
}

TEST_F(CharacterTablesTest, ParameterRowsByName)
{
    CharacterParameterTable* parameters = data->get_CharacterParameterTable();
    // The values are compared exactly, not within a tolerance. This works for 0.1f too, since both
    // sides are the same float.
    const std::pair<int32_t, float> rows[] = {{12, 100000.f}, {13, 0.f}, {30, 500.f}, {33, 50.f}, {36, 2000.f}, {6, 0.1f}};
    for (const auto& [no, value] : rows)
    {
        CharacterParameterRecord* row = parameters->GetByNumber(no);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value, value) << no;
        // Looks the row up again by its own name and expects the same object back; a different row
        // with that name would show up as another pointer.
        EXPECT_EQ(parameters->Find([&](CharacterParameterRecord* r) { return r->nameKey == row->nameKey; }), row)
            << "names are unique";
    }
}

TEST_F(CharacterTablesTest, CapStepsConditionPenaltyAndPresets)
{
    UpgradeCostRecord* step = data->get_UpgradeCostTable()->FindGrade(3);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->price, 5000);
    EXPECT_EQ(step->materialCount, 10);
    // Grades past the last step give null, so a caller raising a cap has to test the result before
    // reading a price.
    EXPECT_EQ(data->get_UpgradeCostTable()->FindGrade(6), nullptr);
    EXPECT_EQ(Utf8(step->materialKind), "material");
    BattleThresholdTable* thresholds = data->get_BattleThresholdTable();
    // The conditions stand on both sides of each step: 200 down to 101 gives 0.5, 100 down to 0
    // gives 0.99, and 201 to 1000 no penalty. Values outside 0-1000 give no penalty either, so -1
    // is not treated like 0.
    const std::pair<int32_t, float> penalties[] = {{1000, 0.f}, {201, 0.f},   {200, 0.5f}, {101, 0.5f},
                                                   {100, 0.99f}, {0, 0.99f}, {1001, 0.f}, {-1, 0.f}};
    for (const auto& [condition, factor] : penalties)
        EXPECT_EQ(thresholds->PenaltyFactor(condition), factor) << condition;
    EXPECT_TRUE(data->get_PresetValueTable()->HoldsPresetKeys());
    EXPECT_EQ(data->get_PresetValueTable()->Get(120004)->value, 10000);
    // Neither table takes patches.
    EXPECT_EQ(cv::As<IMasterTableJson>(thresholds), nullptr);
    // The cast gives null when the object does not implement the interface, which is how a loader
    // can tell that a table accepts no JSON.
    EXPECT_EQ(cv::As<IMasterTableJson>(data->get_PresetValueTable()), nullptr);
    // The threshold rows do not offer the common record interface either, so generic code can't
    // ask them for an id or number.
    EXPECT_EQ(cv::As<IMasterRecord>(thresholds->GetAt(0)), nullptr);
}

TEST_F(CharacterTablesTest, PromotionsPoolsAndBandMaterials)
{
    CharacterRankRecord* promotion = data->get_CharacterRankTable()->FindPromotion(RowText(&MasterTexts::kFamily2), 3);
    ASSERT_NE(promotion, nullptr);
    EXPECT_EQ(promotion->price, 25000);
    EXPECT_EQ(promotion->materialCount, 20);
    // Within a family the material stays the same from one promotion to the next; steps 1 and 3
    // are compared here.
    EXPECT_EQ(promotion->materialKey, data->get_CharacterRankTable()->FindPromotion(RowText(&MasterTexts::kFamily2), 1)->materialKey);
    EXPECT_EQ(data->get_CharacterRankTable()->FindPromotion(RowText(&MasterTexts::kFamily1), 6), nullptr);
    // Band materials are those of the cap steps, not those of promotions.
    for (int32_t band = 1; band <= 5; ++band)
    {
        CharacterSettingRecord* material = data->get_CharacterSettingTable()->FindBand(band);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->materialCount, 2);
        EXPECT_EQ(material->materialKey, data->get_UpgradeCostTable()->FindGrade(band)->materialKey);
        // Compared with all ranks of all families, not just the same band, because a shared
        // material would let one kind of upgrade use up the other's stock.
        for (CharacterRankRecord* rank : *data->get_CharacterRankTable()->GetAll())
            EXPECT_NE(rank->materialKey, material->materialKey);
    }
    CharacterLinkTable* pools = data->get_CharacterLinkTable();
    CharacterTable* characters = data->get_CharacterTable();
    // The keys come from the shared texts, while the patches further down spell the first pool's
    // key out; both forms have to stay equal for those patches to hit this pool.
    cv::Str p1 = RowText(&MasterTexts::kCharacterPool1), p2 = RowText(&MasterTexts::kCharacterPool2);
    EXPECT_EQ(CharacterLinkTable::PoolWeight(pools->PoolRows(p1)), 10000);
    // The second pool's weights add up to 9994 and not 10000, so a draw has to use the pool's own
    // total as its bound.
    EXPECT_EQ(CharacterLinkTable::PoolWeight(pools->PoolRows(p2)), 9994);
    struct Draw
    {
        cv::Str pool;
        int64_t r;
        int32_t character;
    };
    // A draw r walks the pool's rows by weight. The first row covers 0-165, so its weight is 166,
    // and r 166 falls to the next. Anything outside 0 to total - 1, or an unknown pool, gives 0.
    const Draw draws[] = {{p1, 0, 100002}, {p1, 165, 100002}, {p1, 166, 100003}, {p1, 9999, 100059},
                          {p1, 10000, 0},  {p1, -1, 0},       {p2, 9993, 100027}, {cv::Str("no_pool"), 0, 0}};
    for (const Draw& d : draws)
        EXPECT_EQ(pools->CharacterAt(d.pool, d.r, characters), d.character) << Utf8(d.pool) << " r " << d.r;
    // Rows of weight 0 leave the pool; a character the table lacks yields none.
    EXPECT_TRUE(pools->MergeRecordJson(cv::Str(R"({"id":107001,"no":1,"poolKey":"chara_pool_all","weight":0,"characterId":100002})")));
    // With the first row gone the next one starts at 0, so the same r now gives 100003. Changing
    // one weight shifts the result of the draws behind it.
    EXPECT_EQ(pools->CharacterAt(p1, 0, characters), 100003);
    EXPECT_TRUE(pools->MergeRecordJson(cv::Str(R"({"id":107002,"no":2,"poolKey":"chara_pool_all","weight":166,"characterId":999})")));
    // The row still takes its share of the draws although its character does not exist: r 0 lands
    // on it and gives 0 instead of moving on to the next row.
    EXPECT_EQ(pools->CharacterAt(p1, 0, characters), 0);
}

TEST_F(CharacterTablesTest, BoardNodesAndCells)
{
    SceneObjectTable* nodes = data->get_SceneObjectTable();
    struct Value
    {
        int32_t node, level, value;
    };
    // Node 113000 gives 10 at level 1 and 300 at level 30, that is 10 for each level; 113055
    // reaches 900 at level 30.
    const Value values[] = {{113000, 30, 300}, {113000, 1, 10}, {113055, 30, 900}, {113001, 2, 4}, {113053, 1, 15}};
    for (const Value& v : values)
        EXPECT_EQ(SceneObjectTable::ValueAt(nodes->Get(v.node), v.level), v.value) << v.node << " at " << v.level;
    struct Cost
    {
        int32_t level, cost;
    };
    // The level passed in is the present one, and the cost is that of the next: 0 costs 1, 29
    // costs 30. From the top level 30 on the cost is 0, which means "cannot be raised", not
    // "free". A negative level costs the same as level 0.
    const Cost costs[] = {{-1, 1}, {0, 1}, {1, 2}, {29, 30}, {30, 0}, {31, 0}};
    for (const Cost& c : costs)
        EXPECT_EQ(SceneObjectTable::RaiseCost(nodes->Get(113000), c.level), c.cost) << c.level;
    EXPECT_EQ(SceneObjectTable::RaiseCost(nullptr, 0), 0);
    EXPECT_EQ(SceneObjectTable::StatCode(cv::Str("nothing")), 0);
    // A default-constructed string is accepted and treated as an unknown stat.
    EXPECT_EQ(SceneObjectTable::StatCode(cv::Str()), 0);
    EXPECT_EQ(SceneObjectTable::StatCode(nodes->Get(113081)->statKey), 2);
    // A patched node with an unknown stat gives 0; one with huge numbers saturates instead of wrapping.
    EXPECT_TRUE(nodes->MergeRecordJson(cv::Str(R"({"id":113001,"no":2,"statKey":"x","baseValue":5,"valuePerLevel":5})")));
    // The node has a base value of 5 and 5 per level, so the 0 comes from the stat key alone.
    EXPECT_EQ(SceneObjectTable::ValueAt(nodes->Get(113001), 3), 0);
    EXPECT_TRUE(nodes->MergeRecordJson(
        cv::Str(R"({"id":113002,"no":3,"statKey":"node_def","maxLevel":2147483647,"baseValue":2147483647,"valuePerLevel":2147483647,"costBase":2147483647,"costPerLevel":2147483647})")));
    EXPECT_EQ(SceneObjectTable::ValueAt(nodes->Get(113002), 3), INT32_MAX);
    // Costs do not saturate as values do. The patched maxLevel is far above 5, so the 0 here is
    // not the top-level case but the sign of a cost that doesn't fit.
    EXPECT_EQ(SceneObjectTable::RaiseCost(nodes->Get(113002), 5), 0) << "a cost past 32 bits is no cost";

    ObjectPlacementTable* cells = data->get_ObjectPlacementTable();
    EXPECT_EQ(cells->Get(115000)->objectId, 113053);
    // The first id is 115000 itself, not one above a base. Up to 116637 this makes a range of 1638
    // ids, as many as 13 boards of 126 cells.
    EXPECT_EQ(cells->Get(116637)->objectId, 113058);
    for (int32_t absent : {0, 114999, 116638})
        EXPECT_EQ(cells->Get(absent), nullptr);
    // Every character with a board key gets 126 cells in page and slot order; 100504 none.
    for (CharacterRecord* character : *data->get_CharacterTable()->GetAll())
    {
        cv::List<ObjectPlacementRecord*>* board = cells->Board(character->groupKey);
        if (character->id == 100504)
        {
            // The board comes back as an empty list and not as null, so callers can loop over it
            // without a test.
            EXPECT_EQ(board->get_Count(), 0);
            continue;
        }
        // Stops the test on a short board, because the loop below indexes all 126 positions.
        ASSERT_EQ(board->get_Count(), 126) << character->id;
        for (int32_t k = 0; k < 126; ++k)
        {
            ObjectPlacementRecord* cell = (*board)[k];
            // A board is 6 pages of 21 slots. Position 20 is page 1, slot 21; position 21 is page
            // 2, slot 1.
            EXPECT_EQ(cell->page, k / 21 + 1);
            EXPECT_EQ(cell->slot, k % 21 + 1);
            // The slots of a page form a triangle in which row r holds r cells: row 1 has slot 1,
            // row 3 has slots 4-6, row 6 has slots 16-21. The test checks that the stored row
            // agrees with the slot.
            EXPECT_EQ(cell->slot > (cell->row - 1) * cell->row / 2 && cell->slot <= cell->row * (cell->row + 1) / 2, true)
                << cell->id;
            // An objectId of 0 marks a cell without a node, so only the others have to name an
            // existing one.
            if (cell->objectId != 0)
            {
                EXPECT_NE(nodes->Get(cell->objectId), nullptr) << cell->id;
            }
        }
        for (int32_t page = 0; page < 6; ++page)
            EXPECT_NE((*board)[page * 21]->objectId, 0) << "slot 1 of every page holds a node";
    }
}

TEST_F(CharacterTablesTest, SkinsNameTheirCharacters)
{
    CharacterPresetTable* skins = data->get_CharacterPresetTable();
    struct Skin
    {
        int32_t id, character, variant;
    };
    const Skin cases[] = {{140001, 100002, 2}, {140003, 100017, 3}, {140004, 100046, 4}, {140006, 100050, 3}};
    for (const Skin& c : cases)
    {
        CharacterPresetRecord* skin = skins->Get(c.id);
        ASSERT_NE(skin, nullptr) << c.id;
        // A skin is tied to its character by the name key and not by an id, so changing a
        // character's name key would cut its skins off.
        EXPECT_EQ(skin->characterKey, data->get_CharacterTable()->Get(c.character)->nameKey) << c.id;
        EXPECT_EQ(skin->assetKey, skin->skinKey);
        EXPECT_EQ(skin->category, 1);
        EXPECT_EQ(skin->variant, c.variant);
    }
    // The cases above pin four skins; this loop makes sure that none of the rest refers to a
    // character that is missing.
    for (CharacterPresetRecord* skin : *skins->GetAll())
        EXPECT_NE(data->get_CharacterTable()->Find([&](CharacterRecord* c) { return c->nameKey == skin->characterKey; }),
                  nullptr)
            << skin->id;
}

TEST_F(CharacterTablesTest, BondLevelsStagesAndRewards)
{
    ThresholdTableB* levels = data->get_ThresholdTableB();
    struct Crossing
    {
        int32_t from, to;
        std::vector<int32_t> levels;
    };
    // A level is crossed when its threshold lies above from and at most at to. Level 2 stands at
    // 1000: going from 999 to 1000 gives it, going on from 1000 to 1200 does not give it again.
    // Equal or falling points cross nothing.
    const Crossing crossings[] = {{0, 1, {1}},     {0, 2500, {1, 2, 3}}, {999, 1000, {2}}, {1000, 1200, {}},
                                  {0, 12000, {1, 2, 3, 4, 5}}, {2500, 2500, {}}, {5000, 10, {}}};
    for (const Crossing& c : crossings)
    {
        // The result is copied into a std::vector because its == compares the contents and the
        // order, so a level reported twice or out of order fails too.
        std::vector<int32_t> got;
        for (int32_t level : *levels->LevelsCrossed(c.from, c.to))
            got.push_back(level);
        EXPECT_EQ(got, c.levels) << c.from << " to " << c.to;
    }
    EXPECT_EQ(data->get_ThresholdTableA()->GetByNumber(4)->points, 300);
    CharacterStageTable* stages = data->get_CharacterStageTable();
    // The amount falls as the count grows and ends at 5. The counts 0 and 31 lie outside the
    // listed stages and still get a stage with 5, so the result can be used without a null test.
    const std::pair<int32_t, int32_t> counts[] = {{1, 25}, {3, 20}, {5, 15}, {10, 10}, {30, 5}, {31, 5}, {0, 5}};
    for (const auto& [count, amount] : counts)
        EXPECT_EQ(stages->StageOf(count)->bonusAmount, amount) << count;
    // Rewards: the telling row of 100002, and every reward key names a definition; a family reward
    // names the character's own family.
    CharacterTextTable* texts = data->get_CharacterTextTable();
    CharacterProfileRecord* first = data->get_CharacterProfileTable()->Find([](CharacterProfileRecord* r) {
        return r->characterId == 100002;
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rewardKey3, texts->Get(130067)->bonusKey);
    EXPECT_EQ(first->rewardAmount5, 600);
    EXPECT_EQ(stages->GetAt(0)->bonusKind, texts->Get(130018)->bonusKey);
    for (CharacterProfileRecord* profile : *data->get_CharacterProfileTable()->GetAll())
    {
        CharacterRecord* character = data->get_CharacterTable()->Get(profile->characterId);
        ASSERT_NE(character, nullptr) << profile->id;
        EXPECT_EQ(profile->nameKey, character->nameKey);
        // The family is not stored with the character; it is reached through the character's
        // class.
        cv::Str family = data->get_CharacterClassTable()->Get(character->classId)->familyKey;
        for (cv::Str key : {profile->rewardKey1, profile->rewardKey2, profile->rewardKey3, profile->rewardKey4,
                            profile->rewardKey5})
        {
            CharacterTextRecord* definition = texts->Find([&](CharacterTextRecord* t) { return t->bonusKey == key; });
            ASSERT_NE(definition, nullptr) << profile->id;
            // Definitions from id 130038 on belong to one family and must match the character's;
            // those below are not tied to a family here. Adding a general reward at the end of the
            // table would break this split.
            if (definition->id >= 130038)
            {
                EXPECT_EQ(definition->familyKey, family) << profile->id;
            }
        }
    }
}

// Hostile patches of these tables leave them as they were.
TEST_F(CharacterTablesTest, HostilePatchesAreRefused)
{
    struct Case
    {
        const char* what;
        const char* table;
        const char* json;
    };
    // Each case fails for its own reason: broken syntax, 3000000000 above the 32-bit limit of
    // 2147483647, 70000 above the 16-bit limit of 32767, and a fraction in an integer field.
    const Case refused[] = {
        {"truncated text", "CharacterRecord", R"([{"id":100002,"no":)"},
        {"an id past 32 bits", "LevelExpRecord", R"([{"id":3000000000,"level":1}])"},
        {"a 16-bit number of 70000", "CharacterRarityRecord", R"({"id":103001,"no":1,"bonusStep":70000})"},
        {"a float where a number goes", "LevelBandRecord", R"({"id":109001,"no":1.5})"},
    };
    for (const Case& c : refused)
    {
        auto* json = cv::As<IMasterTableJson>(data->GetTableByName(cv::Str(c.table)));
        ASSERT_NE(json, nullptr) << c.what;
        // Takes the whole table as text before the patch, so that a change to any row is seen
        // afterwards, not just one to the row the patch names.
        const std::string before = Utf8(json->GetAllJson());
        // The first character selects the call: a list goes to MergeAllJson, a single object to
        // MergeRecordJson. The exception is thrown as a pointer, so the expected type is
        // JsonException*.
        if (c.json[0] == '[')
            EXPECT_THROW(json->MergeAllJson(cv::Str(c.json)), JsonException*) << c.what;
        else
            EXPECT_THROW(json->MergeRecordJson(cv::Str(c.json)), JsonException*) << c.what;
        EXPECT_EQ(Utf8(json->GetAllJson()), before) << c.what;
    }
    // A null text arrives as the empty text; a 16-bit number keeps its sign.
    CharacterTable* characters = data->get_CharacterTable();
    EXPECT_TRUE(characters->MergeRecordJson(cv::Str(R"({"id":100002,"no":3,"nameKey":null})")));
    EXPECT_EQ(Utf8(characters->Get(100002)->nameKey), "");
    // Replacing a record by id leaves it at its position, which the picks by index depend on.
    EXPECT_EQ(characters->GetAt(2)->id, 100002);
    EXPECT_TRUE(data->get_CharacterRarityTable()->MergeRecordJson(cv::Str(R"({"id":103001,"no":1,"bonusStep":-3})")));
    EXPECT_EQ(data->get_CharacterRarityTable()->Get(103001)->bonusStep, -3);
}

// Every reference column whose two ends are filled resolves.
TEST_F(CharacterTablesTest, ReferencesResolve)
{
    // Broken references are collected instead of failing at once, so all tables are walked even if
    // an early one has a fault.
    std::vector<std::string> broken;
    auto check = [&](const char* column, int32_t from, bool resolves) {
        if (!resolves)
            broken.push_back(std::string(column) + " of " + std::to_string(from));
    };
    for (CharacterRecord* c : *data->get_CharacterTable()->GetAll())
    {
        check("CharacterRecord.classId", c->id, data->get_CharacterClassTable()->Exists(c->classId));
        check("CharacterRecord.rarityId", c->id, data->get_CharacterRarityTable()->Exists(c->rarityId));
        check("CharacterRecord.valueSetKey", c->id,
              data->get_ValueSetTable()->Find([&](ValueSetRecord* r) { return r->setKey == c->valueSetKey; }) != nullptr);
    }
    for (CharacterLinkRecord* link : *data->get_CharacterLinkTable()->GetAll())
        check("CharacterLinkRecord.characterId", link->id, data->get_CharacterTable()->Exists(link->characterId));
    // Materials are referred to by key in these tables, whereas the pool and exchange rows further
    // down hold material ids and use Exists.
    auto material = [&](cv::Str key) {
        return data->get_MaterialTable()->FindByKey(key) != nullptr;
    };
    for (CharacterRankRecord* rank : *data->get_CharacterRankTable()->GetAll())
        check("CharacterRankRecord.materialKey", rank->id, material(rank->materialKey));
    for (CharacterSettingRecord* setting : *data->get_CharacterSettingTable()->GetAll())
        check("CharacterSettingRecord.materialKey", setting->id, material(setting->materialKey));
    for (UpgradeCostRecord* step : *data->get_UpgradeCostTable()->GetAll())
        check("UpgradeCostRecord.materialKey", step->id, material(step->materialKey));
    // The meaning of linkedId depends on linkKind: for a pool link it is a skill pool id,
    // otherwise a skill id. Checking the wrong table would report valid links as broken.
    for (SkillLinkRecord* link : *data->get_SkillLinkTable()->GetAll())
        check("SkillLinkRecord.linkedId", link->id,
              link->linkKind == RowText(&MasterTexts::kLinkPool) ? data->get_SkillPoolTable()->Exists(link->linkedId)
                                                                 : data->get_SkillTable()->Exists(link->linkedId));
    for (MaterialPoolRecord* entry : *data->get_MaterialPoolTable()->GetAll())
        if (entry->id != 225021)  // names material 220122, which the compiled-in rows do not hold
            check("MaterialPoolRecord.materialId", entry->id, data->get_MaterialTable()->Exists(entry->materialId));
    for (ItemPoolRecord* entry : *data->get_ItemPoolTable()->GetAll())
        check("ItemPoolRecord.itemId", entry->id, data->get_ItemTable()->Exists(entry->itemId));
    for (MaterialExchangeRecord* exchange : *data->get_MaterialExchangeTable()->GetAll())
        check("MaterialExchangeRecord.value3", exchange->id, data->get_MaterialTable()->Exists(exchange->value3));
    for (SceneObjectRecord* node : *data->get_SceneObjectTable()->GetAll())
        check("SceneObjectRecord.materialKey", node->id, material(node->materialKey));
    // An item's reference key names what its category reads: a rarity set, a material pool or an
    // exchange group (categories of rows 203025, 203028 and 203086).
    ItemTable* items = data->get_ItemTable();
    // The three category texts are read from sample rows, so the test does not repeat them. If one
    // of these rows changed its category, the branch below would check other items.
    const cv::Str raritySet = items->Get(203025)->categoryKey, materialPool = items->Get(203028)->categoryKey,
                  exchange = items->Get(203086)->categoryKey;
    for (ItemRecord* item : *items->GetAll())
    {
        const cv::Str key = item->key2;
        // Items outside the three categories fall through the chain unchecked, because key2 is not
        // known to name anything for them.
        if (item->categoryKey == raritySet)
            check("ItemRecord.key2 (rarity set)", item->id,
                  data->get_RarityRateTable()->Find([&](RarityRateRecord* r) { return r->key == key; }) != nullptr);
        else if (item->categoryKey == materialPool)
            check("ItemRecord.key2 (material pool)", item->id, data->get_MaterialPoolTable()->IsValidPool(key));
        else if (item->categoryKey == exchange)
            check("ItemRecord.key2 (exchange group)", item->id,
                  data->get_MaterialExchangeTable()->Find([&](MaterialExchangeRecord* r) { return r->key1 == key; }) !=
                      nullptr);
    }
    // Skill id 0 stands for an entry without a skill and passes.
    for (SkillPoolRecord* entry : *data->get_SkillPoolTable()->GetAll())
        check("SkillPoolRecord.skillId", entry->id, entry->skillId == 0 || data->get_SkillTable()->Exists(entry->skillId));
    // The message is only built when the check fails, so front() is not called on an empty list.
    // It names the first broken reference; the others stay in the vector.
    EXPECT_TRUE(broken.empty()) << broken.front();
}
}  // namespace
