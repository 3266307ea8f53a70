/*
 * Turns a list of parked notifications into bytes and back. Writing appends each field to one
 * string through PutFixed and PutText; reading walks the same fields in the same order with a
 * Reader that carries the position and the last error. The bytes hold no field names, so both
 * sides must change together. Dates go through a pair of their own that packs kind and ticks into
 * 64 bits. A record joins the caller's list after its last field is read, so a failure leaves
 * whole records there.
 */
#include "Game/Device/ParkedNotifications.h"

#include <cstring>

#include "Game/Common/Utf8Text.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
constexpr uint64_t kKindShift = 62;
// The largest .NET tick count, about 3.16e18, is below 2^62, about 4.61e18, so ticks do not reach
// the two kind bits.
constexpr uint64_t kTicksMask = (uint64_t(1) << kKindShift) - 1;

class Reader
{
public:
    explicit Reader(const std::string& bytes) : m_Bytes(bytes) {}
    size_t Remaining() const { return m_Bytes.size() - m_At; }
    bool AtEnd() const { return m_At == m_Bytes.size(); }

    template <class T>
    bool Fixed(T& value)
    {
        if (Remaining() < sizeof(T))
            return Fail("the file ends inside a number");
        uint64_t v = 0;
        // Shifts make the result independent of the host's byte order: 2C 01 00 00 gives 44 + 1 *
        // 256 = 300.
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= uint64_t(static_cast<uint8_t>(m_Bytes[m_At + i])) << (8 * i);
        m_At += sizeof(T);
        // Narrowing restores the sign: FF FF FF FF read as an int32_t is -1.
        value = static_cast<T>(v);
        return true;
    }
    bool Text(cv::Str& text)
    {
        uint64_t length = 0;
        for (int32_t shift = 0;; shift += 7)
        {
            // A length has at most five groups, at shifts 0 to 28; a sixth would come at shift 35
            // and is refused. AtEnd is asked before the byte is fetched.
            if (AtEnd() || shift > 28)
                return Fail(AtEnd() ? "the file ends inside a text length" : "a text length is malformed");
            const uint8_t b = static_cast<uint8_t>(m_Bytes[m_At++]);
            length |= uint64_t(b & 0x7f) << shift;
            if ((b & 0x80) == 0)
                break;
        }
        // Five groups can state a length of up to 2^35 - 1, so it is checked before the string is
        // built from the buffer.
        if (length > Remaining())
            return Fail("a text is longer than the bytes that remain");
        text = cv::Str(cv::NewStringUTF8(m_Bytes.data() + m_At, static_cast<size_t>(length)));
        m_At += static_cast<size_t>(length);
        return true;
    }
    bool Fail(const char* why)
    {
        m_Error = why;
        return false;
    }
    const std::string& Error() const { return m_Error; }

private:
    // Held by reference: the string must outlive the reader and stay unchanged while it is read.
    const std::string& m_Bytes;
    size_t m_At = 0;
    std::string m_Error;
};

template <class T>
void PutFixed(std::string& out, T value)
{
    const uint64_t v = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 255));
}

void PutText(std::string& out, const cv::Str& text)
{
    std::string bytes;
    // A null text is written as length 0 and so comes back empty, not null.
    if (!text.IsNull())
        AppendUTF8(bytes, text.Chars(), text.Length());
    for (uint64_t length = bytes.size();; length >>= 7)
    {
        // The high bit says that another group follows. Length 300 becomes AC 02: 300 & 127 is 44
        // with the bit set, then 300 >> 7 is 2.
        out.push_back(static_cast<char>((length & 0x7f) | (length > 0x7f ? 0x80 : 0)));
        if (length <= 0x7f)
            break;
    }
    out += bytes;
}

int64_t DateToBinary(const System::DateTime& date)
{
    // Zero ticks are written as a plain 0 whatever the kind, and DateFromBinary gives a default
    // date for it.
    if (date.get_Ticks() == 0)
        return 0;
    // The instant is kept, not the clock reading: the reader converts it to the local time in
    // force when the file is read.
    if (date.get_Kind() == System::DateTimeKind::Local)
        return static_cast<int64_t>(static_cast<uint64_t>(date.ToUniversalTime().get_Ticks()) | (uint64_t(2) << kKindShift));
    return static_cast<int64_t>(static_cast<uint64_t>(date.get_Ticks()) |
                                (static_cast<uint64_t>(date.get_Kind()) << kKindShift));
}

bool DateFromBinary(int64_t binary, System::DateTime& date)
{
    if (binary == 0)
    {
        date = System::DateTime();
        return true;
    }
    const uint64_t bits = static_cast<uint64_t>(binary);
    const int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    const uint64_t kind = bits >> kKindShift;
    // Two bits can also hold 3, which is no kind, and 62 bits can hold more than MaxTicks; both
    // are refused before a date is built.
    if (ticks > System::DateTime::MaxTicks || kind > 2)
        return false;
    date = kind == 2 ? System::DateTime(ticks, System::DateTimeKind::Utc).ToLocalTime()
                     : System::DateTime(ticks, static_cast<System::DateTimeKind>(kind));
    return true;
}

// The fewest bytes a record takes (empty texts, no user info, no badge).
constexpr size_t kSmallestRecord = 1 + 1 + 8 + 4 + 1 + 4;
}  // namespace

bool ReadParkedNotifications(const std::string& bytes, ParkedList* into, std::string& error)
{
    VEXRA_ASSERT_MSG(into != nullptr, "the caller gives the list to fill");
    Reader reader(bytes);
    int32_t count = 0;
    if (!reader.Fixed(count))
        return error = reader.Error(), false;
    // Checked before the list reserves room. With 40 bytes left, 40 / 19 is 2, so a count of 3 is
    // refused.
    if (count < 0 || static_cast<uint64_t>(count) > reader.Remaining() / kSmallestRecord)
    {
        error = "the record count is larger than the bytes that remain";
        return false;
    }
    into->EnsureCapacity(into->get_Count() + count);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* record = cv::New<ParkedNotification>();
        int64_t date = 0;
        int32_t entries = 0;
        if (!reader.Text(record->action) || !reader.Text(record->body) || !reader.Fixed(date) ||
            !reader.Fixed(record->repeatUnit) || !reader.Text(record->sound) || !reader.Fixed(entries))
            return error = reader.Error(), false;
        if (!DateFromBinary(date, record->fireDate))
            return error = "a fire date is outside the calendar", false;
        // An entry takes at least two bytes, one length byte for each of its texts.
        if (entries < 0 || static_cast<uint64_t>(entries) > reader.Remaining() / 2)
            return error = "a user info count is larger than the bytes that remain", false;
        record->userInfo = cv::New<NotificationTextMap>();
        for (int32_t e = 0; e < entries; ++e)
        {
            cv::Str key, value;
            if (!reader.Text(key) || !reader.Text(value))
                return error = reader.Error(), false;
            record->userInfo->set_Item(key, value);
        }
        // Only a clean end counts as a missing badge; one to three leftover bytes are an error. If
        // the count promised further records, the next one then fails on its first text.
        if (reader.AtEnd())
            record->badge = -1;
        else if (!reader.Fixed(record->badge))
            return error = reader.Error(), false;
        into->Add(record);
    }
    return true;
}

std::string WriteParkedNotifications(ParkedList* list)
{
    VEXRA_ASSERT(list != nullptr);
    std::string out;
    PutFixed<int32_t>(out, list->get_Count());
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        ParkedNotification* record = (*list)[i];
        PutText(out, record->action);
        PutText(out, record->body);
        PutFixed<int64_t>(out, DateToBinary(record->fireDate));
        PutFixed<int32_t>(out, record->repeatUnit);
        PutText(out, record->sound);
        // A null map is written as 0 entries, which the reader turns into an empty map.
        PutFixed<int32_t>(out, record->userInfo != nullptr ? record->userInfo->get_Count() : 0);
        if (record->userInfo != nullptr)
            record->userInfo->ForEach([&](cv::Str& key, cv::Str& value) {
                PutText(out, key);
                PutText(out, value);
            });
        PutFixed<int32_t>(out, record->badge);
    }
    return out;
}
}  // namespace Game
