/*
 * Turns an item key into the texts and sprites of an owned piece. The public methods reach the
 * piece through Find, which parses the key and accepts only a valid stored piece. The stat methods
 * then share one reading of the five totals and one way of joining lines, and write the finished
 * text to the label in one go. LevelStepLines briefly changes the stored piece while it reads.
 */
#include "Game/UI/DetailPanels/EffectTextBuilder.h"

#include "Game/Common/Localization.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// A uid's decimal text: digits only, within 64 bits.
bool ParseItemUid(cv::Str text, int64_t& uid)
{
    // The largest 64-bit value has 19 digits, so longer texts are refused up front. Leading zeros
    // count toward that length.
    if (cv::Str::IsNullOrEmpty(text) || text.Length() > 19)
        return false;
    int64_t value = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t unit = text[i];
        if (unit < u'0' || unit > u'9')
            return false;
        const int64_t digit = unit - u'0';
        // Tested before multiplying, because signed overflow is undefined. With value
        // 922337203685477580 a next digit 7 just fits, while 8 lowers the limit to
        // 922337203685477579 and the key is refused.
        if (value > (INT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    // Written only on success, so a refused key leaves the caller's variable as it was.
    uid = value;
    return true;
}

// The five stat totals at the piece's plus level.
void ItemStatTotals(DataEntry* entry, float totals[5])
{
    totals[0] = entry->GetTotalStatA();
    totals[1] = entry->GetTotalStatB();
    totals[2] = entry->GetTotalStatC();
    totals[3] = entry->GetTotalStatD();
    totals[4] = entry->GetTotalStatE();
}

// Stats count from 0 but their keys from 1: stat 0 reads "stat_name_1".
cv::Str StatName(int32_t stat)
{
    return Localization::Get(cv::Concat({CV_LIT(EffectTextBuilder::kStatNameKey), cv::DecimalText(stat + 1)}));
}

// The cast drops the fraction instead of rounding: 12.9 shows as 12.
cv::Str WholeText(float value) { return cv::DecimalText(static_cast<int32_t>(value)); }

// The break goes only between lines, so the first line has none in front and the last none behind.
cv::Str JoinLines(cv::Str text, cv::Str line) { return text.Length() == 0 ? line : cv::Concat({text, CV_LIT(u"\n"), line}); }

void SetLabelText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

// The sign is only text set before the number and does not change the total: 12 with "-" reads
// "-12".
cv::Str StatLinesOf(DataEntry* entry, cv::Str sign)
{
    float totals[5];
    ItemStatTotals(entry, totals);
    cv::Str text = cv::EmptyString();
    for (int32_t stat = 0; stat < 5; ++stat)
        text = JoinLines(text, cv::Concat({StatName(stat), CV_LIT(u" "), sign, WholeText(totals[stat])}));
    return text;
}

// A null list leaves the text as it is. With an empty text the first id becomes the first line.
cv::Str WithIdLines(cv::Str text, cv::List<int32_t>* ids)
{
    if (ids != nullptr)
        for (const int32_t id : *ids)
            text = JoinLines(text, cv::Concat({CV_LIT(u"#"), cv::DecimalText(id)}));
    return text;
}
}  // namespace

DataEntry* EffectTextBuilder::Find(cv::Str itemKey)
{
    int64_t uid = 0;
    if (!ParseItemUid(itemKey, uid))
        return nullptr;
    DataEntry* entry = UserStorage::get_Instance()->GetOrNull(uid);
    return entry != nullptr && entry->IsValid() ? entry : nullptr;
}

void EffectTextBuilder::FillHeader(NGUI::UISprite* icon, NGUI::UISprite* frame, NGUI::UILabel* plusLabel,
                                   NGUI::UISprite* typeSprite, NGUI::UILabel* captionLabel, cv::Str itemKey)
{
    DataEntry* entry = Find(itemKey);
    // The header also needs the equipment record, which the stat lines do not ask for.
    if (entry == nullptr || entry->get_Second() == nullptr)
    {
        SetLabelText(plusLabel, cv::EmptyString());
        SetLabelText(captionLabel, cv::EmptyString());
        return;
    }
    EquipmentRecord* record = entry->get_Second();
    if (ScreenParts::IsLive(icon))
        icon->set_spriteName(record->key4);
    if (ScreenParts::IsLive(frame))
        frame->set_color(GameSceneManager::GetInstance()->GetTypeColor(record->rarity));
    if (ScreenParts::IsLive(typeSprite))
        typeSprite->set_spriteName(cv::Concat({CV_LIT(kTypeSpritePrefix), cv::DecimalText(record->rarity)}));
    SetLabelText(captionLabel, record->flag == 1
                                   ? Localization::Get(CV_LIT(kSpecialCaptionKey))
                                   : cv::Concat({CV_LIT(kLevelCaptionPrefix), cv::DecimalText(record->level)}));
    // The caption shows the level the equipment needs, this the piece's own level: 1 gives an
    // empty text, 4 gives "+3".
    const int32_t level = entry->GetFirstValueIfValid();
    SetLabelText(plusLabel, level > 1 ? cv::Concat({CV_LIT(u"+"), cv::DecimalText(level - 1)}) : cv::Str(cv::EmptyString()));
}

void EffectTextBuilder::StatLines(bool up, cv::Str itemKey, NGUI::UILabel* label)
{
    DataEntry* entry = Find(itemKey);
    // A key without a piece still writes the label, clearing what it showed before.
    SetLabelText(label, entry != nullptr ? StatLinesOf(entry, up ? cv::Str(CV_LIT(u"+")) : cv::Str(CV_LIT(u"-"))) : cv::Str(cv::EmptyString()));
}

void EffectTextBuilder::LevelStepLines(cv::Str itemKey, NGUI::UILabel* label)
{
    DataEntry* entry = Find(itemKey);
    if (entry == nullptr)
    {
        SetLabelText(label, cv::EmptyString());
        return;
    }
    float now[5], before[5];
    ItemStatTotals(entry, now);
    // The totals one level down: the piece's level is lowered for the reading and put back.
    const int32_t level = entry->value->plusLevel;
    // The totals follow the level in the stored piece itself, so it has to be put back before
    // anything else reads it. Keep the code up to the restore free of early returns. A piece at
    // level 3 is read at 3, then at 2, and one at level 1 is compared with level 0.
    entry->value->plusLevel = level - 1;
    ItemStatTotals(entry, before);
    entry->value->plusLevel = level;
    cv::Str text = cv::EmptyString();
    for (int32_t stat = 0; stat < 5; ++stat)
        text = JoinLines(text, cv::Concat({StatName(stat), CV_LIT(u" "), WholeText(before[stat]), CV_LIT(u" > "),
                                           WholeText(now[stat])}));
    SetLabelText(label, text);
}

void EffectTextBuilder::StatLinesWithIds(cv::Str itemKey, cv::List<int32_t>* ids, NGUI::UILabel* label)
{
    DataEntry* entry = Find(itemKey);
    // The ids are listed even when the key names no piece, and the label then holds just their
    // lines.
    SetLabelText(label, WithIdLines(entry != nullptr ? StatLinesOf(entry, cv::EmptyString()) : cv::Str(cv::EmptyString()), ids));
}

void EffectTextBuilder::StatLinesWithIds2(cv::Str itemKey, cv::List<int32_t>* ids, NGUI::UILabel* label)
{
    // Gives the same text as StatLinesWithIds, so a change there shows here too.
    StatLinesWithIds(itemKey, ids, label);
}
}  // namespace Game
