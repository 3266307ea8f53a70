/*
 * Keeps the ids of opened notices as one text in the player preferences and answers whether an id
 * is among them. Each operation loads and parses the text afresh, changes the list and writes the
 * whole of it back, so no copy of the stored marks is held between calls. Marks that did not reach
 * the store are held in a list in memory, which IsRead consults as well.
 */
#include "Game/Battle/NoticeReadMarks.h"

#include <algorithm>
#include <string>

#include "Game/Battle/NoticeListRow.h"
#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
bool gCorruptLogged = false;

bool IsJsonSpace(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r'; }

std::vector<int32_t> LoadMarks()
{
    std::vector<int32_t> ids;
    const cv::Str text = VexraEngine::PlayerPrefs::GetString(CV_LIT(NoticeReadMarks::kKey));
    if (cv::Str::IsNullOrEmpty(text))
        return ids;
    if (!NoticeReadMarks::Parse(text, ids))
    {
        if (!gCorruptLogged)
            GameLog::Error(cv::Format(CV_LIT(u"Notices: the read marks \"{0}\" are no list of ids; read as none"),
                                      CV_LIT(NoticeReadMarks::kKey)));
        gCorruptLogged = true;
        // Parse may have added ids before it met the bad part: "[3,7,x]" leaves 3 and 7, which
        // must not count as marks.
        ids.clear();
    }
    return ids;
}

void StoreMarks(const std::vector<int32_t>& ids)
{
    // An exception from the store ends here, so the caller goes on. MarkRead finds out by loading
    // the marks again.
    try
    {
        VexraEngine::PlayerPrefs::SetString(CV_LIT(NoticeReadMarks::kKey), NoticeReadMarks::TextOf(ids));
    }
    catch (System::Exception* error)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Notices: the read marks were not stored: {0}"), error->get_Message()));
    }
}

// Marks kept for this process when the store refuses them.
std::vector<int32_t>& Unstored()
{
    static std::vector<int32_t> ids;
    return ids;
}
}  // namespace

bool NoticeReadMarks::Parse(cv::Str text, std::vector<int32_t>& ids)
{
    ids.clear();
    const int32_t length = text.IsNull() ? 0 : text.Length();
    int32_t i = 0;
    const auto skip = [&] {
        while (i < length && IsJsonSpace(text[i]))
            ++i;
    };
    skip();
    if (i >= length || text[i] != u'[')
        return false;
    ++i;
    skip();
    // An empty array is valid, but after the bracket only spaces may follow.
    if (i < length && text[i] == u']')
        return (++i, skip(), i == length);
    for (;;)
    {
        skip();
        const bool negative = i < length && text[i] == u'-';
        if (negative)
            ++i;
        int64_t value = 0;
        const int32_t digitsStart = i;
        while (i < length && text[i] >= u'0' && text[i] <= u'9')
        {
            value = value * 10 + (text[i] - u'0');
            // The test runs after each digit, so value cannot overflow 64 bits however long the
            // number is. The bound is the size of INT32_MIN, so "-2147483648" passes here and
            // "2147483648" is refused by the range test below.
            if (value > 2147483648LL)
                return false;
            ++i;
        }
        // Refuses a place without digits, as in "[3,]", "[-]" or "[,3]".
        if (i == digitsStart)
            return false;
        value = negative ? -value : value;
        if (value > INT32_MAX || value < INT32_MIN)
            return false;
        ids.push_back(static_cast<int32_t>(value));
        skip();
        if (i < length && text[i] == u',')
        {
            ++i;
            continue;
        }
        if (i < length && text[i] == u']')
        {
            ++i;
            skip();
            return i == length;
        }
        return false;
    }
}

cv::Str NoticeReadMarks::TextOf(const std::vector<int32_t>& ids)
{
    std::u16string text(u"[");
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (i > 0)
            text.push_back(u',');
        const cv::Str digits = cv::DecimalText(ids[i]);
        text.append(digits.Chars(), static_cast<size_t>(digits.Length()));
    }
    text.push_back(u']');
    return cv::NewString(text.data(), static_cast<int32_t>(text.size()));
}

bool NoticeReadMarks::IsRead(int32_t id)
{
    std::vector<int32_t> ids = LoadMarks();
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return true;
    // Looked up before the old key, so a mark held only in memory is answered without touching the
    // preferences again.
    if (std::find(Unstored().begin(), Unstored().end(), id) != Unstored().end())
        return true;
    // The earlier form, one key a notice: moved into the text.
    const cv::Str oldKey = NoticeListRow::OpenedPreferenceKey(id);
    if (VexraEngine::PlayerPrefs::GetInt(oldKey, 0) == 0)
        return false;
    ids.push_back(id);
    StoreMarks(ids);
    VexraEngine::PlayerPrefs::DeleteKey(oldKey);
    return true;
}

void NoticeReadMarks::MarkRead(int32_t id)
{
    std::vector<int32_t> ids = LoadMarks();
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return;
    ids.push_back(id);
    StoreMarks(ids);
    // Loading again shows whether the write took effect, with or without an exception. If the text
    // does not give the same ids, the id is kept in memory, once.
    if (LoadMarks() != ids && std::find(Unstored().begin(), Unstored().end(), id) == Unstored().end())
        Unstored().push_back(id);
}

void NoticeReadMarks::KeepOnly(const std::vector<int32_t>& shown)
{
    std::vector<int32_t> ids = LoadMarks();
    std::vector<int32_t> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    const size_t before = ids.size();
    // binary_search needs the sorted copy, and remove_if keeps the remaining marks in their order.
    // With shown 7 and 3, marks 3, 5, 7 become 3, 7; an empty shown drops all stored marks.
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&sorted](int32_t id) { return !std::binary_search(sorted.begin(), sorted.end(), id); }),
              ids.end());
    // An unchanged size means nothing was removed, and the write is saved.
    if (ids.size() != before)
        StoreMarks(ids);
}

std::vector<int32_t> NoticeReadMarks::Stored() { return LoadMarks(); }

void NoticeReadMarks::ResetForTests()
{
    gCorruptLogged = false;
    // The marks held in memory go too, so one test's refused write does not count as read in the
    // next.
    Unstored().clear();
}
}  // namespace Game
