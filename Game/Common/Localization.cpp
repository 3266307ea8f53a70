/*
 * Answers text lookups from one shared LocalizationStatics. Get keeps each answer that Resolve
 * picks from the overrides, the table or the single-language texts, so code that changes one of
 * these sources must also call ForgetResolved. EnsureTable fills the table through the installed
 * loader on the first lookup that needs it, while TryGetStartText can answer from a small table of
 * its own before that. The current language lives in the player preferences; columnLanguage and
 * column only remember where it was found, and a null columnLanguage forces a new search. Changes
 * of language store the new state first and broadcast last.
 */
#include "Game/Common/Localization.h"

#include "Game/Common/GameLog.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UIRoot.h"
#include "ScriptingAPI/InputClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

#include <string>

namespace Game
{
namespace
{
// Shared by the free functions here and the static methods of Localization. A null pointer means
// that the source does not exist, which the lookups treat as having no text rather than as an
// error.
struct LocalizationStatics
{
    // Created by the first SetOverride. SetTableLoader leaves it alone, so overrides outlive a
    // change of table.
    cv::Dictionary<cv::Str, cv::Str>* overrides = nullptr;
    // The table: each key's texts by language column, and the columns' language names.
    cv::Dictionary<cv::Str, cv::Array<cv::Str>*>* table = nullptr;
    // Entry i names cell i of a table row. LoadLanguageText also fills it with one name when it is
    // null, so a non-null array does not prove that a table exists.
    cv::Array<cv::Str>* languages = nullptr;
    // The texts of a single-language file (null when none was read).
    cv::Dictionary<cv::Str, cv::Str>* languageTexts = nullptr;
    // Set once the loader was asked (whatever it answered), until another loader is set.
    bool tableLoaded = false;
    // The start's rows and their languages, read alone before the whole table (null when not
    // read, or when the loader had none); startAsked once the loader was asked for them.
    cv::Dictionary<cv::Str, cv::Array<cv::Str>*>* startTable = nullptr;
    cv::Array<cv::Str>* startLanguages = nullptr;
    bool startAsked = false;
    Localization::TableLoader loader = nullptr;
    // Each looked-up key's text as the state gave it: emptied by every change of the overrides,
    // the tables or the language (and when it grows past kResolvedLimit keys).
    cv::Dictionary<cv::Str, cv::Str>* resolved = nullptr;
    // The control scheme the resolved texts were picked for.
    NGUI::UICamera::ControlScheme resolvedScheme = NGUI::UICamera::ControlScheme::Touch;
    // The column of the language it was chosen for.
    cv::Str columnLanguage;
    // Holds only while columnLanguage equals the current language.
    int32_t column = 0;
};
LocalizationStatics& LocalizationState() { return cv::Statics<LocalizationStatics>(); }

// Keys without any text are remembered too, so the number of keys asked for, not the table's size,
// decides how far the dictionary grows. At this count Get starts over with an empty one.
constexpr int32_t kResolvedLimit = 16384;
void ForgetResolved() { LocalizationState().resolved = nullptr; }

// Makes one attempt per loader: the whole table first, then the file of the current language.
void EnsureTable()
{
    LocalizationStatics& state = LocalizationState();
    if (state.tableLoaded)
        return;
    // Set before the loader runs, so a lookup made during the load, such as one answering the
    // broadcast of LoadLanguageText, returns at once instead of loading again. It also keeps a
    // failed load from being repeated on every lookup.
    state.tableLoaded = true;
    // Goes on to the single-language file only when a loader exists and its table text was
    // refused.
    if (state.loader == nullptr || Localization::ReadTable(state.loader(Localization::TableName())))
        return;
    cv::Str language;
    try
    {
        language = Localization::GetLanguage();
    }
    catch (System::Exception*)
    {
        return;  // no engine beneath (the game's own test programs): no preferences, no file
    }
    // The language is the resource name here, so an empty one has nothing to ask for. When the
    // loader answers null, LoadLanguageText returns false and changes nothing.
    if (!cv::Str::IsNullOrEmpty(language))
        Localization::LoadLanguageText(language, state.loader(language));
}

void AnnounceLanguage() { NGUI::UIRoot::Broadcast(Localization::LanguageChangedMessage()); }

// A text without its leading byte-order mark.
cv::Str WithoutByteOrderMark(cv::Str text)
{
    if (text.IsNull() || text.Length() == 0 || text.Chars()[0] != u'\uFEFF')
        return text;
    // Drops exactly one unit: a text of 5 units with the mark gives the 4 after it.
    return cv::Str(cv::NewString(text.Chars() + 1, text.Length() - 1));
}

// "\\n" (backslash, n) as a line break.
cv::Str WithLineBreaks(cv::Str text)
{
    const char16_t* source = text.Chars();
    const int32_t length = text.Length();
    std::u16string units;
    units.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
    {
        // A backslash that ends the text has no unit after it and stays as it is. Two backslashes
        // and an n give one backslash and a line break, since the first backslash is not followed
        // by n.
        if (source[i] == u'\\' && i + 1 < length && source[i + 1] == u'n')
        {
            units.push_back(u'\n');
            ++i;
        }
        else
            units.push_back(source[i]);
    }
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}

bool IsSpaceUnit(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n'; }

// Works on the half-open range from begin to end; a range of nothing but spaces shrinks to length
// 0, which LoadLanguageText then rejects as a key or value.
cv::Str TrimmedPart(const char16_t* units, int32_t begin, int32_t end)
{
    while (begin < end && IsSpaceUnit(units[begin]))
        ++begin;
    while (end > begin && IsSpaceUnit(units[end - 1]))
        --end;
    return cv::Str(cv::NewString(units + begin, end - begin));
}

// The current language's column: the first column of its name, else the first column.
int32_t CurrentColumn()
{
    // Needs a non-null languages array, which Resolve checks before calling.
    LocalizationStatics& state = LocalizationState();
    // Must come before columnLanguage is updated below: GetLanguage compares the preference with
    // the old value to notice a change and drop the remembered texts.
    const cv::Str language = Localization::GetLanguage();
    if (state.columnLanguage.IsNull() || !(state.columnLanguage == language))
    {
        // Stays 0 when no column has the language's name, so an unknown language reads the first
        // column.
        state.column = 0;
        for (int32_t i = 0; i < state.languages->Length(); ++i)
            if ((*state.languages)[i] == language)
            {
                state.column = i;
                break;
            }
        state.columnLanguage = language;
    }
    return state.column;
}

// The rows of a table text: cells split at commas and rows at line breaks ("\r\n" or "\n"); a
// quoted cell keeps commas and line breaks, "" inside it is one quote. A row ending with a comma
// has no empty last cell. A quoted cell still open at the end drops that last row.
class TableReader
{
public:
    explicit TableReader(cv::Str text) : m_Units(text.Chars()), m_Length(text.Length()) {}
    // The next row's cells; false at the end.
    bool Next(cv::List<cv::Str>* cells)
    {
        cells->Clear();
        // A line break that ends the text leaves the position at the length, so it adds no empty
        // row.
        if (m_Position >= m_Length)
            return false;
        std::u16string cell;
        // The any flag tells an empty quoted cell from no cell at all at the end of a row: k,""
        // gives two cells, while k, gives one.
        bool quoted = false, any = false;
        while (m_Position < m_Length)
        {
            const char16_t unit = m_Units[m_Position++];
            if (quoted)
            {
                // Inside quotes only a quote is special. For "a""b" the doubled quote adds one
                // quote and skips its partner, and the last one closes the cell, giving a"b.
                if (unit != u'"')
                    cell.push_back(unit);
                else if (m_Position < m_Length && m_Units[m_Position] == u'"')
                {
                    cell.push_back(u'"');
                    ++m_Position;
                }
                else
                    quoted = false;
                continue;
            }
            // A quote may also open in the middle of a cell, because the text gathered so far is
            // kept: ab"c,d" gives the single cell abc,d.
            if (unit == u'"')
            {
                quoted = true;
                any = true;
            }
            else if (unit == u',')
            {
                cells->Add(Cell(cell));
                any = false;
            }
            else if (unit == u'\n' || unit == u'\r')
            {
                // Takes "\r\n" as one break, which would otherwise produce an extra row. A lone
                // "\r" ends a row as well.
                if (unit == u'\r' && m_Position < m_Length && m_Units[m_Position] == u'\n')
                    ++m_Position;
                break;
            }
            else
            {
                cell.push_back(unit);
                any = true;
            }
        }
        // The open quote has swallowed everything up to the end of the text, so the cells already
        // gathered belong to a broken row and are cleared.
        if (quoted)
        {
            cells->Clear();
            return false;
        }
        if (any || !cell.empty())
            cells->Add(Cell(cell));
        return true;
    }

private:
    // Empties the buffer as it hands out the text, so the next cell starts from nothing.
    static cv::Str Cell(std::u16string& cell)
    {
        cv::Str text(cv::NewString(cell.data(), static_cast<int32_t>(cell.size())));
        cell.clear();
        return text;
    }
    const char16_t* m_Units;
    int32_t m_Length;
    int32_t m_Position = 0;
};
}  // namespace

cv::Str Localization::Get(cv::Str key, bool current)
{
    if (cv::Str::IsNullOrEmpty(key))
        return cv::Str();
    EnsureTable();
    LocalizationStatics& state = LocalizationState();
    cv::Str text;
    // The remembered texts may be touch or controller variants, so they hold for one control
    // scheme only and are dropped when it changes.
    if (state.resolvedScheme != NGUI::UICamera::currentScheme)
    {
        state.resolvedScheme = NGUI::UICamera::currentScheme;
        state.resolved = nullptr;
    }
    if (state.resolved != nullptr && state.resolved->TryGetValue(key, text))
        return text;
    text = Resolve(key, current);
    // Tested after Resolve, not before, because GetLanguage inside it may have dropped the
    // dictionary.
    if (state.resolved == nullptr || state.resolved->get_Count() >= kResolvedLimit)
        state.resolved = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    state.resolved->set_Item(key, text);
    return text;
}

// Tries the variant in all three sources before the plain key in any of them. Under Touch, a table
// row "play Mobile" therefore wins over an override of "play".
cv::Str Localization::Resolve(cv::Str key, bool)
{
    LocalizationStatics& state = LocalizationState();
    cv::Str text;
    cv::Array<cv::Str>* texts = nullptr;
    const int32_t column = state.languages != nullptr ? CurrentColumn() : 0;
    // The variant of the key for the control in use first: touches or a game controller.
    const NGUI::UICamera::ControlScheme scheme = NGUI::UICamera::currentScheme;
    if (scheme == NGUI::UICamera::ControlScheme::Touch || scheme == NGUI::UICamera::ControlScheme::Controller)
    {
        const cv::Str variant = key + (scheme == NGUI::UICamera::ControlScheme::Touch ? TouchSuffix() : ControllerSuffix());
        if (state.overrides != nullptr && state.overrides->TryGetValue(variant, text))
            return text;
        // Unlike the plain key below, a variant whose cell is empty gives that empty cell and does
        // not fall back to the first language.
        if (state.table != nullptr && state.table->TryGetValue(variant, texts) && column < texts->Length())
            return (*texts)[column];
        if (state.languageTexts != nullptr && state.languageTexts->TryGetValue(variant, text))
            return text;
    }
    if (state.overrides != nullptr && state.overrides->TryGetValue(key, text))
        return text;
    // With the columns en and ja and the cells "Hi" and "", column 1 is empty and gives "Hi". A
    // row found here ends the lookup, even when the single-language texts have the key too. Cell 0
    // exists because both ParseTable and SetTableText make rows of at least one column.
    if (state.table != nullptr && state.table->TryGetValue(key, texts))
        return column < texts->Length() && !cv::Str::IsNullOrEmpty((*texts)[column]) ? (*texts)[column] : (*texts)[0];
    if (state.languageTexts != nullptr && state.languageTexts->TryGetValue(key, text))
        return text;
    // A key the loaded texts lack shows as it is; the log names it (Get remembers the lookup, so
    // once until the language or the texts change).
    if (state.table != nullptr || state.languageTexts != nullptr)
        GameLog::Info(cv::Str("Localization: no text for the key \"") + key + cv::Str("\"; it shows as it is"));
    return key;
}

bool Localization::HasKey(cv::Str key)
{
    if (cv::Str::IsNullOrEmpty(key))
        return false;
    EnsureTable();
    cv::Dictionary<cv::Str, cv::Array<cv::Str>*>* table = LocalizationState().table;
    cv::Dictionary<cv::Str, cv::Str>* texts = LocalizationState().languageTexts;
    const cv::Str touchKey = key + TouchSuffix();
    return (table != nullptr && (table->ContainsKey(touchKey) || table->ContainsKey(key))) ||
           (texts != nullptr && (texts->ContainsKey(touchKey) || texts->ContainsKey(key)));
}

bool Localization::HasOwnText(cv::Str language, cv::Str key)
{
    if (cv::Str::IsNullOrEmpty(key) || cv::Str::IsNullOrEmpty(language))
        return false;
    EnsureTable();
    LocalizationStatics& state = LocalizationState();
    cv::Array<cv::Str>* texts = nullptr;
    if (state.table == nullptr || state.languages == nullptr || !state.table->TryGetValue(key, texts))
        return false;
    // The first column of that name decides, matching the column CurrentColumn picks when a name
    // occurs twice.
    for (int32_t column = 0; column < state.languages->Length(); ++column)
        if ((*state.languages)[column] == language)
            return column < texts->Length() && !cv::Str::IsNullOrEmpty((*texts)[column]);
    return false;
}

// Overrides are tested first, so a key that has one is answered without loading the table.
bool Localization::Exists(cv::Str key)
{
    if (cv::Str::IsNullOrEmpty(key))
        return false;
    cv::Dictionary<cv::Str, cv::Str>* overrides = LocalizationState().overrides;
    return (overrides != nullptr && overrides->ContainsKey(key)) || HasKey(key);
}

// Clears what came from the former loader, the start's rows included, but keeps the overrides. The
// column itself needs no reset, since a null columnLanguage makes CurrentColumn search again.
void Localization::SetTableLoader(TableLoader loader)
{
    LocalizationStatics& state = LocalizationState();
    state.loader = loader;
    state.tableLoaded = false;
    ForgetResolved();
    state.table = nullptr;
    state.languages = nullptr;
    state.languageTexts = nullptr;
    state.columnLanguage = cv::Str();
    state.startTable = nullptr;
    state.startLanguages = nullptr;
    state.startAsked = false;
}

bool Localization::LoadLanguageText(cv::Str language, cv::Str text)
{
    if (text.IsNull())
        return false;
    text = WithoutByteOrderMark(text);
    auto* texts = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    const char16_t* units = text.Chars();
    const int32_t length = text.Length();
    // Each pass handles one line and steps over one break unit. In "\r\n" the "\n" then forms an
    // empty line, which has no equals sign and is skipped.
    for (int32_t start = 0; start < length;)
    {
        int32_t end = start;
        while (end < length && units[end] != u'\n' && units[end] != u'\r')
            ++end;
        int32_t first = start;
        // Steps over control units such as tabs; a space has the value 32 and stops it. The two
        // slashes of a comment must stand right at this place.
        while (first < end && units[first] < 32)
            ++first;
        const bool comment = end - first >= 2 && units[first] == u'/' && units[first + 1] == u'/';
        // Splits at the first equals sign only, so "a = b=c" gives the key "a" and the value
        // "b=c".
        int32_t equals = first;
        while (equals < end && units[equals] != u'=')
            ++equals;
        if (!comment && equals < end)
        {
            const cv::Str key = TrimmedPart(units, first, equals);
            cv::Str value = TrimmedPart(units, equals + 1, end);
            // A key with an empty value is left out, so its lookup ends with the key itself rather
            // than a blank.
            if (!cv::Str::IsNullOrEmpty(key) && !cv::Str::IsNullOrEmpty(value))
                texts->set_Item(key, WithLineBreaks(value));
        }
        start = end + 1;
    }
    LocalizationStatics& state = LocalizationState();
    ForgetResolved();
    state.languageTexts = texts;
    // Keeps a later EnsureTable from asking the loader when this text was given directly.
    state.tableLoaded = true;
    if (state.languages == nullptr)
    {
        state.languages = cv::Array<cv::Str>::New(1);
        (*state.languages)[0] = language;
    }
    VexraEngine::PlayerPrefs::SetString(LanguageKey(), language.IsNull() ? cv::Str(cv::EmptyString()) : language);
    // The preference and the texts are in place by now; the broadcast follows last, so receivers
    // that look up texts find the new ones.
    state.columnLanguage = cv::Str();
    AnnounceLanguage();
    return true;
}

void Localization::SetTableText(cv::Str language, cv::Str key, cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(key))
        return;
    // Loads first, because a table read by a later lookup would replace this one and lose the text
    // set here.
    EnsureTable();
    LocalizationStatics& state = LocalizationState();
    ForgetResolved();
    if (state.table == nullptr)
        state.table = cv::New<cv::Dictionary<cv::Str, cv::Array<cv::Str>*>>();
    if (state.languages == nullptr)
    {
        state.languages = cv::Array<cv::Str>::New(1);
        (*state.languages)[0] = language;
    }
    int32_t column = -1;
    for (int32_t i = 0; i < state.languages->Length() && column < 0; ++i)
        if ((*state.languages)[i] == language)
            column = i;
    // The number of columns after this call: with en and ja, setting a text for fr gives count 3
    // and, further down, column 2.
    const int32_t count = state.languages->Length() + (column < 0 ? 1 : 0);
    if (column < 0)
    {
        // A new language: every row grows by a column that starts as its first language's text.
        auto* grown = cv::Array<cv::Str>::New(count);
        for (int32_t i = 0; i + 1 < count; ++i)
            (*grown)[i] = (*state.languages)[i];
        (*grown)[count - 1] = language;
        state.languages = grown;
        // The widened rows go into a new dictionary, so the old one is not changed while its
        // entries are being walked.
        auto* table = cv::New<cv::Dictionary<cv::Str, cv::Array<cv::Str>*>>();
        for (int32_t e = 0; state.table->entries != nullptr && e < state.table->count; ++e)
        {
            auto& entry = state.table->entries->Elements()[e];
            // A negative hash code marks a slot freed by a removal; count still includes such
            // slots.
            if (entry.hashCode < 0)
                continue;
            const cv::Str rowKey = entry.key;
            cv::Array<cv::Str>* texts = entry.value;
            auto* row = cv::Array<cv::Str>::New(count);
            for (int32_t i = 0; i < texts->Length() && i < count; ++i)
                (*row)[i] = (*texts)[i];
            (*row)[count - 1] = texts->Length() > 0 ? (*texts)[0] : cv::Str();
            table->set_Item(rowKey, row);
        }
        state.table = table;
        column = count - 1;
        // The new column may bear the name of the current language, which until now was read from
        // column 0.
        state.columnLanguage = cv::Str();
    }
    cv::Array<cv::Str>* texts = nullptr;
    // Builds a row for a new key, and widens one that has fewer cells than there are columns.
    if (!state.table->TryGetValue(key, texts) || texts->Length() < count)
    {
        auto* row = cv::Array<cv::Str>::New(count);
        for (int32_t i = 0; texts != nullptr && i < texts->Length(); ++i)
            (*row)[i] = (*texts)[i];
        // A new row also gets the text in its first cell, the one empty cells fall back to.
        // Setting "X" for ja in a table of en, ja and fr fills en and ja, and fr then reads "X"
        // through en.
        if (texts == nullptr)
            (*row)[0] = text;
        texts = row;
        state.table->set_Item(key, texts);
    }
    (*texts)[column] = text;
}

namespace
{
// A table text's languages and rows, by ReadTable's rules (false for a null text or one whose
// header names no language).
bool ParseTable(cv::Str text, cv::Array<cv::Str>*& languagesOut, cv::Dictionary<cv::Str, cv::Array<cv::Str>*>*& tableOut)
{
    // The out parameters are assigned only on success, so a refused text leaves the caller's
    // values as they were.
    if (text.IsNull())
        return false;
    TableReader reader(WithoutByteOrderMark(text));
    auto* cells = cv::New<cv::List<cv::Str>>();
    // The first header cell stands over the keys, so at least two cells are needed to name one
    // language.
    if (!reader.Next(cells) || cells->get_Count() < 2)
        return false;
    auto* languages = cv::Array<cv::Str>::New(cells->get_Count() - 1);
    for (int32_t i = 1; i < cells->get_Count(); ++i)
    {
        (*languages)[i - 1] = cells->get_Item(i);
        // Compares with the earlier columns only. A repeated name keeps its place in the array so
        // that later cells stay in line with their columns, but searches from the left never reach
        // it.
        for (int32_t j = 1; j < i; ++j)
            if (cells->get_Item(j) == cells->get_Item(i))
            {
                GameLog::Error(cv::Str("Localization: the table names the language \"") + cells->get_Item(i) +
                               cv::Str("\" twice; its first column is kept"));
                break;
            }
    }
    auto* table = cv::New<cv::Dictionary<cv::Str, cv::Array<cv::Str>*>>();
    // The header is row 1, so the first row of texts is logged as 2. Rows are counted, not lines:
    // a quoted cell with line breaks still adds one.
    int32_t row = 1;
    while (reader.Next(cells))
    {
        ++row;
        if (cells->get_Count() < 2 && !cv::Str::IsNullOrEmpty(cells->get_Item(0)))
            GameLog::Error(cv::Str("Localization: row ") + cv::DecimalText(row) + cv::Str(" (\"") + cells->get_Item(0) +
                           cv::Str("\") has no text and is skipped"));
        if (cells->get_Count() < 2 || cv::Str::IsNullOrEmpty(cells->get_Item(0)))
            continue;
        // Starts with a cell for each language: a short row leaves the rest null, which reads as
        // empty, and cells beyond the last language are ignored.
        auto* texts = cv::Array<cv::Str>::New(languages->Length());
        for (int32_t i = 1; i < cells->get_Count() && i <= languages->Length(); ++i)
            (*texts)[i - 1] = cells->get_Item(i);
        table->set_Item(cells->get_Item(0), texts);
    }
    languagesOut = languages;
    tableOut = table;
    return true;
}

// The first column of the language, else the first column.
int32_t ColumnOf(cv::Array<cv::Str>* languages, const cv::Str& language)
{
    // Searches on each call and leaves the remembered column alone, because the start's table has
    // its own languages array whose order may differ from the whole table's.
    for (int32_t i = 0; i < languages->Length(); ++i)
        if ((*languages)[i] == language)
            return i;
    return 0;
}

// Whether an override is set for the key or one of its variants.
bool HasAnyOverride(const cv::Str& key)
{
    // Checks both suffixes whatever the control scheme. Any hit sends TryGetStartText to Get,
    // where the order of overrides and rows is settled.
    cv::Dictionary<cv::Str, cv::Str>* overrides = LocalizationState().overrides;
    return overrides != nullptr &&
           (overrides->ContainsKey(key) || overrides->ContainsKey(key + Localization::TouchSuffix()) ||
            overrides->ContainsKey(key + Localization::ControllerSuffix()));
}
}  // namespace

bool Localization::ReadTable(cv::Str text)
{
    // Parsed into locals first, so a refused text leaves the current table in use.
    cv::Array<cv::Str>* languages = nullptr;
    cv::Dictionary<cv::Str, cv::Array<cv::Str>*>* table = nullptr;
    if (!ParseTable(text, languages, table))
        return false;
    LocalizationStatics& state = LocalizationState();
    state.table = table;
    state.languages = languages;
    state.tableLoaded = true;
    state.columnLanguage = cv::Str();
    ForgetResolved();
    return true;
}

bool Localization::TryGetStartText(cv::Str key, cv::Str& text)
{
    if (cv::Str::IsNullOrEmpty(key))
        return false;
    LocalizationStatics& state = LocalizationState();
    if (!state.tableLoaded && !state.startAsked && state.loader != nullptr)
    {
        // Set before the call, so a loader that has no start rows is asked for them only once.
        state.startAsked = true;
        if (!ParseTable(state.loader(StartTableName()), state.startLanguages, state.startTable))
            state.startTable = nullptr, state.startLanguages = nullptr;
    }
    cv::Array<cv::Str>* texts = nullptr;
    if (state.tableLoaded || state.startTable == nullptr || HasAnyOverride(key) || !state.startTable->TryGetValue(key, texts))
    {
        // Loads the whole table. HasKey does not count overrides, so a key that has nothing but an
        // override gives false here and text stays untouched.
        if (!HasKey(key))
            return false;
        text = Get(key, true);
        return true;
    }
    // As Resolve reads the table: the variant of the control in use first, then the key's own
    // cell (an empty one: the first language's).
    const int32_t column = ColumnOf(state.startLanguages, GetLanguage());
    const NGUI::UICamera::ControlScheme scheme = NGUI::UICamera::currentScheme;
    cv::Array<cv::Str>* variant = nullptr;
    if ((scheme == NGUI::UICamera::ControlScheme::Touch || scheme == NGUI::UICamera::ControlScheme::Controller) &&
        state.startTable->TryGetValue(key + (scheme == NGUI::UICamera::ControlScheme::Touch ? TouchSuffix() : ControllerSuffix()),
                                      variant) &&
        column < variant->Length())
    {
        text = (*variant)[column];
        return true;
    }
    text = column < texts->Length() && !cv::Str::IsNullOrEmpty((*texts)[column]) ? (*texts)[column] : (*texts)[0];
    return true;
}

// Hands out the live array, not a copy; writing to it would rename the columns for every lookup.
cv::Array<cv::Str>* Localization::GetLanguages()
{
    EnsureTable();
    return LocalizationState().languages;
}

// Does not load the table, so overrides can be installed before any loader is set.
void Localization::SetOverride(cv::Str key, cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(key))
        return;
    ForgetResolved();
    if (cv::Str::IsNullOrEmpty(text))
    {
        if (LocalizationState().overrides != nullptr)
            LocalizationState().overrides->Remove(key);
        return;
    }
    if (LocalizationState().overrides == nullptr)
        LocalizationState().overrides = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    LocalizationState().overrides->set_Item(key, text);
}

void Localization::ClearOverrides()
{
    LocalizationState().overrides = nullptr;
    ForgetResolved();
}

namespace
{
// The key's text formatted with the values; a text that is no valid format for them is logged and
// comes back unformatted.
template <class... A>
cv::Str SafeFormat(cv::Str key, const A&... values)
{
    cv::Str text = Localization::Get(key, true);
    if (text.IsNull())
        return text;
    // Only a format error is caught here; any other exception reaches the caller.
    try
    {
        return cv::Format(text, values...);
    }
    catch (System::FormatException*)
    {
        GameLog::Error(cv::Str("The text of \"") + key + cv::Str("\" is not a valid format: ") + text);
        return text;
    }
}

// Objects become texts before formatting, so a null one fills its placeholder with nothing.
cv::Str FormatValue(System::Object* value)
{
    return value == nullptr ? cv::Str(cv::EmptyString()) : cv::ToText(value);
}
}  // namespace

cv::Str Localization::Format(cv::Str key, int64_t value) { return SafeFormat(key, value); }

cv::Str Localization::Format(cv::Str key, System::Object* first, System::Object* second)
{
    return SafeFormat(key, FormatValue(first), FormatValue(second));
}

cv::Str Localization::GetLanguage()
{
    // Read from the preferences on each call, so a value stored by other code is seen here without
    // SetLanguage.
    const cv::Str language = VexraEngine::PlayerPrefs::GetString(LanguageKey(), DefaultLanguage());
    // The preference written behind the lookups' back: what they remembered is of another language.
    LocalizationStatics& state = LocalizationState();
    if (!state.columnLanguage.IsNull() && !(state.columnLanguage == language))
        ForgetResolved();
    return language;
}

void Localization::SetLanguage(cv::Str language)
{
    const cv::Str stored = language.IsNull() ? cv::Str(cv::EmptyString()) : language;
    // The test for a stored key matters on the first choice: GetLanguage already answers the
    // default "en" then, yet choosing "en" must still be stored and announced.
    if (VexraEngine::PlayerPrefs::HasKey(LanguageKey()) && GetLanguage() == stored)
        return;
    VexraEngine::PlayerPrefs::SetString(LanguageKey(), stored);
    LocalizationStatics& state = LocalizationState();
    state.columnLanguage = cv::Str();
    ForgetResolved();
    // A single-language file is of one language: another one reads its own file.
    if (state.languageTexts != nullptr && state.loader != nullptr && state.table == nullptr &&
        !cv::Str::IsNullOrEmpty(stored))
    {
        state.languageTexts = nullptr;
        // LoadLanguageText makes the announcement itself, so returning here avoids a second
        // broadcast. When the loader has no file for the language, the announcement below is made
        // instead.
        if (LoadLanguageText(stored, state.loader(stored)))
            return;
    }
    AnnounceLanguage();
}
}  // namespace Game
