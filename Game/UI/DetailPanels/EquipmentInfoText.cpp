#include "Game/UI/DetailPanels/EquipmentInfoText.h"

#include <cmath>
#include <string>

#include "Game/Battle/BattleCalc.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/UI/Widgets/ScreenParts.h"

namespace Game
{
namespace
{
using Info = EquipmentInfoText;

// A uid's decimal text: digits only, within 64 bits.
bool ParseOwnedUid(cv::Str text, int64_t& uid)
{
    if (cv::Str::IsNullOrEmpty(text) || text.Length() > 19)
        return false;
    int64_t value = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t unit = text[i];
        if (unit < u'0' || unit > u'9')
            return false;
        const int64_t digit = unit - u'0';
        if (value > (INT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    uid = value;
    return true;
}

// The text is built in one buffer and made a managed string once, at the end.
class InfoLines
{
public:
    void Add(cv::Str text)
    {
        if (!text.IsNull())
            m_Units.append(text.Chars(), static_cast<size_t>(text.Length()));
    }
    void Add(const char16_t* literal) { m_Units.append(literal); }
    void Add(int64_t value)
    {
        const cv::DecimalDigits digits(value);
        m_Units.append(digits.units, static_cast<size_t>(digits.length));
    }
    cv::Str Text() const { return cv::NewString(m_Units.data(), static_cast<int32_t>(m_Units.size())); }

private:
    std::u16string m_Units;
};

enum class StatValues
{
    LevelBelow,
    LevelAbove,
    CurrentA,  // the current totals after kValuePrefixA
    CurrentB,  // the same after kValuePrefixB
};

GrowthProfileRecord* GrowthProfileOf(DataEntry* entry)
{
    const cv::Str key = entry->get_Second()->key5;
    if (key.IsNull())
        return nullptr;
    return MasterDataRegistry::get_Instance()->get_GrowthProfileTable()->Find(
        [&](GrowthProfileRecord* row) { return row->key1 == key; });
}

// A whole stat value's text; totals are whole numbers held in floats.
int64_t Whole(float value) { return std::isfinite(value) ? static_cast<int64_t>(std::trunc(value)) : 0; }

void AddStatLines(InfoLines& text, DataEntry* entry, StatValues values)
{
    const float totals[5] = {entry->GetTotalStatA(), entry->GetTotalStatB(), entry->GetTotalStatC(),
                             entry->GetTotalStatD(), entry->GetTotalStatE()};
    const DataEntryValue* saved = entry->get_First();
    const int32_t bases[5] = {saved->statA, saved->statB, saved->statC, saved->statD, saved->statE};
    System::String* const names[5] = {CV_LIT(Info::kStatKeyA), CV_LIT(Info::kStatKeyB), CV_LIT(Info::kStatKeyC),
                                      CV_LIT(Info::kStatKeyD), CV_LIT(Info::kStatKeyE)};
    const bool levelChange = values == StatValues::LevelBelow || values == StatValues::LevelAbove;
    const int32_t level = entry->GetFirstValueIfValid() + (values == StatValues::LevelBelow ? -1 : 1);
    bool any = false;
    for (int32_t stat = 0; stat < 5; ++stat)
    {
        if (!(totals[stat] > 0))
            continue;
        any = true;
        text.Add(Localization::Get(names[stat]));
        text.Add(Info::kStatSeparatorText);
        text.Add(values == StatValues::CurrentB ? Info::kValuePrefixB : Info::kValuePrefixA);
        if (!levelChange)
        {
            text.Add(Whole(totals[stat]));
        }
        else
        {
            // A growth key naming no profile adds no bonus; the piece's totals above have logged it.
            GrowthProfileRecord* growth = GrowthProfileOf(entry);
            const int32_t marks[5] = {growth ? growth->value2 : 0, growth ? growth->value3 : 0, growth ? growth->value4 : 0,
                                      growth ? growth->value5 : 0, growth ? growth->value6 : 0};
            const int64_t bonus = marks[stat] >= 1 ? Whole(DataEntry::GetGrowthBonus(growth, level)) : 0;
            text.Add(int64_t{bases[stat]} + bonus);
        }
        text.Add(Info::kStatLineEndText);
    }
    if (any)
        text.Add(Info::kLineBreakText);
}

cv::Str Describe(SkillRecord* skill, cv::Str first, cv::Str second)
{
    const cv::Str description = Localization::Get(cv::ConcatParts({cv::DecimalDigits(skill->id), CV_LIT(Info::kSkillKeySuffix)}));
    if (description.IsNull())
        return description;
    return GameSceneManager::GetInstance()->FormatIfPlaceholders(description, first.Get(), second.Get());
}

void SetText(NGUI::UILabel* label, const InfoLines& text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text.Text());
}

// The stat lines, the header and the piece's own skills at their levels, closed.
void SetStatsAndSkills(DataEntry* entry, StatValues values, NGUI::UILabel* label)
{
    InfoLines text;
    AddStatLines(text, entry, values);
    text.Add(Info::kSkillHeaderText);
    text.Add(Info::kValuePrefixB);
    BattleCalc* calc = BattleCalc::get_Instance();
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        EquipmentSkillOption* option = entry->GetOption(slot);
        if (option == nullptr || option->skill == nullptr)
            continue;
        text.Add(Describe(option->skill, cv::DecimalText(calc->GetBaseValue(option->skill, option->skillLevel, 1)),
                          cv::DecimalText(calc->GetBaseValue(option->skill, option->skillLevel, 2))));
        text.Add(Info::kLineBreakText);
    }
    text.Add(Info::kCloseText);
    SetText(label, text);
}

void SetPoolText(DataEntry* entry, cv::List<int32_t>* poolIds, bool closeSecond, NGUI::UILabel* label)
{
    InfoLines text;
    AddStatLines(text, entry, StatValues::CurrentB);
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    BattleCalc* calc = BattleCalc::get_Instance();
    if (poolIds != nullptr)
        for (const int32_t id : *poolIds)
        {
            SkillPoolRecord* pool = data->get_SkillPoolTable()->Get(id);
            SkillRecord* skill = pool != nullptr ? data->get_SkillTable()->Get(pool->skillId) : nullptr;
            if (skill == nullptr)
                continue;
            const cv::Str first = cv::ConcatParts({CV_LIT(Info::kOpenText), cv::DecimalDigits(calc->GetBaseValue(skill, pool->skillLevel, 1)),
                                                   CV_LIT(Info::kCloseText)});
            const cv::DecimalDigits amount(calc->GetBaseValue(skill, pool->skillLevel, 2));
            const cv::Str second = closeSecond ? cv::ConcatParts({CV_LIT(Info::kOpenText), amount, CV_LIT(Info::kCloseText)})
                                               : cv::ConcatParts({CV_LIT(Info::kOpenText), amount});
            text.Add(Describe(skill, first, second));
            text.Add(closeSecond ? Info::kLineBreakText : Info::kStatLineEndText);
        }
    SetText(label, text);
}
}  // namespace

DataEntry* EquipmentInfoText::Find(cv::Str key)
{
    int64_t uid = 0;
    if (!ParseOwnedUid(key, uid))
        return nullptr;
    DataEntry* entry = UserStorage::get_Instance()->GetOrNull(uid);
    return entry != nullptr && entry->IsValid() && entry->get_Second() != nullptr ? entry : nullptr;
}

void EquipmentInfoText::SetLevelChangeText(bool lower, cv::Str key, NGUI::UILabel* label)
{
    if (DataEntry* entry = Find(key))
        SetStatsAndSkills(entry, lower ? StatValues::LevelBelow : StatValues::LevelAbove, label);
}

void EquipmentInfoText::SetCurrentText(cv::Str key, NGUI::UILabel* label)
{
    if (DataEntry* entry = Find(key))
        SetStatsAndSkills(entry, StatValues::CurrentA, label);
}

void EquipmentInfoText::SetPoolSkillTextA(cv::Str key, cv::List<int32_t>* poolIds, NGUI::UILabel* label)
{
    if (DataEntry* entry = Find(key))
        SetPoolText(entry, poolIds, false, label);
}

void EquipmentInfoText::SetPoolSkillTextB(cv::Str key, cv::List<int32_t>* poolIds, NGUI::UILabel* label)
{
    if (DataEntry* entry = Find(key))
        SetPoolText(entry, poolIds, true, label);
}
}  // namespace Game
