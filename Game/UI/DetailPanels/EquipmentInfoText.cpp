/*
 * Turns an owned piece's key into the stat and skill text of one label. The four setters go
 * through Find first, then to one of two builders: SetStatsAndSkills for the skills the piece
 * carries, SetPoolText for a list of pool ids. Both builders start with AddStatLines, append
 * descriptions through AddDescription, and hand the finished text to SetText as their last step.
 * They write through an InfoLines, which borrows one process-wide buffer, so a text must be
 * finished before the next is begun.
 */
#include "Game/UI/DetailPanels/EquipmentInfoText.h"

#include <cmath>
#include <string>
#include <string_view>

#include "Game/Battle/BattleCalc.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
using Info = EquipmentInfoText;

// A uid's decimal text: digits only, within 64 bits.
bool ParseOwnedUid(cv::Str text, int64_t& uid)
{
    // A 64-bit value has at most 19 digits, so longer text is refused before the loop, even when
    // the extra digits are leading zeros.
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
        // 922337203685477580, a next digit 7 gives the limit 922337203685477580 and passes, while
        // 8 gives 922337203685477579 and is refused.
        if (value > (INT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    // Written only on success; every refusal above leaves the caller's uid as it was.
    uid = value;
    return true;
}

// The text is built in one buffer and made a managed string once, at the end. The buffer is one
// for all texts (main thread only, one text at a time), so after the first texts no line
// allocates.
class InfoLines
{
public:
    InfoLines() : m_Units(SharedUnits())
    {
        VEXRA_ASSERT_MAIN_THREAD();
        // Fails when another InfoLines that already holds text is still alive, since both would
        // append to the same units.
        VEXRA_ASSERT(m_Units.empty());
    }
    // Emptying the shared buffer here is what lets the next InfoLines pass its constructor's
    // assert.
    ~InfoLines() { m_Units.clear(); }
    // A copy would share the buffer, and its destructor would wipe the text of the one still in
    // use.
    InfoLines(const InfoLines&) = delete;
    InfoLines& operator=(const InfoLines&) = delete;

    void Add(cv::Str text)
    {
        // A null text adds nothing, so a label name with no localized text still leaves the rest
        // of its line in place.
        if (!text.IsNull())
            m_Units.append(text.Chars(), static_cast<size_t>(text.Length()));
    }
    void Add(const char16_t* literal) { m_Units.append(literal); }
    void Add(std::u16string_view units) { m_Units.append(units); }
    void Add(int64_t value)
    {
        const cv::DecimalDigits digits(value);
        m_Units.append(digits.units, static_cast<size_t>(digits.length));
    }
    size_t Size() const { return m_Units.size(); }
    // Drops what was added after the first `size` units.
    void Truncate(size_t size) { m_Units.resize(size); }
    cv::Str Text() const { return cv::NewString(m_Units.data(), static_cast<int32_t>(m_Units.size())); }

private:
    static std::u16string& SharedUnits()
    {
        static std::u16string units;
        return units;
    }
    std::u16string& m_Units;
};

// A skill amount as a description shows it: its digits between an opening and a closing text
// (either may be empty).
struct AmountText
{
    // The two views own nothing, so the texts behind them must outlive this object; the builders
    // pass the class's constants or empty views.
    std::u16string_view open;
    cv::DecimalDigits digits;
    std::u16string_view close;

    AmountText(std::u16string_view openText, int64_t value, std::u16string_view closeText)
        : open(openText), digits(value), close(closeText)
    {
    }
    void AddTo(InfoLines& text) const
    {
        text.Add(open);
        text.Add(std::u16string_view(digits.units, static_cast<size_t>(digits.length)));
        text.Add(close);
    }
    // Makes a managed string, which only the formatter path of AddDescription needs; the usual
    // path appends the parts through AddTo instead.
    cv::Str Text() const
    {
        return cv::ConcatParts({cv::TextPart(open.data(), static_cast<int32_t>(open.size())), digits,
                                cv::TextPart(close.data(), static_cast<int32_t>(close.size()))});
    }
};

// The choice settles both where a value comes from (a recomputed level or the current total) and
// which prefix stands before it.
enum class StatValues
{
    LevelBelow,
    LevelAbove,
    CurrentA,  // the current totals after kValuePrefixA
    CurrentB,  // the same after kValuePrefixB
};

GrowthProfileRecord* GrowthProfileOf(DataEntry* entry)
{
    // Relies on get_Second being non-null, which Find has checked before any builder runs.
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
    // The arrays of totals, bases, names and marks run in parallel: index 0 to 4 is stat A to E in
    // each, so a reordering must touch all four.
    const float totals[5] = {entry->GetTotalStatA(), entry->GetTotalStatB(), entry->GetTotalStatC(),
                             entry->GetTotalStatD(), entry->GetTotalStatE()};
    const DataEntryValue* saved = entry->get_First();
    const int32_t bases[5] = {saved->statA, saved->statB, saved->statC, saved->statD, saved->statE};
    System::String* const names[5] = {CV_LIT(Info::kStatKeyA), CV_LIT(Info::kStatKeyB), CV_LIT(Info::kStatKeyC),
                                      CV_LIT(Info::kStatKeyD), CV_LIT(Info::kStatKeyE)};
    const bool levelChange = values == StatValues::LevelBelow || values == StatValues::LevelAbove;
    // At level 10 this gives 9 for LevelBelow and 11 otherwise. The two current modes get a number
    // too, but never read it.
    const int32_t level = entry->GetFirstValueIfValid() + (values == StatValues::LevelBelow ? -1 : 1);
    // A growth key naming no profile adds no bonus; the piece's totals above have logged it.
    GrowthProfileRecord* growth = levelChange ? GrowthProfileOf(entry) : nullptr;
    const int32_t marks[5] = {growth ? growth->value2 : 0, growth ? growth->value3 : 0, growth ? growth->value4 : 0,
                              growth ? growth->value5 : 0, growth ? growth->value6 : 0};
    bool any = false;
    for (int32_t stat = 0; stat < 5; ++stat)
    {
        // The current total decides whether a stat is listed, even when another level's value is
        // printed. The negated test also skips a NaN total.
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
            // A mark is only a switch: 1 and 3 add the same bonus. Without a profile the marks are
            // 0, so GetGrowthBonus is never called with null. A base of 120 with a bonus of 35.8
            // prints 155, as Whole drops the fraction.
            const int64_t bonus = marks[stat] >= 1 ? Whole(DataEntry::GetGrowthBonus(growth, level)) : 0;
            text.Add(int64_t{bases[stat]} + bonus);
        }
        text.Add(Info::kStatLineEndText);
    }
    // Each stat line already ends in a line break, so this one leaves an empty line before what
    // follows.
    if (any)
        text.Add(Info::kLineBreakText);
}

// The skill's description with its amounts placed, as GameSceneManager::FormatIfPlaceholders
// places them. A description whose only braces are "{0}" and "{1}" has them replaced as it is
// copied; any other brace (a format item with options, an escaped brace, a damaged text) goes
// through that formatter itself.
void AddDescription(InfoLines& text, SkillRecord* skill, const AmountText& first, const AmountText& second)
{
    // Skill id 1203 looks up the text "1203_effect".
    const cv::Str description = Localization::Get(cv::ConcatParts({cv::DecimalDigits(skill->id), CV_LIT(Info::kSkillKeySuffix)}));
    if (description.IsNull())
        return;
    const std::u16string_view units(description.Chars(), static_cast<size_t>(description.Length()));
    // Remembers where this description begins, so that the fallback below can drop its copied part
    // without touching the stat lines or earlier skills.
    const size_t start = text.Size();
    size_t from = 0;
    for (size_t i = units.find_first_of(u"{}"); i != std::u16string_view::npos; i = units.find_first_of(u"{}", from))
    {
        // compare clips the three units at the end of the text, so a lone "{" in last place simply
        // differs and takes the formatter path.
        if (units.compare(i, 3, u"{0}") != 0 && units.compare(i, 3, u"{1}") != 0)
        {
            text.Truncate(start);
            text.Add(GameSceneManager::GetInstance()->FormatIfPlaceholders(description, first.Text().Get(), second.Text().Get()));
            return;
        }
        // For "Deals {0} damage" the brace is at 6: "Deals " is copied, the first amount follows,
        // and from becomes 9, just past the closing brace.
        text.Add(units.substr(from, i - from));
        (units[i + 1] == u'0' ? first : second).AddTo(text);
        from = i + 3;
    }
    // Copies the tail after the last placeholder, or the whole description when it has no brace.
    text.Add(units.substr(from));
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
        // An empty slot adds no line at all; the header and closing text are written even when all
        // three slots are empty.
        if (option == nullptr || option->skill == nullptr)
            continue;
        AddDescription(text, option->skill, AmountText({}, calc->GetBaseValue(option->skill, option->skillLevel, 1), {}),
                       AmountText({}, calc->GetBaseValue(option->skill, option->skillLevel, 2), {}));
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
            // A non-null skill implies a non-null pool row, which is why pool is read below
            // without its own test.
            if (skill == nullptr)
                continue;
            AddDescription(text, skill, AmountText(Info::kOpenText, calc->GetBaseValue(skill, pool->skillLevel, 1), Info::kCloseText),
                           AmountText(Info::kOpenText, calc->GetBaseValue(skill, pool->skillLevel, 2),
                                      closeSecond ? std::u16string_view(Info::kCloseText) : std::u16string_view()));
            // Text A leaves the second amount's colour open, so its line ending carries the "[-]"
            // that closes it after the rest of the description. Text B has closed it right behind
            // the amount and needs only the line break.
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
    // The builders read get_First and get_Second without tests of their own, so an entry must pass
    // here before it reaches them.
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
    // A null poolIds is accepted and leaves the stat lines alone in the label.
    if (DataEntry* entry = Find(key))
        SetPoolText(entry, poolIds, false, label);
}

void EquipmentInfoText::SetPoolSkillTextB(cv::Str key, cv::List<int32_t>* poolIds, NGUI::UILabel* label)
{
    if (DataEntry* entry = Find(key))
        SetPoolText(entry, poolIds, true, label);
}
}  // namespace Game
