// The compiled-in rows of the shop: the purchase products of the store and the shop's items.
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Master/SystemTables.h"

namespace Game
{
namespace
{
using namespace MasterTexts;
using Text = const System::String*;

// The texts are declared in the order in which the rows first use them, and a text needed by
// several rows is declared once and shared. They must stay above the two arrays, whose constexpr
// initialisers take their addresses. The number in a kProduct constant runs 14 ahead of the one in
// its string: kProduct015 holds product_01 and kProduct042 holds product_28, so match rows by the
// string and not by the constant's number.
GAME_ROW_TEXT(kProduct015, u"product_01");
GAME_ROW_TEXT(kCategoryGems, u"gem_pack");
GAME_ROW_TEXT(kShopText043, u"shop_text_043");
GAME_ROW_TEXT(kShopText044, u"shop_text_044");
// Shared by the five gem pack rows as key9, so a change to this string reaches all of them at
// once.
GAME_ROW_TEXT(kShopText045, u"shop_text_045");
// Used as key10 by eleven products: the five gem packs and six of the packages. A product that
// needs a different value should get its own constant instead of an edit here.
GAME_ROW_TEXT(kShopText046, u"shop_text_046");
GAME_ROW_TEXT(kProduct016, u"product_02");
GAME_ROW_TEXT(kShopText047, u"shop_text_047");
GAME_ROW_TEXT(kShopText048, u"shop_text_048");
GAME_ROW_TEXT(kProduct017, u"product_03");
GAME_ROW_TEXT(kShopText049, u"shop_text_049");
GAME_ROW_TEXT(kShopText050, u"shop_text_050");
GAME_ROW_TEXT(kProduct018, u"product_04");
GAME_ROW_TEXT(kShopText051, u"shop_text_051");
GAME_ROW_TEXT(kShopText052, u"shop_text_052");
GAME_ROW_TEXT(kProduct019, u"product_05");
GAME_ROW_TEXT(kShopText053, u"shop_text_053");
GAME_ROW_TEXT(kShopText054, u"shop_text_054");
GAME_ROW_TEXT(kProduct020, u"product_06");
// Rows under this category are the ones that carry a nonzero rewardBundleId and a key3 text of
// their own.
GAME_ROW_TEXT(kCategoryPackage, u"package");
GAME_ROW_TEXT(kShopText055, u"shop_text_055");
GAME_ROW_TEXT(kShopText056, u"shop_text_056");
GAME_ROW_TEXT(kShopText057, u"shop_text_057");
GAME_ROW_TEXT(kShopText058, u"shop_text_058");
GAME_ROW_TEXT(kShopText059, u"shop_text_059");
GAME_ROW_TEXT(kProduct021, u"product_07");
GAME_ROW_TEXT(kShopText060, u"shop_text_060");
GAME_ROW_TEXT(kShopText061, u"shop_text_061");
GAME_ROW_TEXT(kShopText062, u"shop_text_062");
GAME_ROW_TEXT(kShopText063, u"shop_text_063");
GAME_ROW_TEXT(kProduct022, u"product_08");
GAME_ROW_TEXT(kShopText064, u"shop_text_064");
GAME_ROW_TEXT(kShopText065, u"shop_text_065");
GAME_ROW_TEXT(kShopText066, u"shop_text_066");
GAME_ROW_TEXT(kProduct023, u"product_09");
GAME_ROW_TEXT(kShopText067, u"shop_text_067");
GAME_ROW_TEXT(kShopText068, u"shop_text_068");
GAME_ROW_TEXT(kShopText069, u"shop_text_069");
GAME_ROW_TEXT(kProduct024, u"product_10");
GAME_ROW_TEXT(kShopText070, u"shop_text_070");
GAME_ROW_TEXT(kShopText071, u"shop_text_071");
GAME_ROW_TEXT(kShopText072, u"shop_text_072");
GAME_ROW_TEXT(kShopText073, u"shop_text_073");
GAME_ROW_TEXT(kProduct025, u"product_11");
GAME_ROW_TEXT(kShopText074, u"shop_text_074");
GAME_ROW_TEXT(kShopText075, u"shop_text_075");
GAME_ROW_TEXT(kShopText076, u"shop_text_076");
GAME_ROW_TEXT(kProduct026, u"product_12");
GAME_ROW_TEXT(kShopText077, u"shop_text_077");
GAME_ROW_TEXT(kShopText078, u"shop_text_078");
GAME_ROW_TEXT(kShopText079, u"shop_text_079");
GAME_ROW_TEXT(kShopText080, u"shop_text_080");
GAME_ROW_TEXT(kShopText081, u"shop_text_081");
GAME_ROW_TEXT(kProduct027, u"product_13");
GAME_ROW_TEXT(kShopText082, u"shop_text_082");
GAME_ROW_TEXT(kShopText083, u"shop_text_083");
GAME_ROW_TEXT(kShopText084, u"shop_text_084");
GAME_ROW_TEXT(kShopText085, u"shop_text_085");
GAME_ROW_TEXT(kShopText086, u"shop_text_086");
GAME_ROW_TEXT(kProduct028, u"product_14");
GAME_ROW_TEXT(kShopText087, u"shop_text_087");
GAME_ROW_TEXT(kShopText088, u"shop_text_088");
GAME_ROW_TEXT(kShopText089, u"shop_text_089");
GAME_ROW_TEXT(kProduct029, u"product_15");
GAME_ROW_TEXT(kShopText090, u"shop_text_090");
GAME_ROW_TEXT(kShopText091, u"shop_text_091");
GAME_ROW_TEXT(kShopText092, u"shop_text_092");
GAME_ROW_TEXT(kProduct030, u"product_16");
// This text and the next serve both product_16 and product_22 as their store ids, so editing
// either one changes two rows.
GAME_ROW_TEXT(kShopText093, u"shop_text_093");
GAME_ROW_TEXT(kShopText094, u"shop_text_094");
GAME_ROW_TEXT(kShopText095, u"shop_text_095");
GAME_ROW_TEXT(kProduct031, u"product_17");
GAME_ROW_TEXT(kShopText096, u"shop_text_096");
GAME_ROW_TEXT(kShopText097, u"shop_text_097");
GAME_ROW_TEXT(kProduct032, u"product_18");
GAME_ROW_TEXT(kShopText098, u"shop_text_098");
GAME_ROW_TEXT(kShopText099, u"shop_text_099");
GAME_ROW_TEXT(kProduct033, u"product_19");
GAME_ROW_TEXT(kShopText100, u"shop_text_100");
GAME_ROW_TEXT(kShopText101, u"shop_text_101");
GAME_ROW_TEXT(kShopText102, u"shop_text_102");
GAME_ROW_TEXT(kProduct034, u"product_20");
GAME_ROW_TEXT(kShopText103, u"shop_text_103");
GAME_ROW_TEXT(kShopText104, u"shop_text_104");
GAME_ROW_TEXT(kShopText105, u"shop_text_105");
GAME_ROW_TEXT(kShopText106, u"shop_text_106");
GAME_ROW_TEXT(kProduct035, u"product_21");
GAME_ROW_TEXT(kShopText107, u"shop_text_107");
GAME_ROW_TEXT(kShopText108, u"shop_text_108");
GAME_ROW_TEXT(kShopText109, u"shop_text_109");
// From this product on, no new store id texts are declared, because rows 22 to 28 take the pairs
// already used by earlier rows.
GAME_ROW_TEXT(kProduct036, u"product_22");
// Used by both tables: products 22 to 26 and shop items 2 and 4 point to it.
GAME_ROW_TEXT(kBadgeNew, u"badge_new");
GAME_ROW_TEXT(kProduct037, u"product_23");
GAME_ROW_TEXT(kProduct038, u"product_24");
GAME_ROW_TEXT(kShopText110, u"shop_text_110");
GAME_ROW_TEXT(kShopText111, u"shop_text_111");
GAME_ROW_TEXT(kProduct039, u"product_25");
GAME_ROW_TEXT(kShopText112, u"shop_text_112");
GAME_ROW_TEXT(kProduct040, u"product_26");
GAME_ROW_TEXT(kShopText113, u"shop_text_113");
GAME_ROW_TEXT(kProduct041, u"product_27");
GAME_ROW_TEXT(kShopText114, u"shop_text_114");
GAME_ROW_TEXT(kProduct042, u"product_28");
GAME_ROW_TEXT(kShopText115, u"shop_text_115");
// From here on the texts belong to the shop items. The constant's number is 115 ahead of the
// string's, so kShopItem116 holds shop_item_01. There are 20 item texts for 25 rows, since five
// items are sold in both categories.
GAME_ROW_TEXT(kShopItem116, u"shop_item_01");
// The rows in this category are priced in kKindCoin, apart from the first, which costs one
// kKindBadge. The other category is priced in kKindGem, so the category text does not tell which
// currency a row takes.
GAME_ROW_TEXT(kShopCategoryGem, u"shop_gem");
GAME_ROW_TEXT(kShopItem117, u"shop_item_02");
GAME_ROW_TEXT(kShopItem118, u"shop_item_03");
GAME_ROW_TEXT(kBadgeHot, u"badge_hot");
GAME_ROW_TEXT(kShopItem119, u"shop_item_04");
GAME_ROW_TEXT(kShopCategoryCoin, u"shop_coin");
GAME_ROW_TEXT(kShopItem120, u"shop_item_05");
GAME_ROW_TEXT(kShopItem121, u"shop_item_06");
GAME_ROW_TEXT(kShopItem122, u"shop_item_07");
GAME_ROW_TEXT(kShopItem123, u"shop_item_08");
GAME_ROW_TEXT(kShopItem124, u"shop_item_09");
GAME_ROW_TEXT(kShopItem125, u"shop_item_10");
GAME_ROW_TEXT(kShopItem126, u"shop_item_11");
GAME_ROW_TEXT(kShopItem127, u"shop_item_12");
GAME_ROW_TEXT(kShopItem128, u"shop_item_13");
GAME_ROW_TEXT(kShopItem129, u"shop_item_14");
GAME_ROW_TEXT(kShopItem130, u"shop_item_15");
GAME_ROW_TEXT(kShopItem131, u"shop_item_16");
GAME_ROW_TEXT(kShopItem132, u"shop_item_17");
GAME_ROW_TEXT(kShopItem133, u"shop_item_18");
GAME_ROW_TEXT(kShopItem134, u"shop_item_19");
GAME_ROW_TEXT(kShopItem135, u"shop_item_20");

// Plain aggregate with the columns in the same order as the parameters of
// PurchaseProductTable::AddRow. The rows are filled by position, so moving a member means moving
// that column in every row. Neighbours of the same type can be swapped without a compile error,
// and values left off the end of a row silently become zero. Texts are held as pointers, which
// lets the whole array be constexpr.
struct PurchaseProductRow
{
    // In each row id is 900000 plus no, and no counts up from 1 without gaps: row 28 has id
    // 900028. Both are handed to Add, so a new row needs fresh values for the two.
    int32_t id, no;
    Text productId;
    // In each row price is this value plus ten percent: 5000 goes with 5500 and 100000 with
    // 110000. Nothing here computes one from the other, so change them together.
    int32_t value1;
    // One of three texts: kCategoryGems, kCategoryPackage or kKindTicket. The last is the same
    // constant that ticket rows use as their rewardKind.
    Text category;
    // The bundle id is nonzero just for packages, running from 905001 to 905017 in row order, and
    // 0 for gem packs and tickets. The duration is 7 for products 8 and 13, 30 for product 9 and 0
    // elsewhere.
    int32_t rewardBundleId, durationDays;
    // Repeats productId in gem pack and ticket rows; packages point to a separate text.
    Text key3;
    // The bonus is already contained in rewardAmount. Product 3 has value1 30000 and 5 percent:
    // 30000 / 10 = 3000, plus 150 gives its 3150. Changing the percentage alone therefore leaves
    // the amount as it was. The sort order starts again at 1 in each category and is unique only
    // within it, so it cannot serve as a key for the whole table.
    int32_t bonusPercent, sortOrder;
    // Rows without a badge point to kAbsent; the pointer itself is not null.
    Text badge;
    // The limit is 0 for the gem packs and for the 30-day product 9, and from 1 to 10 in the other
    // rows.
    int32_t purchaseLimit, value7;
    // The two go together: a kKindGem reward has kAbsent as its id, while item, material and
    // ticket rewards name the exact thing given.
    Text rewardKind, rewardId;
    int32_t rewardAmount, price;
    // These are not unique. Seven pairs of rows share both ids: 7 and 24, 12 and 25, 13 and 26, 16
    // and 22, 17 and 23, 20 and 27, 21 and 28. The two rows of a pair have the same price, but
    // their productId and sortOrder differ, so a store id alone does not identify a row.
    Text storeIdA, storeIdB;
    int32_t value10;
    Text key9, key10;
    // Of the rows that share store ids, at most one has notInStore at 0. For 16 and 22 it is the
    // later row, for 12 and 25 the earlier one, and for 7 and 24 neither. Keep to this when
    // reusing an id pair, or two rows with the flag at 0 would carry the same store ids.
    int32_t notInStore, value12;
};
// Init adds the rows in this order, which is by no and not by sortOrder: product 24 has sort order
// 1 among the packages although it comes late in the array.
constexpr PurchaseProductRow kPurchaseProductRows[] = {
    {900001, 1, &kProduct015, 5000, &kCategoryGems, 0, 0, &kProduct015, 0, 1, &kAbsent, 0, 0, &kKindGem, &kAbsent, 500, 5500, &kShopText043, &kShopText044, 0, &kShopText045, &kShopText046, 0, 0},
    {900002, 2, &kProduct016, 10000, &kCategoryGems, 0, 0, &kProduct016, 0, 2, &kAbsent, 0, 0, &kKindGem, &kAbsent, 1000, 11000, &kShopText047, &kShopText048, 0, &kShopText045, &kShopText046, 0, 0},
    {900003, 3, &kProduct017, 30000, &kCategoryGems, 0, 0, &kProduct017, 5, 3, &kAbsent, 0, 0, &kKindGem, &kAbsent, 3150, 33000, &kShopText049, &kShopText050, 0, &kShopText045, &kShopText046, 0, 0},
    {900004, 4, &kProduct018, 50000, &kCategoryGems, 0, 0, &kProduct018, 10, 4, &kAbsent, 0, 0, &kKindGem, &kAbsent, 5500, 55000, &kShopText051, &kShopText052, 0, &kShopText045, &kShopText046, 0, 0},
    {900005, 5, &kProduct019, 100000, &kCategoryGems, 0, 0, &kProduct019, 15, 5, &kAbsent, 0, 0, &kKindGem, &kAbsent, 11500, 110000, &kShopText053, &kShopText054, 0, &kShopText045, &kShopText046, 0, 0},
    {900006, 6, &kProduct020, 10000, &kCategoryPackage, 905001, 0, &kShopText055, 0, 13, &kAbsent, 1, 0, &kKindGem, &kAbsent, 1000, 11000, &kShopText056, &kShopText057, 1, &kShopText058, &kShopText059, 1, 1},
    {900007, 7, &kProduct021, 30000, &kCategoryPackage, 905002, 0, &kShopText060, 0, 14, &kAbsent, 5, 0, &kKindGem, &kAbsent, 3150, 33000, &kShopText061, &kShopText062, 1, &kShopText058, &kShopText063, 1, 1},
    {900008, 8, &kProduct022, 5000, &kCategoryPackage, 905003, 7, &kShopText064, 0, 9, &kAbsent, 1, 0, &kKindGem, &kAbsent, 250, 5500, &kShopText065, &kShopText066, 0, &kShopText058, &kShopText046, 0, 0},
    {900009, 9, &kProduct023, 10000, &kCategoryPackage, 905004, 30, &kShopText067, 0, 11, &kAbsent, 0, 0, &kKindGem, &kAbsent, 100, 11000, &kShopText068, &kShopText069, 0, &kShopText058, &kShopText046, 0, 0},
    {900010, 10, &kProduct024, 5000, &kCategoryPackage, 905005, 0, &kShopText070, 0, 7, &kAbsent, 1, 0, &kKindItem, &kItem203025, 1, 5500, &kShopText071, &kShopText072, 0, &kShopText073, &kShopText046, 0, 0},
    {900011, 11, &kProduct025, 10000, &kCategoryPackage, 905006, 0, &kShopText074, 0, 8, &kAbsent, 1, 0, &kKindItem, &kItem203025, 1, 11000, &kShopText075, &kShopText076, 0, &kShopText073, &kShopText046, 0, 0},
    {900012, 12, &kProduct026, 30000, &kCategoryPackage, 905007, 0, &kShopText077, 0, 20, &kAbsent, 10, 0, &kKindGem, &kAbsent, 3150, 33000, &kShopText078, &kShopText079, 1, &kShopText080, &kShopText081, 0, 1},
    {900013, 13, &kProduct027, 30000, &kCategoryPackage, 905008, 7, &kShopText082, 0, 12, &kAbsent, 2, 0, &kKindMaterial, &kMat220005, 20, 33000, &kShopText083, &kShopText084, 1, &kShopText085, &kShopText086, 1, 1},
    {900014, 14, &kProduct028, 30000, &kCategoryPackage, 905009, 0, &kShopText087, 0, 6, &kAbsent, 1, 0, &kKindGem, &kAbsent, 1000, 33000, &kShopText088, &kShopText089, 1, &kShopText085, &kShopText046, 0, 0},
    {900015, 15, &kProduct029, 5000, &kKindTicket, 0, 0, &kProduct029, 0, 1, &kAbsent, 1, 0, &kKindTicket, &kPreset140001, 1, 5500, &kShopText090, &kShopText091, 1, &kShopText085, &kShopText092, 0, 0},
    {900016, 16, &kProduct030, 5000, &kKindTicket, 0, 0, &kProduct030, 0, 3, &kAbsent, 1, 0, &kKindTicket, &kPreset140002, 1, 5500, &kShopText093, &kShopText094, 1, &kShopText085, &kShopText095, 1, 0},
    {900017, 17, &kProduct031, 5000, &kKindTicket, 0, 0, &kProduct031, 0, 4, &kAbsent, 1, 0, &kKindTicket, &kPreset140003, 1, 5500, &kShopText096, &kShopText097, 1, &kShopText085, &kShopText095, 1, 0},
    {900018, 18, &kProduct032, 5000, &kKindTicket, 0, 0, &kProduct032, 0, 2, &kAbsent, 1, 0, &kKindTicket, &kPreset140004, 1, 5500, &kShopText098, &kShopText099, 1, &kShopText085, &kShopText092, 0, 0},
    {900019, 19, &kProduct033, 5000, &kCategoryPackage, 905010, 0, &kShopText100, 0, 3, &kAbsent, 1, 0, &kKindGem, &kAbsent, 500, 5500, &kShopText101, &kShopText102, 1, &kShopText058, &kShopText046, 0, 0},
    {900020, 20, &kProduct034, 30000, &kCategoryPackage, 905011, 0, &kShopText103, 0, 4, &kAbsent, 10, 0, &kKindGem, &kAbsent, 3150, 33000, &kShopText104, &kShopText105, 1, &kShopText058, &kShopText106, 1, 1},
    {900021, 21, &kProduct035, 30000, &kCategoryPackage, 905012, 0, &kShopText107, 0, 5, &kAbsent, 10, 0, &kKindGem, &kAbsent, 3150, 33000, &kShopText108, &kShopText109, 1, &kShopText058, &kShopText106, 1, 1},
    {900022, 22, &kProduct036, 5000, &kKindTicket, 0, 0, &kProduct036, 0, 5, &kBadgeNew, 1, 0, &kKindTicket, &kPreset140005, 1, 5500, &kShopText093, &kShopText094, 1, &kShopText085, &kShopText081, 0, 0},
    {900023, 23, &kProduct037, 5000, &kKindTicket, 0, 0, &kProduct037, 0, 6, &kBadgeNew, 1, 0, &kKindTicket, &kPreset140006, 1, 5500, &kShopText096, &kShopText097, 1, &kShopText085, &kShopText081, 0, 0},
    {900024, 24, &kProduct038, 30000, &kCategoryPackage, 905013, 0, &kShopText110, 0, 1, &kBadgeNew, 10, 0, &kKindGem, &kAbsent, 2000, 33000, &kShopText061, &kShopText062, 1, &kShopText085, &kShopText111, 1, 1},
    {900025, 25, &kProduct039, 30000, &kCategoryPackage, 905014, 0, &kShopText112, 0, 2, &kBadgeNew, 10, 0, &kKindGem, &kAbsent, 3150, 33000, &kShopText078, &kShopText079, 1, &kShopText085, &kShopText111, 1, 1},
    {900026, 26, &kProduct040, 30000, &kCategoryPackage, 905015, 0, &kShopText113, 0, 17, &kBadgeNew, 5, 0, &kKindGem, &kAbsent, 4650, 33000, &kShopText083, &kShopText084, 1, &kShopText058, &kShopText081, 0, 1},
    {900027, 27, &kProduct041, 30000, &kCategoryPackage, 905016, 0, &kShopText114, 0, 18, &kAbsent, 10, 0, &kKindGem, &kAbsent, 2000, 33000, &kShopText104, &kShopText105, 1, &kShopText058, &kShopText106, 1, 1},
    {900028, 28, &kProduct042, 30000, &kCategoryPackage, 905017, 0, &kShopText115, 0, 19, &kAbsent, 10, 0, &kKindGem, &kAbsent, 3150, 33000, &kShopText108, &kShopText109, 1, &kShopText058, &kShopText081, 0, 1},
};
// Aggregate filled by position, with columns in the order of the ShopItemTable::AddRow parameters.
// The last member is a pointer, so a row that is one value short would still compile and pass a
// null pointer to RowText.
struct ShopItemRow
{
    // As with the products, id follows from no, here as 910000 plus no.
    int32_t id, no;
    // The itemKey alone does not identify a row. Five items appear once in each category, such as
    // kShopItem129 in rows 14 and 15, so a lookup needs the id or the pair of itemKey and
    // category.
    Text itemKey, category;
    // Unique within a category only: 12 and 13 occur in both. A new row needs a number that is
    // free in its own category.
    int32_t order;
    // The currency is given by priceKind alone; priceId is kAbsent in all rows.
    Text badge, priceKind, priceId;
    // The same goods can have two prices: 100 of kMat220097 cost 200 in kKindGem in row 14 and
    // 1500 in kKindCoin in row 15. Here value3 is 1 in row 4 alone, and value4 is nonzero
    // throughout kShopCategoryGem but 0 in kShopCategoryCoin, except for row 4.
    int32_t price, value3, value4;
    // The id is kAbsent for the gem and stamina rewards of rows 1 and 2; the remaining rows name
    // an item or a material.
    Text rewardKind, rewardId;
    int32_t rewardAmount;
    // Equal to itemKey in each row, so renaming an item means changing both columns.
    Text key8;
};
// Kept in the order of no, with the two categories mixed; the position within a category comes
// from the order column.
constexpr ShopItemRow kShopItemRows[] = {
    {910001, 1, &kShopItem116, &kShopCategoryGem, 1, &kAbsent, &kKindBadge, &kAbsent, 1, 0, 1, &kKindGem, &kAbsent, 50, &kShopItem116},
    {910002, 2, &kShopItem117, &kShopCategoryGem, 2, &kBadgeNew, &kKindCoin, &kAbsent, 3500, 0, 1, &kKindStamina, &kAbsent, 1, &kShopItem117},
    {910003, 3, &kShopItem118, &kShopCategoryGem, 3, &kBadgeHot, &kKindCoin, &kAbsent, 2500, 0, 2, &kKindItem, &kItem203019, 1, &kShopItem118},
    {910004, 4, &kShopItem119, &kShopCategoryCoin, 12, &kBadgeNew, &kKindGem, &kAbsent, 1500, 1, 1, &kKindItem, &kItem203081, 1, &kShopItem119},
    {910005, 5, &kShopItem120, &kShopCategoryCoin, 15, &kAbsent, &kKindGem, &kAbsent, 100, 0, 0, &kKindItem, &kItem203005, 1, &kShopItem120},
    {910006, 6, &kShopItem121, &kShopCategoryCoin, 16, &kAbsent, &kKindGem, &kAbsent, 100, 0, 0, &kKindItem, &kItem203010, 1, &kShopItem121},
    {910007, 7, &kShopItem122, &kShopCategoryCoin, 17, &kAbsent, &kKindGem, &kAbsent, 100, 0, 0, &kKindMaterial, &kMat220009, 1, &kShopItem122},
    {910008, 8, &kShopItem123, &kShopCategoryGem, 6, &kAbsent, &kKindCoin, &kAbsent, 2500, 0, 4, &kKindItem, &kItem203028, 1, &kShopItem123},
    {910009, 9, &kShopItem124, &kShopCategoryGem, 7, &kAbsent, &kKindCoin, &kAbsent, 200, 0, 6, &kKindMaterial, &kMat220098, 1, &kShopItem124},
    {910010, 10, &kShopItem125, &kShopCategoryGem, 8, &kAbsent, &kKindCoin, &kAbsent, 500, 0, 4, &kKindMaterial, &kMat220099, 1, &kShopItem125},
    {910011, 11, &kShopItem126, &kShopCategoryGem, 9, &kAbsent, &kKindCoin, &kAbsent, 1000, 0, 2, &kKindMaterial, &kMat220100, 1, &kShopItem126},
    {910012, 12, &kShopItem127, &kShopCategoryGem, 10, &kAbsent, &kKindCoin, &kAbsent, 2000, 0, 2, &kKindMaterial, &kMat220101, 1, &kShopItem127},
    {910013, 13, &kShopItem128, &kShopCategoryGem, 11, &kAbsent, &kKindCoin, &kAbsent, 4000, 0, 2, &kKindMaterial, &kMat220102, 1, &kShopItem128},
    {910014, 14, &kShopItem129, &kShopCategoryCoin, 18, &kAbsent, &kKindGem, &kAbsent, 200, 0, 0, &kKindMaterial, &kMat220097, 100, &kShopItem129},
    {910015, 15, &kShopItem129, &kShopCategoryGem, 5, &kAbsent, &kKindCoin, &kAbsent, 1500, 0, 2, &kKindMaterial, &kMat220097, 100, &kShopItem129},
    {910016, 16, &kShopItem130, &kShopCategoryGem, 4, &kAbsent, &kKindCoin, &kAbsent, 200, 0, 5, &kKindItem, &kItem203001, 1, &kShopItem130},
    {910017, 17, &kShopItem131, &kShopCategoryCoin, 13, &kAbsent, &kKindGem, &kAbsent, 100, 0, 0, &kKindItem, &kItem203018, 1, &kShopItem131},
    {910018, 18, &kShopItem122, &kShopCategoryGem, 19, &kAbsent, &kKindCoin, &kAbsent, 2500, 0, 4, &kKindMaterial, &kMat220009, 1, &kShopItem122},
    {910019, 19, &kShopItem132, &kShopCategoryCoin, 20, &kAbsent, &kKindGem, &kAbsent, 50, 0, 0, &kKindItem, &kItem203027, 1, &kShopItem132},
    {910020, 20, &kShopItem118, &kShopCategoryCoin, 21, &kAbsent, &kKindGem, &kAbsent, 150, 0, 0, &kKindItem, &kItem203019, 1, &kShopItem118},
    {910021, 21, &kShopItem133, &kShopCategoryCoin, 14, &kAbsent, &kKindGem, &kAbsent, 1000, 0, 0, &kKindItem, &kItem203083, 1, &kShopItem133},
    {910022, 22, &kShopItem134, &kShopCategoryGem, 12, &kAbsent, &kKindCoin, &kAbsent, 5000, 0, 2, &kKindMaterial, &kMat220112, 50, &kShopItem134},
    {910023, 23, &kShopItem135, &kShopCategoryGem, 13, &kAbsent, &kKindCoin, &kAbsent, 5000, 0, 2, &kKindMaterial, &kMat220109, 50, &kShopItem135},
    {910024, 24, &kShopItem134, &kShopCategoryCoin, 22, &kAbsent, &kKindGem, &kAbsent, 100, 0, 0, &kKindMaterial, &kMat220112, 50, &kShopItem134},
    {910025, 25, &kShopItem135, &kShopCategoryCoin, 23, &kAbsent, &kKindGem, &kAbsent, 100, 0, 0, &kKindMaterial, &kMat220109, 50, &kShopItem135},
};
}  // namespace

// Takes the columns one by one as cv::Str values, so it does not depend on the private row struct
// above. With 24 parameters, many of them neighbouring int32_t or cv::Str, a swapped argument
// compiles silently; check the order against the struct and against the call in Init.
bool PurchaseProductTable::AddRow(int32_t id, int32_t no, cv::Str productId, int32_t value1, cv::Str category,
                                  int32_t rewardBundleId, int32_t durationDays, cv::Str key3, int32_t bonusPercent,
                                  int32_t sortOrder, cv::Str badge, int32_t purchaseLimit, int32_t value7,
                                  cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount, int32_t price,
                                  cv::Str storeIdA, cv::Str storeIdB, int32_t value10, cv::Str key9, cv::Str key10,
                                  int32_t notInStore, int32_t value12)
{
    // A new record is made for each row and filled completely before Add receives it, so the table
    // is never handed a half-filled one. A column added to the record needs an assignment here as
    // well.
    auto* r = cv::New<PurchaseProductRecord>();
    r->id = id, r->no = no, r->productId = productId, r->value1 = value1, r->category = category;
    r->rewardBundleId = rewardBundleId, r->durationDays = durationDays, r->key3 = key3, r->bonusPercent = bonusPercent;
    r->sortOrder = sortOrder, r->badge = badge, r->purchaseLimit = purchaseLimit, r->value7 = value7;
    r->rewardKind = rewardKind, r->rewardId = rewardId, r->rewardAmount = rewardAmount, r->price = price;
    r->storeIdA = storeIdA, r->storeIdB = storeIdB, r->value10 = value10, r->key9 = key9, r->key10 = key10;
    r->notInStore = notInStore, r->value12 = value12;
    // Registers the record under both id and no, with a constant 0 between them, and passes the
    // result of Add on to the caller.
    return Add(id, 0, no, r);
}
// Loads the products by sending each compiled-in row through AddRow. It does not clear the table
// first, so a second call would submit the same ids again.
void PurchaseProductTable::Init()
{
    // RowText turns each text pointer into the cv::Str that AddRow expects, kAbsent included. The
    // bool from AddRow is dropped, so a row that is refused does not stop the loop and is not
    // reported here.
    for (const PurchaseProductRow& row : kPurchaseProductRows)
        AddRow(row.id, row.no, RowText(row.productId), row.value1, RowText(row.category), row.rewardBundleId,
               row.durationDays, RowText(row.key3), row.bonusPercent, row.sortOrder, RowText(row.badge),
               row.purchaseLimit, row.value7, RowText(row.rewardKind), RowText(row.rewardId), row.rewardAmount,
               row.price, RowText(row.storeIdA), RowText(row.storeIdB), row.value10, RowText(row.key9),
               RowText(row.key10), row.notInStore, row.value12);
}

// The counterpart of the product version for shop items, with 15 columns. The price columns come
// before the reward columns, and both groups have a kind, an id and an amount of the same types,
// so mixing them up would compile and turn the cost into the reward.
bool ShopItemTable::AddRow(int32_t id, int32_t no, cv::Str itemKey, cv::Str category, int32_t order, cv::Str badge,
                           cv::Str priceKind, cv::Str priceId, int32_t price, int32_t value3, int32_t value4,
                           cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount, cv::Str key8)
{
    auto* r = cv::New<ShopItemRecord>();
    r->id = id, r->no = no, r->itemKey = itemKey, r->category = category, r->order = order, r->badge = badge;
    r->priceKind = priceKind, r->priceId = priceId, r->price = price, r->value3 = value3, r->value4 = value4;
    r->rewardKind = rewardKind, r->rewardId = rewardId, r->rewardAmount = rewardAmount, r->key8 = key8;
    // Same key layout as in the product table: id, a constant 0, then no. The itemKey is not
    // passed as a key, which fits the rows that repeat it.
    return Add(id, 0, no, r);
}
// Fills the item table in array order, independently of the product table: neither Init reads the
// other's rows.
void ShopItemTable::Init()
{
    // A new column has to be added in five places that must agree: the row struct, each row of the
    // array, this call, the AddRow signature and the record assignment.
    for (const ShopItemRow& row : kShopItemRows)
        AddRow(row.id, row.no, RowText(row.itemKey), RowText(row.category), row.order, RowText(row.badge),
               RowText(row.priceKind), RowText(row.priceId), row.price, row.value3, row.value4, RowText(row.rewardKind),
               RowText(row.rewardId), row.rewardAmount, RowText(row.key8));
}
}  // namespace Game
