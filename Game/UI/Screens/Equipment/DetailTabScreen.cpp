/*
 * Drives a two-tab equipment screen: tab 0 enhances a base piece with a second, matching piece,
 * and tab 1 re-rolls the base's option skills for currency and a stocked material. The selection
 * is held as uids that are looked up in the store again on use, and Refresh redraws the screen
 * from them. Confirming leads through a message box to a server request, with inFlight holding
 * back a second one. The answer handlers update the piece and leave a code in pendingResult;
 * Update turns that into a result popup and redraws on a following frame.
 */
#include "Game/UI/Screens/Equipment/DetailTabScreen.h"
#include "Game/UI/Screens/Equipment/EquipmentEnhanceRun.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
using VexraEngine::GameObject;
using VexraEngine::Transform;

UserStorage* EquipmentStore() { return UserStorage::get_Instance(); }

// Skips a missing label quietly, so callers can pass the result of a child lookup straight in
// without testing it first.
void EquipText(Transform* at, cv::Str text)
{
    if (NGUI::UILabel* label = ScreenParts::PartOf<NGUI::UILabel>(at))
        label->set_text(text);
}

void EquipSprite(Transform* at, cv::Str name)
{
    if (NGUI::UISprite* sprite = ScreenParts::PartOf<NGUI::UISprite>(at))
        sprite->set_spriteName(name);
}

void EquipTint(Transform* at, const ColorRGBAf& colour)
{
    if (NGUI::UISprite* sprite = ScreenParts::PartOf<NGUI::UISprite>(at))
        sprite->set_color(colour);
}

// The live check covers a null parent as well as a destroyed one, which lets lookups be chained: a
// missing panel gives a missing child instead of a crash.
Transform* EquipNamed(Transform* parent, cv::Str name)
{
    return ScreenParts::IsLive(parent) ? parent->Find(name) : nullptr;
}

cv::Str EquipLocal(cv::Str key) { return Localization::Get(key); }

void EquipMessage(cv::Str key) { MessageBoxManager::ShowMessageKey(key); }

cv::Str EquipConcat(cv::Str prefix, int64_t number) { return prefix + cv::DecimalText(number); }

// The rarity's type colour at a fixed alpha of 0.3, for tinting behind an icon. Without a scene
// manager the tint falls back to white at the same alpha.
ColorRGBAf EquipRarityColour(int32_t rarity)
{
    GameSceneManager* scene = GameSceneManager::GetInstance();
    ColorRGBAf colour = scene != nullptr ? scene->GetTypeColor(rarity) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    colour.a = 0.3f;
    return colour;
}

// The requirement row of a re-roll at the base's equipment level, the need by its rarity.
EquipmentLevelCostRecord* EquipRerollRow(DataEntry* base)
{
    // Null stands for no base, a base without its master record, or a lookup that finds no row;
    // callers then take the currency cost as 0, which ConfirmReroll refuses.
    return base != nullptr && base->get_Second() != nullptr
               ? MasterDataRegistry::get_Instance()->get_EquipmentLevelCostTable()->FindLevel(base->get_Second()->level)
               : nullptr;
}

// Three decimal ids separated by commas.
bool EquipReadIds(cv::Str text, cv::List<int32_t>* into)
{
    // The text must hold exactly three ids. Ids read before a failure stay in the list, so a
    // caller should pass a list it can throw away.
    if (cv::Str::IsNullOrEmpty(text))
        return false;
    const char16_t* chars = text.Chars();
    const int32_t length = text.Length();
    int32_t start = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        int32_t end = start;
        while (end < length && chars[end] != u',')
            ++end;
        // The first two ids must end at a comma and the third at the end of the text. "12,7" fails
        // at the second id, which runs to the end; "1,2,3,4" fails at the third, which stops at a
        // comma.
        if ((i < 2) != (end < length))
            return false;
        int32_t id = 0;
        if (!UserValueRecord::TryParseInt(cv::Str(cv::NewString(chars + start, end - start)), id) || id < 0)
            return false;
        start = end + 1;
        // Id 0 is accepted without a lookup and marks an empty slot, so "12,0,7" is valid when 12
        // and 7 are in the skill table. Another id missing from the table rejects the whole text.
        if (id != 0 && MasterDataRegistry::get_Instance()->get_SkillPoolTable()->Get(id) == nullptr)
            return false;
        into->Add(id);
    }
    return true;
}
}  // namespace

// The lists exist from the start, so a row fill or an answer that touches them before the first
// OpenList finds an empty list rather than null.
DetailTabScreen::DetailTabScreen()
    : shownEntries(cv::New<cv::List<DataEntry*>>()), afterSkills(cv::New<cv::List<int32_t>>()),
      beforeSkills(cv::New<cv::List<int32_t>>())
{
}

// Calls with another name are ignored. The uid is 64 bits wide, so a boxed int64 is unboxed
// directly after an exact class check; a smaller number goes through ArgNumber instead.
void DetailTabScreen::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (!(call == cv::Str(CV_LIT(kSetupCall))))
        return;
    System::Object* box = ScreenParts::ArgAt(args, 0);
    if (box != nullptr && box->GetClass() == cv::TypeOf<int64_t>())
        Setup(*static_cast<int64_t*>(cv::Unbox(box)));
    else if (int32_t small = 0; ScreenParts::ArgNumber(args, 0, small))
        Setup(small);
}

// Finds the panels and builds the pooled grid rows. Panels are found by name, but the scroll view
// and wrap content by child position, so the prefab's child order matters here.
void DetailTabScreen::Awake()
{
    Transform* root = get_transform();
    contentRoot = ScreenParts::ChildAt(root, 0);
    listPanel = EquipNamed(root, CV_LIT(kListPanelName));
    actionPanel = EquipNamed(contentRoot, CV_LIT(kActionPanelName));
    noticePanel = EquipNamed(contentRoot, CV_LIT(kNoticePanelName));
    NGUI::UIScrollView* view = ScreenParts::PartAt<NGUI::UIScrollView>(listPanel, {0, 0});
    wrap = ScreenParts::PartAt<NGUI::UIWrapContent>(listPanel, {0, 0, 0});
    // Without the wrap content there is no grid to build; OpenList and OnInitializeItem test wrap
    // again for the same reason.
    if (wrap == nullptr)
        return;
    if (ScreenParts::IsLive(rowPrefab))
        for (int32_t r = 0; r < kGridRows; ++r)
        {
            GameObject* row = NGUI::NGUITools::AddChild(wrap->get_gameObject(), rowPrefab);
            // Each cell's button reports to the one handler, OnClickCell, which tells cells apart
            // by the tag that FillCell puts on them.
            for (int32_t c = 0; c < kGridColumns; ++c)
                if (NGUI::UIButton* button = ScreenParts::PartAt<NGUI::UIButton>(row->get_transform(), {c}))
                    NGUI::EventDelegate::Add(button->onClick, cv::Bind<&DetailTabScreen::OnClickCell>(this));
        }
    if (view != nullptr)
        view->SetDragAmount(0, 0);
    // The rows must already be children of the wrap content at this point, or the collection would
    // miss them and the grid would have nothing to recycle.
    wrap->CollectActiveChildren();
    wrap->onInitializeItem = cv::Bind<&DetailTabScreen::OnInitializeItem>(this);
}

// Starts the screen afresh for one piece: the enhance tab, no material, and the next list pick
// meant for the base. Refresh sets baseUid back to 0 when the store has no such piece.
void DetailTabScreen::Setup(int64_t uid)
{
    baseUid = uid;
    pickingBase = true;
    tab = 0;
    materialUid = 0;
    HideList();
    Refresh();
}

// A number other than 0 or 1 keeps the current tab but still clears the material and redraws.
// Update relies on this and calls it with the current tab as a full refresh.
void DetailTabScreen::SwitchTab(int32_t t)
{
    if (t == 0 || t == 1)
        tab = t;
    materialUid = 0;
    HideList();
    Refresh();
}

// The content and the list share the screen in turn; OpenList makes the opposite switch, so the
// two calls must stay a pair.
void DetailTabScreen::HideList()
{
    ScreenParts::SetShown(contentRoot, true);
    ScreenParts::SetShown(listPanel, false);
}

// The cost is the server's factor times the equipment level, cut to a whole number: a factor of
// 150.5 at level 3 gives 451.5, so 451. A missing factor or a missing base gives 0. A negative
// result becomes -1, which Refresh displays as 0 and SendEnhanceRequest refuses.
int32_t DetailTabScreen::EnhanceCost(DataEntry* base)
{
    if (base == nullptr || base->get_Second() == nullptr)
        return 0;
    ModelTable* store = ModelTable::get_Instance();
    const cv::Str key = CV_LIT(kCostFactorKey);
    const double factor = store->Contains(key) ? ValueConvert::ToDouble(store->GetValueOrEmpty(key).Get()) : 0.0;
    const int32_t cost = TruncToInt32(factor * static_cast<double>(base->get_Second()->level));
    // INT32_MIN is the truncation's mark of NaN and out-of-range values.
    return cost < 0 ? -1 : cost;
}

// The tier is read from the server values under a key ending in the enhance level. A level without
// a value gets kDefaultTier, and Refresh leaves the chance text blank for a tier outside 1 to 4.
int32_t DetailTabScreen::ChanceTier(int32_t enhanceLevel)
{
    return ValueConvert::ToInt(
        ModelTable::get_Instance()->GetOrCreate(EquipConcat(CV_LIT(kTierKeyPrefix), enhanceLevel), cv::BoxValue<int32_t>(kDefaultTier)).Get());
}

// Redraws the content for the current tab without changing the tab or the chosen material. It
// picks the cost and the material card by tab, then hands the base to ShowStats, which also
// decides whether the action panel is visible.
void DetailTabScreen::Refresh()
{
    Transform* root = get_transform();
    DataEntry* entry = EquipmentStore()->GetOrNull(baseUid);
    // Parts are bound by child position, so reordering the prefab rebinds them. Under contentRoot,
    // 0 is the base's card, 1 the material pair, 2 the stats text, 3 the chance, and 4 and 5 the
    // fading columns.
    Transform* chance = ScreenParts::ChildAt(contentRoot, 3);
    Transform* pair = ScreenParts::ChildAt(contentRoot, 1);
    Transform* card = ScreenParts::ChildAt(pair, 0);
    Transform* placeholder = ScreenParts::ChildAt(pair, 1);
    Transform* caption = ScreenParts::ChildAt(pair, 2);
    Transform* title = EquipNamed(root, CV_LIT(kNameName));
    // A title counts only as a direct child of the root; a match further down belongs to another
    // panel and is left alone.
    if (title != nullptr && title->get_parent() != root)
        title = nullptr;
    int32_t cost = 0;
    // The piece may have left the store since it was picked, so its uid is dropped here and the
    // click handlers then ask for a base again.
    if (entry == nullptr)
        baseUid = 0;
    if (tab == 0)
    {
        EquipText(title, EquipLocal(CV_LIT(kTitleKey0)));
        EquipText(caption, EquipLocal(CV_LIT(kCaptionKey0)));
        DataEntry* material = EquipmentStore()->GetOrNull(materialUid);
        if (entry == nullptr)
            ScreenParts::SetShown(chance, false);
        else
        {
            cost = EnhanceCost(entry);
            const cv::Str tierKeys[] = {CV_LIT(kTierKey1), CV_LIT(kTierKey2), CV_LIT(kTierKey3), CV_LIT(kTierKey4)};
            const int32_t tier = ChanceTier(entry->GetFirstValueIfValid());
            EquipText(ScreenParts::ChildAt(chance, 0), tier >= 1 && tier <= 4 ? EquipLocal(tierKeys[tier - 1]) : cv::Str(cv::EmptyString()));
            ScreenParts::SetShown(chance, true);
        }
        // The card and the placeholder are alternatives: one of them is visible depending on
        // whether the material uid still resolves to a piece.
        ScreenParts::SetShown(card, material != nullptr);
        ScreenParts::SetShown(placeholder, material == nullptr);
        if (material != nullptr)
        {
            // The card takes the cell's parts (icon, frame, badge, level).
            EquipSprite(card, material->get_Second() != nullptr ? material->get_Second()->key4 : cv::Str(cv::EmptyString()));
            EquipSprite(ScreenParts::ChildAt(card, 0), EquipConcat(CV_LIT(kRarityPrefix), material->get_Second()->rarity));
            const int32_t plus = material->GetFirstValueIfValid();
            // The stored number is one above the plus that is displayed: 1 shows nothing, 2 shows
            // 1, 5 shows 4. ShowStats and FillCellBadges follow the same rule.
            EquipText(ScreenParts::ChildAt(card, 1), plus >= 2 ? EquipConcat(CV_LIT(kPlusPrefix), plus - 1) : cv::Str(cv::EmptyString()));
            EquipText(ScreenParts::ChildAt(card, 2), EquipConcat(CV_LIT(kLevelPrefix), material->GetSecondValue()));
            EquipTint(ScreenParts::ChildAt(card, 3), EquipRarityColour(material->get_Second()->rarity));
        }
        EquipText(ScreenParts::ChildAt(EquipNamed(actionPanel, CV_LIT(kConfirmButtonName)), 0), EquipLocal(CV_LIT(kButtonKey0)));
    }
    else
    {
        EquipText(title, EquipLocal(CV_LIT(kTitleKey1)));
        MaterialRecord* material = MasterDataRegistry::get_Instance()->get_MaterialTable()->FindByKey(CV_LIT(kRerollMaterialKey));
        ServerDataEntry* stock = MaterialInventory::get_Instance()->FindByKey(CV_LIT(kRerollMaterialKey));
        ScreenParts::SetShown(card, true);
        ScreenParts::SetShown(placeholder, false);
        // The re-roll tab borrows the card that the enhance tab fills with a piece. The frame,
        // plus text and tint must be emptied, or those of the last material piece would remain
        // around the material's icon.
        EquipSprite(ScreenParts::ChildAt(card, 0), cv::EmptyString());
        EquipText(ScreenParts::ChildAt(card, 1), cv::EmptyString());
        EquipTint(ScreenParts::ChildAt(card, 3), ColorRGBAf(0, 0, 0, 0));
        EquipText(caption, EquipLocal(CV_LIT(kCaptionKey1)));
        ScreenParts::SetShown(chance, false);
        EquipSprite(card, material != nullptr ? material->displayKey : cv::Str(cv::EmptyString()));
        // Having no stack of the material counts as holding 0, but the text still differs: with a
        // base and no stack, the need stands alone instead of a held and needed pair.
        const int32_t held = stock != nullptr ? stock->GetValueIfValid() : 0;
        Transform* count = ScreenParts::ChildAt(card, 2);
        if (entry == nullptr)
            EquipText(count, stock != nullptr ? cv::Format(CV_LIT(kEnoughFormat), held, 0) : cv::Str(CV_LIT(kNoStockText)));
        else
        {
            EquipmentLevelCostRecord* row = EquipRerollRow(entry);
            cost = row != nullptr ? row->currencyCost : 0;
            // The need comes from the level's row and the base's rarity. Holding 3 of 5 uses the
            // short format, holding 5 of 5 the enough format.
            const int32_t need = EquipmentLevelCostTable::MaterialCount(row, entry->get_Second()->rarity);
            EquipText(count, stock == nullptr ? EquipConcat(CV_LIT(kNeedPrefix), need)
                                              : cv::Format((need <= held ? CV_LIT(kEnoughFormat) : CV_LIT(kShortFormat)), held, need));
        }
        EquipText(ScreenParts::ChildAt(EquipNamed(actionPanel, CV_LIT(kConfirmButtonName)), 0), EquipLocal(CV_LIT(kButtonKey1)));
    }
    ShowStats(entry);
    // The floor at 0 keeps the -1 that EnhanceCost returns for an unusable factor off the label.
    EquipText(EquipNamed(actionPanel, CV_LIT(kCostLabelName)), EquipConcat(CV_LIT(kCostPrefix), std::max(cost, 0)));
}

void DetailTabScreen::SetColumnAlphas(float skill, float slot)
{
    if (NGUI::UILabel* label = ScreenParts::PartAt<NGUI::UILabel>(contentRoot, {4}))
        label->set_alpha(skill);
    if (NGUI::UILabel* label = ScreenParts::PartAt<NGUI::UILabel>(contentRoot, {5}))
        label->set_alpha(slot);
}

// Fills the base's card, name and stats text, and on the re-roll tab the two columns that
// StepCrossFade blends. With no piece it shows the tab's hint and hides the action panel, so there
// is nothing to confirm.
void DetailTabScreen::ShowStats(DataEntry* entry)
{
    Transform* statsLabel = ScreenParts::ChildAt(contentRoot, 2);
    Transform* skillColumn = ScreenParts::ChildAt(contentRoot, 4);
    Transform* slotColumn = ScreenParts::ChildAt(contentRoot, 5);
    Transform* name = EquipNamed(contentRoot, CV_LIT(kNameName));
    Transform* statsRoot = ScreenParts::ChildAt(contentRoot, 0);
    Transform* card = ScreenParts::ChildAt(statsRoot, 0);
    if (entry == nullptr || entry->get_Second() == nullptr)
    {
        EquipText(statsLabel, (tab == 0 ? EquipLocal(CV_LIT(kHintKey0)) : EquipLocal(CV_LIT(kHintKey1))));
        ScreenParts::SetShown(card, false);
        ScreenParts::SetShown(ScreenParts::ChildAt(statsRoot, 1), true);
        EquipText(skillColumn, cv::EmptyString());
        EquipText(slotColumn, cv::EmptyString());
        EquipText(name, cv::EmptyString());
        ScreenParts::SetShown(actionPanel, false);
        return;
    }
    EquipmentRecord* record = entry->get_Second();
    EquipText(name, Localization::Get(cv::DecimalText(record->id) + CV_LIT(u"_name")));
    // The growth profile is matched by the record's key. Without one, the five flags are 0 and the
    // enhance tab lists no stats.
    GrowthProfileRecord* growth = MasterDataRegistry::get_Instance()->get_GrowthProfileTable()->Find(
        [&](GrowthProfileRecord* r) { return r->key1 == record->key5; });
    const int32_t flags[5] = {growth ? growth->value2 : 0, growth ? growth->value3 : 0, growth ? growth->value4 : 0,
                              growth ? growth->value5 : 0, growth ? growth->value6 : 0};
    const float stats[5] = {entry->GetTotalStatA(), entry->GetTotalStatB(), entry->GetTotalStatC(),
                            entry->GetTotalStatD(), entry->GetTotalStatE()};
    const cv::Str statKeys[5] = {CV_LIT(u"stat_name_1"), CV_LIT(u"stat_name_2"), CV_LIT(u"stat_name_3"),
                                 CV_LIT(u"stat_name_4"), CV_LIT(u"stat_name_5")};
    const int32_t plus = entry->GetFirstValueIfValid();
    // Builds the effect text of one option slot. An empty slot returns a null string, which
    // callers test with IsNull, so an existing skill with an empty text still counts as present.
    auto skillLine = [&](int32_t slot) {
        SkillRecord* skill = entry->GetOptionSkill(slot);
        if (skill == nullptr)
            return cv::Str();
        const int32_t level = entry->GetOptionSkillLevel(slot);
        // Growth counts from level 1, so level 1 gives the base value itself. A base of 10 with a
        // growth of 2.5 gives 10 + 2.5 x 2 = 15 at level 3.
        const int32_t v1 = TruncToInt32(skill->mainBase + skill->mainGrowth * float(level - 1));
        const int32_t v2 = TruncToInt32(skill->subBase + skill->subGrowth * float(level - 1));
        cv::Str text = Localization::Get(cv::DecimalText(skill->id) + CV_LIT(u"_effect"));
        GameSceneManager* scene = GameSceneManager::GetInstance();
        return scene != nullptr ? scene->FormatIfPlaceholders(text, cv::DecimalText(v1).Get(), cv::DecimalText(v2).Get())
                                : text;
    };
    cv::Str text = cv::EmptyString();
    if (tab == 0)
    {
        // The fade is switched off before the columns go transparent; otherwise Update could bring
        // them back over the enhance text.
        fadeOn = false;
        SetColumnAlphas(0, 0);
        ScreenParts::SetShown(noticePanel, false);
        ScreenParts::SetShown(actionPanel, true);
        // Both bonuses are cut to whole numbers before the subtraction. Bonuses of 4.6 and 7.2
        // give 7 - 4 = 3, whereas cutting the difference of 2.6 would give 2. The one gain is
        // printed beside each flagged stat.
        const int32_t gain = TruncToInt32(DataEntry::GetGrowthBonus(growth, plus + 1)) -
                             TruncToInt32(DataEntry::GetGrowthBonus(growth, plus));
        const cv::Str gainLabel = EquipLocal(CV_LIT(kGainLabelKey));
        bool any = false;
        for (int32_t s = 0; s < 5; ++s)
            if (flags[s] >= 1)
            {
                any = true;
                text = text + CV_LIT(u"\n") + EquipLocal(statKeys[s]) + CV_LIT(u" ") + cv::ToText(cv::BoxValue<float>(stats[s])) +
                       cv::Format(CV_LIT(u" ({0} {1})"), gainLabel, gain);
            }
        if (any)
            text = text + CV_LIT(u"\n");
        for (int32_t slot = 0; slot < 3; ++slot)
            if (cv::Str line = skillLine(slot); !line.IsNull())
                text = text + CV_LIT(u"[") + line + CV_LIT(u"]\n");
    }
    else
    {
        // The stats text and the two columns are separate labels, so their lines are matched by
        // counting line breaks. A line added to one of them needs its counterpart in the others.
        cv::Str skills = cv::EmptyString(), slots = cv::EmptyString();
        text = CV_LIT(u"[");
        bool any = false;
        for (int32_t s = 0; s < 5; ++s)
            if (stats[s] > 0)
            {
                any = true;
                text = text + EquipLocal(statKeys[s]) + CV_LIT(u" ") + cv::ToText(cv::BoxValue<float>(stats[s])) + CV_LIT(u"\n");
                // One break per listed stat goes into the shared lead of both columns, so with two
                // stats the skills and the slot marks both begin on their third line.
                slots = slots + CV_LIT(u"\n");
            }
        if (any)
            text = text + CV_LIT(u"\n");
        text = text + CV_LIT(u"]");
        int32_t present = 0;
        for (int32_t slot = 0; slot < 3; ++slot)
            if (cv::Str line = skillLine(slot); !line.IsNull())
            {
                text = text + CV_LIT(u"\n");
                skills = skills + line + CV_LIT(u"\n");
                ++present;
            }
        skills = slots + skills;
        // A slot exists when its pool key is set and differs from the table's marker for no pool.
        // The count is of slots the piece can have, not of skills it currently has.
        const cv::Str blank = SkillPoolTable::NoPoolKey();
        int32_t slotCount = 0;
        for (const cv::Str& key : {record->key1, record->key2, record->key3})
            if (!key.IsNull() && !(key == blank))
                ++slotCount;
        const bool special = record->flag == 1;
        // The two conditions are exact opposites, so one of the notice and the action panel is
        // visible. A flagged piece cannot be re-rolled even with slots, and its notice takes
        // precedence over the one for missing slots.
        ScreenParts::SetShown(noticePanel, special || slotCount == 0);
        ScreenParts::SetShown(actionPanel, !special && slotCount > 0);
        if (special || slotCount == 0)
            EquipText(ScreenParts::ChildAt(noticePanel, 0), (special ? EquipLocal(CV_LIT(kSpecialPieceKey)) : EquipLocal(CV_LIT(kNoSlotKey))));
        // Pads the skills to one line per slot. With three slots and one skill, the skill column
        // gets one text and two blank lines against three slot marks, so the columns keep their
        // height while they blend.
        for (int32_t i = 0; i < slotCount; ++i)
        {
            if (i >= present)
            {
                text = text + CV_LIT(u"\n");
                skills = skills + CV_LIT(u"\n");
            }
            slots = slots + CV_LIT(u"- - -\n");
        }
        EquipText(skillColumn, skills);
        EquipText(slotColumn, slots);
        // Phase 0 with a positive speed starts on the slot marks and moves toward the skills at
        // once. Each redraw of this tab restarts the cycle from there.
        fadeOn = true;
        fadePhase = 0;
        fadeSpeed = 5;
    }
    ScreenParts::SetShown(card, true);
    ScreenParts::SetShown(ScreenParts::ChildAt(statsRoot, 1), false);
    EquipSprite(card, record->key4);
    EquipText(ScreenParts::ChildAt(card, 1), plus >= 2 ? EquipConcat(CV_LIT(kPlusPrefix), plus - 1) : cv::Str(cv::EmptyString()));
    EquipSprite(ScreenParts::ChildAt(card, 0), EquipConcat(CV_LIT(kRarityPrefix), record->rarity));
    EquipText(ScreenParts::ChildAt(card, 2),
              record->flag == 1 ? cv::Str(CV_LIT(kSpecialLevelText)) : EquipConcat(CV_LIT(kLevelPrefix), entry->GetSecondValue()));
    EquipTint(ScreenParts::ChildAt(card, 3), EquipRarityColour(record->rarity));
    EquipText(statsLabel, text);
}

// Alpha follows the phase clamped to 0..1, while the phase itself swings from about -1 to 3; the
// stretch outside 0..1 is the holding time. At 5 units a second a blend takes 0.2 s, the skills
// hold for about 0.8 s and the slot marks for about 0.4 s.
void DetailTabScreen::StepCrossFade(float deltaTime)
{
    const float alpha = std::clamp(fadePhase, 0.0f, 1.0f);
    SetColumnAlphas(alpha, 1.0f - alpha);
    // Each turn also tests the current direction, so a phase that overshoots 3 in a long frame
    // reverses once and does not flip back on the next one.
    if (fadePhase > 3 && fadeSpeed >= 1)
        fadeSpeed = -5;
    else if (fadePhase < -1 && fadeSpeed < 0)
        fadeSpeed = 5;
    fadePhase += deltaTime * float(fadeSpeed);
}

// Does one kind of work a frame: first a waiting result, then a waiting refresh, then the
// cross-fade. A result sets refreshPending, so the redraw comes on the next Update, after the
// result popup has been requested.
void DetailTabScreen::Update()
{
    PopupManager* popups = PopupManager::GetInstance();
    if (pendingResult <= -1 || pendingResult >= 1)
    {
        refreshPending = true;
        // The codes are 1 for a successful enhancement, -1 for a failure and 2 for a re-roll. The
        // tab set here is the one the following refresh opens.
        if (pendingResult == -1 || pendingResult == 1)
        {
            popups->ShowPopup78(cv::BoxValue<bool>(pendingResult == 1), cv::BoxValue<int64_t>(resultUid));
            tab = 0;
        }
        else if (pendingResult == 2)
        {
            popups->ShowPopup78Variant2(cv::BoxValue<bool>(true), cv::BoxValue<int64_t>(resultUid), beforeSkills,
                                        afterSkills);
            tab = 1;
        }
        // Cleared once the popup is requested, or the same result would open again on each frame.
        pendingResult = 0;
    }
    else if (refreshPending)
    {
        // This also clears the chosen material, which may no longer be in the store after an
        // enhancement. The tab toggle is then set by hand because the tab may have been changed by
        // code rather than by a tap.
        SwitchTab(tab);
        if (SharedItemView* view = ScreenParts::PartOf<SharedItemView>(EquipNamed(get_transform(), CV_LIT(kTabToggleName))))
            view->SetSelected(tab);
        refreshPending = false;
    }
    else if (baseUid != 0 && tab == 1 && fadeOn)
        StepCrossFade(VexraEngine::Time::get_deltaTime());
}

// The tab number sits on the pressed button's tag. A button without a tag, or a call outside a
// click, changes nothing.
void DetailTabScreen::OnClickTab()
{
    IntTag* tag = NGUI::UIButton::current != nullptr ? NGUI::UIButton::current->GetComponent<IntTag>() : nullptr;
    if (tag != nullptr)
        SwitchTab(tag->get_Value());
}

// The refresh waits for the next Update and runs through SwitchTab, so closing the list keeps the
// base but drops a material picked earlier.
void DetailTabScreen::OnClickCloseList()
{
    HideList();
    refreshPending = true;
}

// --- The selection grid ------------------------------------------------------------------------

cv::List<DataEntry*>* DetailTabScreen::GetEntriesByMode(int32_t mode)
{
    return EquipmentStore()->GetListForKind(mode == 1 ? DataEntryValue::kWornCode : 1);
}

// A material must match the base in level, type, rarity and flag, carry no positive first mark,
// and not be the base itself, compared by pointer and by uid. SelectEntries tests these conditions
// inline, so a change to the rule belongs in both places.
bool DetailTabScreen::IsMaterialFor(DataEntry* base, DataEntry* piece)
{
    if (base == nullptr || piece == nullptr || piece == base || piece->get_Second() == nullptr ||
        base->get_Second() == nullptr || piece->GetUidIfValid() == base->GetUidIfValid())
        return false;
    return piece->GetSecondValue() == base->GetSecondValue() && piece->get_Type() == base->get_Type() &&
           piece->get_Second()->rarity == base->get_Second()->rarity && piece->GetFirstMark() <= 0 &&
           piece->get_Second()->flag == base->get_Second()->flag;
}

// Rounds up to whole rows and then applies the minimum. With five columns, 12 entries give (12 +
// 4) / 5 x 5 = 15 cells. OpenList divides the result by kGridColumns, so a minimum that is no
// multiple of it would lose its partial row.
int32_t DetailTabScreen::CellCountFor(int32_t entries)
{
    const int32_t rounded = (std::max(entries, 0) + kGridColumns - 1) / kGridColumns * kGridColumns;
    return std::max(rounded, kMinCells);
}

// Builds a new list and leaves the source untouched; the result can be empty but is not null.
// Without a filter base it takes each entry except the given uid, which keeps the current base out
// of its own pick list. With one it keeps the pieces that can serve as its material.
cv::List<DataEntry*>* DetailTabScreen::SelectEntries(cv::List<DataEntry*>* source, int64_t uid, DataEntry* filterBase)
{
    auto* shown = cv::New<cv::List<DataEntry*>>();
    if (source == nullptr)
        return shown;
    const int32_t n = source->get_Count();
    DataEntry* const* items = n > 0 ? source->_items->Elements() : nullptr;
    if (filterBase == nullptr)
    {
        for (int32_t i = 0; i < n; ++i)
            if (DataEntry* e = items[i]; e != nullptr && e->GetUidIfValid() != uid)
                shown->Add(e);
        return shown;
    }
    // A base without its master record has no rarity or flag to compare, so nothing can match it.
    if (filterBase->get_Second() == nullptr)
        return shown;
    // The base's side of the comparison, read once.
    const int64_t baseId = filterBase->GetUidIfValid();
    const int32_t level = filterBase->GetSecondValue(), type = filterBase->get_Type();
    const int32_t rarity = filterBase->get_Second()->rarity, flag = filterBase->get_Second()->flag;
    // Room for a screenful of cells and more at once (the list grows past it as needed).
    shown->EnsureCapacity(std::min(n, 128));
    for (int32_t i = 0; i < n; ++i)
    {
        DataEntry* e = items[i];
        if (e == nullptr || e == filterBase || e->get_Second() == nullptr)
            continue;
        const int64_t id = e->GetUidIfValid();
        if (id == uid || id == baseId)
            continue;
        // The cheap number comparisons come first, and the mark is read only for pieces that pass
        // them.
        EquipmentRecord* record = e->get_Second();
        if (record->level != level || e->get_Type() != type || record->rarity != rarity)
            continue;
        // The first mark without making the mark list (a piece without one has mark 0).
        cv::List<int32_t>* marks = e->get_First() != nullptr ? e->get_First()->marks : nullptr;
        const int32_t mark = marks != nullptr && marks->get_Count() > 0 ? (*marks)[0] : 0;
        if (mark <= 0 && record->flag == flag)
            shown->Add(e);
    }
    return shown;
}

// Shows the list for whichever pick is under way, as pickingBase says, so the click handlers must
// set that flag before calling. It selects the entries, sizes the grid to them and scrolls back to
// the start.
void DetailTabScreen::OpenList()
{
    ScreenParts::SetShown(contentRoot, false);
    ScreenParts::SetShown(listPanel, true);
    cellCount = kMinCells;
    cv::List<DataEntry*>* source = nullptr;
    DataEntry* filterBase = nullptr;
    Transform* header = EquipNamed(listPanel, CV_LIT(kListHeaderName));
    if (pickingBase)
    {
        source = GetEntriesByMode(listMode);
        if (SharedItemView* view = ScreenParts::PartOf<SharedItemView>(EquipNamed(listPanel, CV_LIT(kListModeToggleName))))
            view->SetSelected(listMode);
        EquipText(header, (tab == 0 ? EquipLocal(CV_LIT(kHintKey0)) : EquipLocal(CV_LIT(kHintKey1))));
    }
    else
    {
        filterBase = EquipmentStore()->GetOrNull(baseUid);
        if (filterBase == nullptr)
            baseUid = 0;
        EquipText(header, EquipLocal(CV_LIT(kChooseMaterialHeaderKey)));
        // Materials come from mode 0 whatever listMode says; the mode toggle applies to picking a
        // base, and OnClickPickMaterial hides it.
        source = GetEntriesByMode(0);
    }
    // The new list must be in place before the wrap content shows its rows, because
    // OnInitializeItem reads the entries from it.
    shownEntries = SelectEntries(source, baseUid, filterBase);
    cellCount = CellCountFor(shownEntries->get_Count());
    const int32_t rows = cellCount / kGridColumns;
    if (NGUI::UIScrollView* view = ScreenParts::PartAt<NGUI::UIScrollView>(listPanel, {0, 0}))
    {
        view->ResetToContentPivot();
        view->SetDragAmount(0, 0);
    }
    if (wrap != nullptr)
    {
        wrap->ShowFirstItems(rows);
        wrap->RepositionChildren();
    }
}

// Fills one recycled row. With five columns, real index 2 covers entries 10 to 14, and places past
// the last entry become empty cells. Rows outside 0..maxIndex are hidden, as they have no place in
// the current list.
void DetailTabScreen::OnInitializeItem(GameObject* row, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(row))
        return;
    if (realIndex < 0 || wrap == nullptr || realIndex > wrap->maxIndex)
    {
        row->SetActive(false);
        return;
    }
    row->SetActive(true);
    const int32_t n = shownEntries->get_Count();
    for (int32_t i = 0; i < kGridColumns; ++i)
    {
        const int32_t index = realIndex * kGridColumns + i;
        FillCell(ScreenParts::ChildAt(row->get_transform(), i), index < n ? (*shownEntries)[index] : nullptr);
    }
}

// Cells are reused while scrolling, so both branches must set each part the other one changes; a
// part left out would show the previous entry's value.
void DetailTabScreen::FillCell(Transform* cell, DataEntry* entry)
{
    if (!ScreenParts::IsLive(cell))
        return;
    ObjectTag* tag = ScreenParts::PartOf<ObjectTag>(cell);
    Transform* icon = ScreenParts::ChildAt(cell, 0);
    Transform* marker = EquipNamed(cell, CV_LIT(kMarkerName));
    if (entry == nullptr || entry->get_Second() == nullptr)
    {
        // Clearing the tag matters as much as the looks: a tap on the empty cell must not pick the
        // piece that was here before.
        if (tag != nullptr)
            tag->set_Target(nullptr);
        ScreenParts::SetShown(icon, false);
        EquipSprite(ScreenParts::ChildAt(cell, 1), cv::EmptyString());
        EquipText(ScreenParts::ChildAt(cell, 2), cv::EmptyString());
        ScreenParts::SetShown(marker, false);
        ScreenParts::SetShown(ScreenParts::ChildAt(cell, 7), false);
        return;
    }
    EquipmentRecord* record = entry->get_Second();
    const int64_t uid = entry->GetUidIfValid();
    const cv::Str level = record->flag == 1 ? cv::Str(CV_LIT(kSpecialLevelText)) : EquipConcat(CV_LIT(kLevelPrefix), record->level);
    ScreenParts::SetShown(icon, true);
    ScreenParts::SetShown(ScreenParts::ChildAt(cell, 1), true);
    EquipSprite(ScreenParts::ChildAt(cell, 1), EquipConcat(CV_LIT(kRarityPrefix), record->rarity));
    EquipTint(ScreenParts::ChildAt(icon, 0), EquipRarityColour(record->rarity));
    EquipSprite(icon, record->key4);
    // The uid is boxed as an int64 because OnClickCell accepts exactly that class and reads
    // anything else as 0.
    if (tag != nullptr)
        tag->set_Target(cv::BoxValue<int64_t>(uid));
    EquipText(ScreenParts::ChildAt(cell, 2), level);
    ScreenParts::SetShown(marker, EquipmentStore()->Contains(cv::DecimalText(uid)));
    FillCellBadges(cell, entry);
}

// The plus badge appears from a stored number of 2, shown as 1. The other mark, child 7, appears
// for a first mark of exactly 1; pieces with a positive mark are also kept out of the material
// list.
void DetailTabScreen::FillCellBadges(Transform* cell, DataEntry* entry)
{
    Transform* badge = ScreenParts::ChildAt(cell, {0, 1});
    const int32_t plus = entry != nullptr ? entry->GetFirstValueIfValid() : 0;
    ScreenParts::SetShown(ScreenParts::ChildAt(cell, 7), entry != nullptr && entry->GetFirstMark() == 1);
    ScreenParts::SetShown(badge, plus >= 2);
    if (plus >= 2)
        EquipText(badge, EquipConcat(CV_LIT(kPlusPrefix), plus - 1));
}

void DetailTabScreen::OnClickPickBase()
{
    pickingBase = true;
    ScreenParts::SetShown(EquipNamed(listPanel, CV_LIT(kListModeToggleName)), true);
    OpenList();
}

// The re-roll tab uses a fixed stocked material, so there is no piece to pick there. On the
// enhance tab a base must come first, since the list is filtered to match it.
void DetailTabScreen::OnClickPickMaterial()
{
    if (tab == 1)
        return;
    if (baseUid == 0)
    {
        EquipMessage(CV_LIT(kBaseFirstKey));
        return;
    }
    ScreenParts::SetShown(EquipNamed(listPanel, CV_LIT(kListModeToggleName)), false);
    pickingBase = false;
    OpenList();
}

// Choosing the mode already shown returns early, which spares a rebuild and keeps the scroll
// position.
void DetailTabScreen::SetListMode(int32_t mode)
{
    if (listMode == mode)
        return;
    ScreenParts::SetShown(EquipNamed(listPanel, CV_LIT(kListModeToggleName)), true);
    listMode = mode;
    OpenList();
}

// Takes the uid from the tapped cell's tag. An empty cell gives 0, so tapping one clears the base
// or the material being picked.
void DetailTabScreen::OnClickCell()
{
    HideList();
    NGUI::UIButton* button = NGUI::UIButton::current;
    ObjectTag* tag = button != nullptr ? button->GetComponent<ObjectTag>() : nullptr;
    System::Object* target = tag != nullptr ? tag->get_Target() : nullptr;
    const int64_t id = target != nullptr && target->GetClass() == cv::TypeOf<int64_t>() ? *static_cast<int64_t*>(cv::Unbox(target)) : 0;
    if (pickingBase)
    {
        baseUid = id;
        // The old material was matched to the previous base and may not fit the new one, so it has
        // to be picked again.
        materialUid = 0;
    }
    else
        materialUid = id;
    Refresh();
}

// --- Enhance and re-roll -----------------------------------------------------------------------

void DetailTabScreen::OnClickConfirm()
{
    if (inFlight != 0)
        return;
    if (tab == 0)
        ConfirmEnhance();
    else if (tab == 1)
        ConfirmReroll();
}

// Checks the selection and asks the player; the payment and the request follow in
// SendEnhanceRequest once the box is confirmed. The material is tested first, so with nothing
// picked the player is asked for that before the base.
void DetailTabScreen::ConfirmEnhance()
{
    if (materialUid <= 0)
    {
        EquipMessage(CV_LIT(kMaterialFirstKey));
        return;
    }
    if (baseUid <= 0)
    {
        EquipMessage(CV_LIT(kBaseFirstKey));
        return;
    }
    DataEntry* base = EquipmentStore()->GetOrNull(baseUid);
    if (base == nullptr)
    {
        baseUid = 0;
        return;
    }
    // The limit is compared with the stored number, which is one above the plus on display. If the
    // limit were 10, a stored 10 (shown as 9) could still be raised to 11 (shown as 10), and 11
    // would be refused.
    if (base->GetFirstValueIfValid() <= kMaxEnhanceLevel)
        MessageBoxManager::Show(2, EquipLocal(CV_LIT(kEnhanceConfirmKey)), cv::Bind<&DetailTabScreen::SendEnhanceRequest>(this),
                                nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
    else
        EquipMessage(CV_LIT(kMaxLevelKey));
}

// Looks up the base and works out the cost again, because the message box stood open in between
// and the piece may have gone.
void DetailTabScreen::SendEnhanceRequest()
{
    if (inFlight != 0)
        return;
    DataEntry* base = EquipmentStore()->GetOrNull(baseUid);
    if (base == nullptr)
        return;
    const int32_t cost = EnhanceCost(base);
    // The cost is passed on negated, so letting -1 through would add a coin instead of taking any.
    if (cost < 0)
    {
        GameLog::Error(CV_LIT(u"Equipment enhancement: the cost factor gives no cost within the currency range; refused."));
        MessageBoxManager::ShowMessageKey(RewardKinds::InsufficientCoinKey());
        return;
    }
    // The currency is taken before the request is built; when Apply returns false, nothing is
    // sent.
    if (!RewardKinds::Apply(1, cv::EmptyString(), -cost, true))
        return;
    auto* record = cv::New<UserValueRecord>();
    record->SetA(kEnhanceCode);
    record->SetB(cv::DecimalText(baseUid));
    record->SetC(cv::DecimalText(materialUid));
    // Set before Build, so that an answer arriving during the call can clear it without the
    // assignment afterwards locking the screen again.
    inFlight = kEnhanceCode;
    // The answer can come after the screen is destroyed, so both callbacks test that it is still
    // live before they touch it.
    DetailTabScreen* self = this;
    if (!RequestParams::Build(record, RequestDone::FromLambda([self](UserValueRecord* answer) {
            if (ScreenParts::IsLive(self))
                self->OnEnhanceDone(answer);
        }),
                              RequestDone::FromLambda([self](UserValueRecord*) {
                                  if (ScreenParts::IsLive(self))
                                      self->OnRequestError();
                              })))
        inFlight = 0;
}

// B holds the result and C the new level, and both must parse. On false the outputs may be half
// written and should not be used.
bool DetailTabScreen::ReadEnhanceAnswer(UserValueRecord* answer, int32_t& result, int32_t& level)
{
    return answer != nullptr && UserValueRecord::TryParseInt(answer->GetB(), result) &&
           UserValueRecord::TryParseInt(answer->GetC(), level);
}

// B holds the skill ids before the re-roll and C those after it. On false either list may hold
// part of the ids, which is why OnRerollDone passes temporary ones.
bool DetailTabScreen::ReadRerollAnswer(UserValueRecord* answer, cv::List<int32_t>* before, cv::List<int32_t>* after)
{
    return answer != nullptr && EquipReadIds(answer->GetB(), before) && EquipReadIds(answer->GetC(), after);
}

// The shared path for an unusable answer of either request. It logs the reason, leaves the piece
// unchanged, opens the failure popup with the current level, and sets pendingResult so that Update
// follows with the result popup and a refresh.
void DetailTabScreen::ShowFailure(cv::Str why)
{
    GameLog::Error(why);
    DataEntry* base = EquipmentStore()->GetOrNull(baseUid);
    resultUid = baseUid;
    pendingResult = -1;
    PopupManager::GetInstance()->ShowPopup43Variant2(
        cv::BoxValue<bool>(false), base != nullptr && base->get_Second() != nullptr ? base->get_Second()->key4.Get() : nullptr,
        cv::BoxValue<int32_t>(base != nullptr ? base->GetFirstValueIfValid() : 0),
        EquipLocal(CV_LIT(kEnhanceFailureKey)).Get());
}

void DetailTabScreen::OnEnhanceDone(UserValueRecord* answer)
{
    // Cleared before the checks below, so that each way out of this method leaves the confirm
    // button working.
    inFlight = 0;
    DataEntry* base = EquipmentStore()->GetOrNull(baseUid);
    if (base == nullptr)
    {
        baseUid = 0;
        return;
    }
    int32_t result = 0, level = 0;
    if (!ReadEnhanceAnswer(answer, result, level) || level < 0)
    {
        ShowFailure(cv::Format(CV_LIT(u"Equipment enhancement of {0}: the answer lacks its result or level ({1}); the piece is kept as it was."),
                               cv::DecimalText(baseUid),
                               answer == nullptr ? cv::Str(CV_LIT(u"no record"))
                                                 : cv::Format(CV_LIT(u"action {0}, result \"{1}\", level \"{2}\", number {3}"), answer->GetA(), answer->GetB(), answer->GetC(), answer->GetF())));
        return;
    }
    // The answer's level is stored on failure too, so the piece follows the server in both cases.
    EquipmentStore()->SetPlusLevelValue(baseUid, level);
    resultUid = baseUid;
    const bool success = result >= 1;
    pendingResult = success ? 1 : -1;
    // On success the popup receives the level before the raise: an answer of level 4 passes 3. On
    // failure it receives the answer's level as it is.
    PopupManager::GetInstance()->ShowPopup43Variant2(
        cv::BoxValue<bool>(success), base->get_Second()->key4.Get(), cv::BoxValue<int32_t>(success ? level - 1 : level),
        (success ? EquipLocal(CV_LIT(kEnhanceSuccessKey)) : EquipLocal(CV_LIT(kEnhanceFailureKey))).Get());
}

// Tests the base, then whether a re-roll has a price, then the stock. The same row and rarity give
// the need here and in Refresh, so the label and this check agree.
void DetailTabScreen::ConfirmReroll()
{
    if (baseUid <= 0)
    {
        EquipMessage(CV_LIT(kBaseFirstKey));
        return;
    }
    ServerDataEntry* stock = MaterialInventory::get_Instance()->FindByKey(CV_LIT(kRerollMaterialKey));
    DataEntry* base = EquipmentStore()->GetOrNull(baseUid);
    if (base == nullptr)
    {
        baseUid = 0;
        return;
    }
    EquipmentLevelCostRecord* row = EquipRerollRow(base);
    const int32_t cost = row != nullptr ? row->currencyCost : 0;
    // A level without a requirement row ends up here with cost 0, the same as a row without a
    // price: neither can be re-rolled.
    if (cost <= 0)
    {
        EquipMessage(CV_LIT(kCannotRerollKey));
        return;
    }
    const int32_t need = EquipmentLevelCostTable::MaterialCount(row, base->get_Second()->rarity);
    if (stock == nullptr || stock->GetValueIfValid() < need)
    {
        EquipMessage(CV_LIT(kMaterialShortKey));
        return;
    }
    if (!RewardKinds::Apply(1, cv::EmptyString(), -cost, true))
        return;
    // The record fixes the base's uid now and waits in the member until the message box is
    // confirmed and SendRerollRequest picks it up.
    m_RerollRecord = cv::New<UserValueRecord>();
    m_RerollRecord->SetA(kRerollCode);
    m_RerollRecord->SetB(cv::DecimalText(baseUid));
    MessageBoxManager::Show(2, EquipLocal(CV_LIT(kRerollConfirmKey)), cv::Bind<&DetailTabScreen::SendRerollRequest>(this), nullptr,
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

// Needs the record that ConfirmReroll prepared; without one, or with a request still unanswered,
// it does nothing.
void DetailTabScreen::SendRerollRequest()
{
    if (inFlight != 0 || m_RerollRecord == nullptr)
        return;
    inFlight = kRerollCode;
    DetailTabScreen* self = this;
    UserValueRecord* record = m_RerollRecord;
    // Taking the record out of the member means a second confirmation finds null and cannot send
    // the same re-roll twice.
    m_RerollRecord = nullptr;
    if (!RequestParams::Build(record, RequestDone::FromLambda([self](UserValueRecord* answer) {
            if (ScreenParts::IsLive(self))
                self->OnRerollDone(answer);
        }),
                              RequestDone::FromLambda([self](UserValueRecord*) {
                                  if (ScreenParts::IsLive(self))
                                      self->OnRequestError();
                              })))
        inFlight = 0;
}

void DetailTabScreen::OnRerollDone(UserValueRecord* answer)
{
    inFlight = 0;
    // The ids are read into temporary lists first, so a damaged answer leaves the member lists and
    // the piece as they were.
    auto* before = cv::New<cv::List<int32_t>>();
    auto* after = cv::New<cv::List<int32_t>>();
    if (!ReadRerollAnswer(answer, before, after))
    {
        ShowFailure(cv::Format(CV_LIT(u"Equipment re-roll of {0}: the answer lacks its skill ids or names an unknown one; the piece is kept as it was."),
                               cv::DecimalText(baseUid)));
        return;
    }
    // The member lists outlive this call because Update passes them to the result popup on a later
    // frame. Both are emptied first, or the ids of an earlier re-roll would stay in front of the
    // new ones.
    afterSkills->Clear();
    beforeSkills->Clear();
    for (int32_t id : *after)
        afterSkills->Add(id);
    for (int32_t id : *before)
        beforeSkills->Add(id);
    pendingResult = 2;
    resultUid = baseUid;
    EquipmentStore()->SetOptions(baseUid, afterSkills);
    DataEntry* base = EquipmentStore()->GetOrNull(baseUid);
    PopupManager::GetInstance()->ShowPopup43Variant2(
        cv::BoxValue<bool>(true), base != nullptr && base->get_Second() != nullptr ? base->get_Second()->key4.Get() : nullptr,
        cv::BoxValue<int32_t>(0), EquipLocal(CV_LIT(kRerollDoneKey)).Get());
}

// Lifts the lock so that the player can confirm again; the tab and the selection stay as they are.
void DetailTabScreen::OnRequestError() { inFlight = 0; }

void DetailTabScreen::OnClose() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

// Registers the screen together with the enhance run class, so one call covers both equipment
// classes.
void RegisterEquipmentScreenClasses(cv::Image* image)
{
    cv::RegisterClass<DetailTabScreen>(image);
    cv::RegisterClass<EquipmentEnhanceRun>(image);
}
}  // namespace Game
