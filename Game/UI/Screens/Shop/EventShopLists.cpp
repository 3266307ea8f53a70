/*
 * Fills the shop screen's grids from record lists, reusing the items already under each grid. A
 * builder hides the grid's children, asks ItemAt for the item of each row, activates it and writes
 * its tag, position, texts and sprites through small helpers that tolerate a missing label or
 * sprite. Offers and packs first pass through OffersInWindow, which sorts the caller's list in
 * place and drops rows outside their time window. BuildStepProgress has to run before BuildSteps,
 * because it fills the progress list from which the step grid takes its bought counts. Since an
 * item may still carry the state of an earlier build, much of the code writes empty or hidden
 * values on purpose.
 */
#include "Game/UI/Screens/Shop/EventShopLists.h"

#include "Game/UI/Screens/Shop/EventScreen.h"

#include <algorithm>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Units/CharacterText.h"
#include "Game/Player/Results/TermRewards.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"

namespace Game::EventShopLists
{
namespace
{
using VexraEngine::Transform;

// Writes at most kMaxWindowLogLines lines of skipped offers per build, then their number.
class ShopWindowLog
{
public:
    void Skip(int32_t offerId, cv::Str start, cv::Str end)
    {
        // The count goes up before the test and keeps rising after the last written line, so the
        // 20th skip is still logged, the 21st is silent, and the destructor knows how many were
        // left unwritten.
        if (++m_Skipped > kMaxWindowLogLines)
            return;
        GameLog::Error(cv::Format(CV_LIT(u"Shop: offer {0} skipped: its window \"{1}\" to \"{2}\" is no date"),
                                  offerId, ClippedShopText(start), ClippedShopText(end)));
    }
    // Runs when the log leaves its scope at the end of OffersInWindow. With 25 skipped offers, 20
    // lines were written one by one and this adds a single line for the other 5.
    ~ShopWindowLog()
    {
        if (m_Skipped > kMaxWindowLogLines)
            GameLog::Error(cv::Format(CV_LIT(u"Shop: {0} more offers skipped for windows that are no date"),
                                      m_Skipped - kMaxWindowLogLines));
    }

    // A date text from the server, cut to a length a log line can hold.
    static cv::Str ClippedShopText(cv::Str text)
    {
        constexpr int32_t kMax = 40;
        // The null test comes first, so Length is not asked of a null text, which is passed on as
        // it is.
        return text.IsNull() || text.Length() <= kMax ? text : cv::Str(cv::NewString(text.Chars(), kMax));
    }

private:
    // Counts every skipped offer, not just the logged ones.
    int32_t m_Skipped = 0;
};

Transform* ShopPart(Transform* item, cv::Str name) { return NamedChild(item, name); }

// The component of the named direct child. Callers hand a null result on to SetShopLabel, which
// ignores it.
template <class T>
T* ShopPartOf(Transform* item, cv::Str name)
{
    return ScreenParts::PartOf<T>(ShopPart(item, name));
}

void SetShopLabel(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

// The text key is the decimal id followed directly by the suffix: id 12 with kNameSuffix looks up
// "12_name".
cv::Str ShopLocalised(int32_t id, cv::Str suffix)
{
    return Localization::Get(cv::Concat({cv::DecimalText(id), suffix}));
}

// An item without a live IntTag is left untagged and the build goes on.
void SetShopTag(VexraEngine::GameObject* item, int32_t id)
{
    if (auto* tag = item->GetComponent<IntTag>(); ScreenParts::IsLive(tag))
        tag->set_Value(id);
}

// The tag badge by the offer's tag text.
void ApplyShopTag(Transform* item, cv::Str tag)
{
    Transform* badge = ShopPart(item, CV_LIT(kTag));
    if (CommonUtil::IsNullOrEmpty(tag))
        ScreenParts::SetShown(badge, false);
    else if (tag == cv::Str(CV_LIT(kTagKeep)))
        return;
    else
        ScreenParts::SetShown(badge, tag == cv::Str(CV_LIT(kTagShow)));
}

// The purchase area, term days, bought marker and price of an offer item.
void ApplyOfferPurchase(Transform* item, EventRecord* offer, cv::Str price)
{
    Transform* area = ShopPart(item, CV_LIT(kPurchase));
    auto* priceLabel = ShopPartOf<NGUI::UILabel>(item, CV_LIT(kPrice));
    UserProfile* profile = UserProfile::get_Instance();
    // This answer picks one of two layouts: false shows the price and hides the purchase area,
    // true replaces the price with the bought marker and the counts.
    if (!profile->IsEventOpen(offer->id))
    {
        ScreenParts::SetShown(ShopPart(item, CV_LIT(kPrice)), true);
        SetShopLabel(priceLabel, price);
        ScreenParts::SetShown(area, false);
        return;
    }
    ScreenParts::SetShown(area, true);
    int32_t bought = 0, limit = 0, daysUsed = 0, termDays = 0;
    bool hasTerm = false;
    profile->GetEventInfo(offer->id, bought, limit, daysUsed, termDays, hasTerm);
    Transform* termLabel = ShopPart(item, CV_LIT(kTermDays));
    // The days appear once something has been bought under a term. With 30 term days and 4 used,
    // the label is given 26.
    const bool showTerm = hasTerm && bought > 0;
    ScreenParts::SetShown(termLabel, showTerm);
    if (showTerm)
        SetShopLabel(ScreenParts::PartOf<NGUI::UILabel>(termLabel),
                     cv::Format(Localization::Get(CV_LIT(kDaysLeftKey)), termDays - daysUsed));
    // A limit below 1 means there is no count to show, so the area made visible above is hidden
    // again.
    if (limit < 1)
        ScreenParts::SetShown(area, false);
    else
    {
        // The sold-out child appears as soon as the bought count reaches the limit: 2 of 3 shows
        // just the text "2/3", 3 of 3 shows the child as well.
        ScreenParts::SetShown(ScreenParts::ChildAt(area, 1), bought >= limit);
        Transform* progress = ScreenParts::ChildAt(area, 0);
        ScreenParts::SetShown(progress, true);
        SetShopLabel(ScreenParts::PartOf<NGUI::UILabel>(progress), cv::Format(CV_LIT(kCountOfLimitFormat), bought, limit));
    }
    ScreenParts::SetShown(ShopPart(item, CV_LIT(kBought)), true);
    ScreenParts::SetShown(ShopPart(item, CV_LIT(kPrice)), false);
}

// A term reward's key as a character id; false for a key that is no integer of 32 bits.
bool ShopCharacterId(cv::Str key, int32_t& id)
{
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    // The magnitude is checked before the narrowing cast, so 2147483647 passes and 2147483648
    // fails. On failure id is not written, and the caller must go by the result.
    if (cv::Str::IsNullOrEmpty(key) || !cv::ParseInteger(key.Chars(), key.Length(), negative, magnitude, overflow) ||
        overflow || negative || magnitude > INT32_MAX)
        return false;
    id = static_cast<int32_t>(magnitude);
    return true;
}

void SetShopSprite(Transform* at, cv::Str sprite)
{
    if (auto* icon = ScreenParts::PartOf<NGUI::UISprite>(at))
        icon->set_spriteName(sprite);
}

// The offers of the list inside their windows, after sorting the list by order; the offers whose
// window texts are no dates are logged (bounded) and left out.
cv::ScannedVector<EventRecord*> OffersInWindow(cv::List<EventRecord*>* offers, int64_t nowMillis)
{
    // The caller's own list is reordered here, and the new order stays after the build.
    SortByOrder(offers);
    ShopWindowLog log;
    // A scanned vector is used because it holds managed record pointers, which the collector would
    // not find in a plain std::vector.
    cv::ScannedVector<EventRecord*> shown;
    for (EventRecord* offer : *offers)
    {
        // Only an unreadable date turns this to false. An offer that is merely outside its window
        // is therefore left out without a log line.
        bool valid = true;
        if (offer != nullptr && IsInWindow(offer, nowMillis, valid))
            shown.push_back(offer);
        else if (!valid)
            log.Skip(offer->id, offer->key9, offer->key10);
    }
    return shown;
}
}  // namespace

bool ReadWindowDate(cv::Str text, int64_t& unixMillis)
{
    // An empty text skips the parser and keeps this default date, which counts as success. When
    // parsing fails, unixMillis keeps the value the caller gave it.
    System::DateTime date = CommonUtil::DefaultDate();
    if (!CommonUtil::IsNullOrEmpty(text) && !cv::ParseDateTime(text.Chars(), text.Length(), date))
        return false;
    unixMillis = ServerClockState::ToUnixMillis(date);
    return true;
}

bool IsInWindow(EventRecord* offer, int64_t nowMillis, bool& valid)
{
    int64_t start = 0, end = 0;
    // The end text is not read when the start text fails. The end then stays 0, but valid is false
    // and the comparison below is not reached.
    valid = ReadWindowDate(offer->key9, start) && ReadWindowDate(offer->key10, end);
    return valid && start <= nowMillis && nowMillis <= end;
}

void SortByOrder(cv::List<EventRecord*>* offers)
{
    cv::ScannedVector<EventRecord*> rows(offers->begin(), offers->end());
    // Equal keys keep their list order: values 20, 10, 20 become 10, then the two 20s as they
    // stood. An unstable sort could swap such rows between builds.
    std::stable_sort(rows.begin(), rows.end(), [](EventRecord* a, EventRecord* b) { return a->value5 < b->value5; });
    // Writes back into the same list object, so everyone who holds it sees the sorted order. The
    // number of rows does not change.
    for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i)
        offers->set_Item(i, rows[static_cast<size_t>(i)]);
}

Transform* NamedChild(Transform* parent, cv::Str name)
{
    if (!ScreenParts::IsLive(parent) || name.IsNull())
        return nullptr;
    // When several children share the name, the first one wins.
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        if (Transform* child = parent->GetChild(i); child->get_gameObject()->get_name() == name)
            return child;
    return nullptr;
}

Transform* ItemAt(const GridTarget& target, int32_t index)
{
    // Existing children are returned whether shown or hidden, which is how the items hidden at the
    // start of a build get used again. A missing index gets a new item added to the grid without
    // checking the number, so callers must ask for indexes in ascending order with no gaps.
    if (Transform* item = ScreenParts::ChildAt(target.grid, index))
        return item;
    if (!ScreenParts::IsLive(target.grid) || !ScreenParts::IsLive(target.prefab))
        return nullptr;
    VexraEngine::GameObject* made = NGUI::NGUITools::AddChild(target.grid->get_gameObject(), target.prefab);
    // Hidden until a row fills it: an offer without its banner leaves the new item to the next.
    made->SetActive(false);
    // Reused items have already returned above, so the callback is attached once, when the item is
    // made, and not again on each build.
    if (target.onClick != nullptr)
        if (auto* button = made->GetComponent<NGUI::UIButton>(); ScreenParts::IsLive(button))
            NGUI::EventDelegate::Add(button->onClick, target.onClick);
    return made->get_transform();
}

int32_t BuildOffers(const GridTarget& target, cv::List<EventRecord*>* offers, int64_t nowMillis)
{
    if (!ScreenParts::IsLive(target.grid) || offers == nullptr)
        return 0;
    const int32_t count = offers->get_Count();
    GameSceneManager::DeactivateChildren(target.grid);
    int32_t n = 0;
    for (EventRecord* offer : OffersInWindow(offers, nowMillis))
    {
        Transform* item = ItemAt(target, n);
        // Without an item for this index there would be none for the later ones either, so the
        // loop ends instead of trying each remaining offer.
        if (item == nullptr)
            break;
        Transform* banner = NamedChild(ScreenParts::ChildAt(item, 0), offer->key1);
        // The counter n is not raised here, so the next offer asks for the same index. The item is
        // still hidden at this point because it is activated further down.
        if (banner == nullptr)
            continue;
        ScreenParts::SetShown(banner, true);
        SetShopTag(item->get_gameObject(), offer->id);
        // The column is laid out for the whole list, not for the shown offers: with three offers
        // of which one is outside its window, the two shown sit at y 210 and 0.
        item->set_localPosition(GameSceneManager::CenteredColumnOffset(count, n, kOfferSpacing));
        item->get_gameObject()->SetActive(true);
        ApplyShopTag(item, offer->key4);
        const cv::Str price = EventScreen::PriceText(offer);
        SetShopLabel(ShopPartOf<NGUI::UILabel>(item, CV_LIT(kTitle)), ShopLocalised(offer->id, CV_LIT(kNameSuffix)));
        SetShopLabel(ShopPartOf<NGUI::UILabel>(item, CV_LIT(kDescription)), ShopLocalised(offer->id, CV_LIT(kDescriptionSuffix)));
        SetShopLabel(ShopPartOf<NGUI::UILabel>(item, CV_LIT(kDetail)), ShopLocalised(offer->id, CV_LIT(kDetailSuffix)));
        ApplyOfferPurchase(item, offer, price);
        ++n;
    }
    return n;
}

void BuildStepProgress(cv::List<EventStepRecord*>* steps, cv::List<EventStepProgress*>* progress)
{
    // Cleared before anything can return, so a null step list leaves an empty result and not the
    // counts of an earlier call. The progress list itself must not be null.
    progress->Clear();
    cv::Str text = ParameterStore::GetChecked(CV_LIT(kStepProgressKey), cv::Str(cv::EmptyString()));
    cv::List<EventStepProgress*>* stored = nullptr;
    if (!CommonUtil::IsNullOrEmpty(text))
    {
        // A text that cannot be read as a list leaves stored null, and every step below then gets
        // a count of 0 while the shop still builds.
        try
        {
            stored = JsonUtil::Deserialize<cv::List<EventStepProgress*>>(text);
        }
        catch (System::Exception* error)
        {
            GameLog::Error(cv::Concat({CV_LIT(u"Shop: the stored step progress is no list: "), error->get_Message()}));
        }
    }
    if (steps == nullptr)
        return;
    for (EventStepRecord* step : *steps)
    {
        if (step == nullptr)
            continue;
        // Each non-null step gets its own pair, whether or not an entry was stored for it. With
        // steps 7 and 8 and a stored count of 2 for step 8, the result is 7 with 0 and 8 with 2;
        // stored entries of other steps are dropped.
        auto* pair = cv::New<EventStepProgress>();
        pair->stepId = step->id;
        if (stored != nullptr)
            for (EventStepProgress* entry : *stored)
                if (entry != nullptr && entry->stepId == step->id)
                {
                    pair->bought = entry->bought;
                    // The first stored entry of a step counts, and later duplicates are ignored.
                    break;
                }
        progress->Add(pair);
    }
}

int32_t BoughtCount(cv::List<EventStepProgress*>* progress, int32_t stepId)
{
    // A null list is read as nothing bought, so BuildSteps can be called without progress.
    if (progress != nullptr)
        for (EventStepProgress* pair : *progress)
            if (pair != nullptr && pair->stepId == stepId)
                return pair->bought;
    return 0;
}

// The integer division drops the last digit before the result is scaled back up: 57 gives 67 / 10
// * 10 = 60. A level already on a multiple moves on, so 60 gives 70 and 100 gives 110.
int32_t NextLevelNote(int32_t leaderLevel) { return leaderLevel >= 101 ? 0 : (leaderLevel + 10) / 10 * 10; }

int32_t BuildSteps(const GridTarget& target, int32_t mode, cv::List<EventRecord*>* offers,
                   cv::List<EventStepRecord*>* steps, cv::List<EventStepProgress*>* progress)
{
    if (!ScreenParts::IsLive(target.grid))
        return 0;
    const int32_t offerCount = offers != nullptr ? offers->get_Count() : 0;
    const int32_t stepCount = steps != nullptr ? steps->get_Count() : 0;
    TermRewards* term = TermRewards::get_Instance();
    // Step i and bundle i share item i, so the longer list sets the number of items and the
    // shorter one yields null for the rest.
    int32_t count = std::max(offerCount, stepCount);
    // The term rewards set the count only when both lists are empty.
    if (count == 0 && mode == 5)
        count = term->GetTermRewardCount();
    GameSceneManager::DeactivateChildren(target.grid);
    int32_t shown = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // The row index serves as the item index because no row is skipped: a row without a record
        // still takes its place, with empty texts.
        Transform* item = ItemAt(target, i);
        if (item == nullptr)
            break;
        item->set_localPosition(
            GameSceneManager::BlockGridOffset(count, kGridColumns, i, kStepSpacing, kStepSpacing));
        item->get_gameObject()->SetActive(true);
        // A reused item may still show this line from an earlier build, so it starts hidden and
        // mode 3 alone turns it on.
        ScreenParts::SetShown(ShopPart(item, CV_LIT(kBonus)), false);
        Transform* iconHolder = ScreenParts::ChildAt(item, 0);
        // These start empty and are written to the item in any case, so a row that sets none of
        // them clears what the item showed before.
        cv::Str name = cv::EmptyString(), amount = cv::EmptyString(), sprite = cv::EmptyString();
        cv::Str priceSprite = cv::EmptyString();
        int32_t id = 0;
        int32_t iconWidth = 0, iconHeight = 0;
        EventStepRecord* step = i < stepCount ? steps->get_Item(i) : nullptr;
        EventRecord* bundle = i < offerCount ? offers->get_Item(i) : nullptr;
        if ((mode == 1 || mode == 2) && step != nullptr)
        {
            id = step->id;
            sprite = step->key8;
            name = ShopLocalised(id, CV_LIT(kNameSuffix));
            amount = cv::DecimalText(step->value2);
            priceSprite = RewardDisplay::GetIconSprite(step->key4, cv::EmptyString());
            iconWidth = iconHeight = 110;
        }
        else if (mode == 3 && bundle != nullptr)
        {
            id = bundle->id;
            sprite = bundle->key3;
            name = ShopLocalised(id, CV_LIT(kNameSuffix));
            amount = EventScreen::PriceText(bundle);
            iconWidth = 220;
            iconHeight = 150;
            const int32_t bonus = ModelTable::get_Instance()->GetInt(CV_LIT(kBonusKey), 0);
            if (bonus >= 1)
            {
                Transform* line = ShopPart(item, CV_LIT(kBonus));
                ScreenParts::SetShown(line, true);
                // The bonus is a percentage of value8: a bonus of 20 on a value8 of 500 gives 100.
                const float value = static_cast<float>(bonus) * 0.01f * static_cast<float>(bundle->value8);
                SetShopLabel(ScreenParts::PartAt<NGUI::UILabel>(line, {0}),
                             cv::Concat({Localization::Get(CV_LIT(kBonusPrefixKey)),
                                         cv::Format(CV_LIT(kBonusNumberFormat), value)}));
            }
        }
        bool received = false;
        bool character = false;
        if (mode == 5)
        {
            TermReward* reward = term->GetTermReward(i);
            if (reward != nullptr)
            {
                const cv::Str key = reward->key;
                const int32_t rarity = UiNameCode::CharacterTier(reward->kind);
                // A tier of 1 or more marks the reward as a character, which uses the holder in
                // child 1 instead of the icon in child 0.
                character = rarity >= 1;
                Transform* holder = ScreenParts::ChildAt(item, 1);
                if (character)
                {
                    int32_t characterId = 0;
                    // The table is asked only for a key that parses. If the key is no id or has no
                    // row, the picture is skipped, but the name and amount below are still
                    // written.
                    if (CharacterRecord* row = ShopCharacterId(key, characterId)
                                                   ? MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId)
                                                   : nullptr)
                    {
                        if (auto* picture = ScreenParts::PartOf<NGUI::UITexture>(holder))
                            picture->set_mainTexture(CharacterText::LoadPictureById(row->id));
                        SetShopSprite(ScreenParts::ChildAt(holder, 0),
                                      cv::Concat({CV_LIT(kRaritySpritePrefix), cv::DecimalText(rarity)}));
                    }
                }
                else
                {
                    sprite = RewardDisplay::IconSpriteOf(reward->kind, key);
                    iconWidth = iconHeight = 72;
                }
                name = RewardDisplay::NameOf(reward->kind, key);
                amount = cv::DecimalText(reward->amount);
                priceSprite = RewardDisplay::IconSpriteOf(kTermPriceKind, cv::EmptyString());
                received = reward->received > 0;
            }
            // A term reward has no id of its own, and 0 keeps the level note test further down
            // from matching.
            id = 0;
        }
        // The tag means different things by mode: the index of the reward in mode 5, the record's
        // id in modes 1, 2 and 3. Code that reads it must know the mode.
        SetShopTag(item->get_gameObject(), mode == 5 ? i : id);
        ScreenParts::SetShown(iconHolder, !character);
        ScreenParts::SetShown(ScreenParts::ChildAt(item, 1), character);
        if (auto* icon = ScreenParts::PartOf<NGUI::UISprite>(iconHolder))
        {
            icon->set_spriteName(sprite);
            // A width of 0 means no branch chose a size, and the icon keeps the one it has.
            if (iconWidth > 0)
                icon->SetDimensions(iconWidth, iconHeight);
        }
        SetShopLabel(ScreenParts::PartAt<NGUI::UILabel>(item, {2}), name);
        // Limits come from the steps whatever the mode.
        int32_t limit = 0;
        // Stays null until a limit is found, and the null test below uses it as the sign that
        // there is none.
        cv::Str caption;
        // The value3 limit takes precedence: a step with both limits shows this one and value4 is
        // not looked at.
        if (step != nullptr && step->value3 >= 1)
        {
            limit = step->value3;
            caption = CV_LIT(kLimitCaptionKeyA);
        }
        else if (step != nullptr && step->value4 >= 1)
        {
            limit = step->value4;
            caption = CV_LIT(kLimitCaptionKeyB);
        }
        Transform* limitArea = ShopPart(item, CV_LIT(kLimit));
        bool soldOut = false;
        if (!caption.IsNull())
        {
            ScreenParts::SetShown(limitArea, true);
            SetShopLabel(ScreenParts::PartOf<NGUI::UILabel>(limitArea), Localization::Get(caption));
            // The step cannot be null here, since a caption is set only where a step was found.
            const int32_t bought = BoughtCount(progress, step->id);
            // Shows what is left, not what was bought: a limit of 5 with 2 bought reads "3/5". The
            // offer column uses the same format with the bought count first.
            SetShopLabel(ScreenParts::PartAt<NGUI::UILabel>(limitArea, {0}),
                         cv::Format(CV_LIT(kCountOfLimitFormat), limit - bought, limit));
            soldOut = bought >= limit;
        }
        else
        {
            ScreenParts::SetShown(limitArea, false);
            // Without a limit an item cannot run out, except for a term reward that has already
            // been received.
            soldOut = mode == 5 && received;
        }
        ScreenParts::SetShown(ShopPart(item, CV_LIT(kSoldOut)), soldOut);
        Transform* note = ShopPart(item, CV_LIT(kLevelNote));
        const bool showNote = soldOut && id == kLevelNoteStepId;
        ScreenParts::SetShown(note, showNote);
        if (showNote)
        {
            const int32_t next = NextLevelNote(UnitRosterManager::get_Instance()->GetLeaderLevel());
            // From level 101 there is no next number, so the note stays visible with an empty
            // text, which also clears the text of an earlier build.
            SetShopLabel(ScreenParts::PartOf<NGUI::UILabel>(note),
                         next == 0 ? cv::Str(cv::EmptyString())
                                   : cv::Format(Localization::Get(CV_LIT(kLevelNoteKey)), next));
        }
        Transform* priceLabel = ShopPart(item, CV_LIT(kPrice));
        SetShopLabel(ScreenParts::PartOf<NGUI::UILabel>(priceLabel), amount);
        // Mode 3 sets no price sprite, so the sprite name is cleared there and the price stands as
        // text alone.
        SetShopSprite(ScreenParts::ChildAt(priceLabel, 0), priceSprite);
        ++shown;
    }
    return shown;
}
}  // namespace Game::EventShopLists

namespace Game::EventShopLists
{
namespace
{
// Shows the empty notice under the grid's parent.
void ShowShopEmptyNotice(VexraEngine::Transform* grid, bool shown)
{
    // The notice sits beside the grid, not inside it, so hiding the grid's children does not touch
    // it and each builder has to set it itself.
    if (ScreenParts::IsLive(grid))
        ScreenParts::SetShown(NamedChild(grid->get_parent(), CV_LIT(kEmpty)), shown);
}

// The first look with the key is taken; a null list has none.
CharacterPresetRecord* ShopLookOf(cv::List<CharacterPresetRecord*>* presets, cv::Str key)
{
    if (presets != nullptr)
        for (CharacterPresetRecord* look : *presets)
            if (look != nullptr && look->skinKey == key)
                return look;
    return nullptr;
}
}  // namespace

int32_t BuildPacks(const GridTarget& target, cv::List<EventRecord*>* offers, cv::List<CharacterPresetRecord*>* presets,
                   int64_t nowMillis, ColorRGBAf ownedTint, cv::ScannedVector<PackCountdown>& countdowns)
{
    using VexraEngine::Transform;
    if (!ScreenParts::IsLive(target.grid) || offers == nullptr)
        return 0;
    const int32_t count = offers->get_Count();
    GameSceneManager::DeactivateChildren(target.grid);
    int32_t n = 0;
    for (EventRecord* offer : OffersInWindow(offers, nowMillis))
    {
        CharacterPresetRecord* look = ShopLookOf(presets, offer->key6);
        if (look == nullptr)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Shop: pack {0} skipped: no look \"{1}\""), offer->id,
                                      ShopWindowLog::ClippedShopText(offer->key6)));
            continue;
        }
        Transform* item = ItemAt(target, n);
        if (item == nullptr)
            break;
        // The tag holds the id of the look, not of the offer as in BuildOffers, so a click handler
        // has to search the looks.
        SetShopTag(item->get_gameObject(), look->id);
        item->set_localPosition(GameSceneManager::BlockGridOffset(count, kGridColumns, n, kPackSpacingX, kPackSpacingY));
        item->get_gameObject()->SetActive(true);
        auto* picture = ScreenParts::PartAt<NGUI::UITexture>(item, {0});
        if (picture != nullptr && !CommonUtil::IsNullOrEmpty(look->assetKey))
            picture->set_mainTexture(VexraEngine::Resources::Load<VexraEngine::Texture>(look->assetKey));
        SetShopLabel(ScreenParts::PartAt<NGUI::UILabel>(item, {1}), ShopLocalised(offer->id, CV_LIT(kNameSuffix)));
        SetShopLabel(ShopPartOf<NGUI::UILabel>(item, CV_LIT(kPrice)), EventScreen::PriceText(offer));
        Transform* detail = ShopPart(item, CV_LIT(kLookDetail));
        // The look's detail text is itself a format, into which the bonus amount is put.
        SetShopLabel(ScreenParts::PartOf<NGUI::UILabel>(detail),
                     cv::Format(ShopLocalised(look->id, CV_LIT(kDetailSuffix)), look->bonusAmount));
        SetShopLabel(ScreenParts::PartAt<NGUI::UILabel>(detail, {0}), ShopLocalised(look->id, CV_LIT(kSecondDetailSuffix)));
        const bool owned = CharacterPresetStore::get_Instance()->IsOwnedByCode(look->skinKey);
        const bool bought = UserProfile::get_Instance()->IsEventOpen(offer->id);
        ScreenParts::SetShown(ShopPart(item, CV_LIT(kSoldOut)), owned || bought);
        Transform* remaining = ShopPart(item, CV_LIT(kRemaining));
        // Either one is enough: the look may be owned even though this offer was not bought.
        if (owned || bought)
        {
            ScreenParts::SetShown(remaining, false);
            if (picture != nullptr)
                picture->set_color(ownedTint);
        }
        else
        {
            ScreenParts::SetShown(remaining, true);
            int64_t end = 0;
            // The result can be ignored because OffersInWindow let through only offers whose end
            // text parses.
            ReadWindowDate(offer->key10, end);
            // Entries are appended and the list is not cleared here, so the caller must empty it
            // before a rebuild; otherwise old countdowns would go on pointing at labels that now
            // belong to reused items.
            if (auto* label = ScreenParts::PartOf<NGUI::UILabel>(remaining))
                countdowns.push_back(PackCountdown{label, ServerClockState::FromUnixMillis(end)});
            // Sets the colour back to white, since a reused item may still have the owned tint of
            // an earlier build.
            if (picture != nullptr)
                picture->set_color(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        }
        ++n;
    }
    ShowShopEmptyNotice(target.grid, n == 0);
    return n;
}

// The bounds belong to the higher tier: 19 gives 0, 20 and 39 give 1, 40 gives 2. Negative values
// fall into the low tier.
int32_t TierOf(int32_t value) { return value >= kHighTier ? 2 : value >= kMiddleTier ? 1 : 0; }

int32_t BuildEntries(const GridTarget& target, cv::List<EventEntryRecord*>* entries)
{
    using VexraEngine::Transform;
    if (!ScreenParts::IsLive(target.grid))
        return 0;
    cv::List<EventStoredEntry*>* stored = EventScreen::ReadStoredEntries();
    // Returns before any child is hidden. The -1 sets this case apart from 0, which means a grid
    // that is not live or no item placed.
    if (stored == nullptr || stored->get_Count() == 0)
    {
        ShowShopEmptyNotice(target.grid, true);
        return -1;
    }
    GameSceneManager::DeactivateChildren(target.grid);
    // The stored entries that name a row, each with its row, as their places in the two lists: the
    // collector does not look into this vector, so it holds no managed pointer (the lists keep them).
    std::vector<std::pair<int32_t, int32_t>> matched;
    // A null row list counts as zero rows, so nothing is matched and the second loop does not
    // touch entries.
    const int32_t rowCount = entries != nullptr ? entries->get_Count() : 0;
    for (int32_t e = 0; e < stored->get_Count(); ++e)
    {
        EventStoredEntry* entry = stored->get_Item(e);
        if (entry == nullptr)
            continue;
        // Stored ids 5, 9, 5 against rows 9, 5 give the pairs (0,1), (1,0) and (2,1): a repeated
        // stored id is kept each time, while of rows with the same id the first is used.
        for (int32_t r = 0; r < rowCount; ++r)
            if (EventEntryRecord* row = entries->get_Item(r); row != nullptr && row->id == entry->id)
            {
                matched.emplace_back(e, r);
                break;
            }
    }
    // Matching is finished before the layout starts, so the grid is sized for the matched entries
    // alone, without gaps for the others.
    const int32_t count = static_cast<int32_t>(matched.size());
    int32_t shown = 0;
    for (int32_t j = 0; j < count; ++j)
    {
        EventStoredEntry* entry = stored->get_Item(matched[static_cast<size_t>(j)].first);
        EventEntryRecord* row = entries->get_Item(matched[static_cast<size_t>(j)].second);
        Transform* item = ItemAt(target, j);
        if (item == nullptr)
            break;
        SetShopTag(item->get_gameObject(), row->id);
        item->set_localPosition(GameSceneManager::BlockGridOffset(count, kGridColumns, j, kEntrySpacingX, kEntrySpacingY));
        item->get_gameObject()->SetActive(true);
        const cv::Str name = RewardDisplay::GetName(row->rewardKind, row->rewardId);
        const cv::Str amount = cv::DecimalText(row->rewardAmount);
        SetShopSprite(ScreenParts::ChildAt(item, {0, 1}), RewardDisplay::GetIconSprite(row->rewardKind, row->rewardId));
        SetShopLabel(ScreenParts::PartAt<NGUI::UILabel>(item, {0, 0}), amount);
        // The caption joins name and amount, so an amount of 50 ends in " x50".
        SetShopLabel(ScreenParts::PartAt<NGUI::UILabel>(item, {1}), cv::Concat({name, CV_LIT(kAmountSeparator), amount}));
        SetShopLabel(ScreenParts::PartAt<NGUI::UILabel>(item, {2}), name);
        SetShopLabel(ScreenParts::PartAt<NGUI::UILabel>(item, {4, 0}), cv::Format(CV_LIT(EventScreen::kCountFormat), row->price));
        const cv::Str tiers[] = {CV_LIT(kTierLow), CV_LIT(kTierMiddle), CV_LIT(kTierHigh)};
        const int32_t tier = TierOf(row->discountPercent);
        // All three labels are visited so that the tier of an earlier build is hidden again. The
        // text carries the percentage itself, not the tier: 25 shows the middle label with 25.
        for (int32_t t = 0; t < 3; ++t)
        {
            Transform* label = NamedChild(item, tiers[t]);
            ScreenParts::SetShown(label, t == tier);
            if (t == tier)
                SetShopLabel(ScreenParts::PartOf<NGUI::UILabel>(label),
                             cv::Format(Localization::Get(CV_LIT(kTierFormatKey)), row->discountPercent));
        }
        const bool done = entry->state >= 1;
        ScreenParts::SetShown(ScreenParts::ChildAt(item, 3), done);
        // The name in child 2 and the done mark in child 3 take turns: a finished entry shows the
        // mark in place of the name.
        ScreenParts::SetShown(ScreenParts::ChildAt(item, 2), !done);
        ++shown;
    }
    // The notice depends on the stored list being empty, not on the number shown, so it is hidden
    // here even when no stored entry matched a row.
    ShowShopEmptyNotice(target.grid, false);
    return shown;
}
}  // namespace Game::EventShopLists
