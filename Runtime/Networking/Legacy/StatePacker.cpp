/*
 * Serialises values to or from a bit stream, either in full or as deltas against an earlier state.
 * Giving a new-state vector selects delta mode: each call takes the previous value at a running
 * position and appends the resulting value to the new state, which can serve as the previous one
 * next time. Calls must therefore come in the order and with the types that built the previous
 * state. A failed read clears the ok flag, which then stays cleared.
 */
#include "Runtime/Networking/Legacy/StatePacker.h"

#include <cmath>
#include <cstring>

#include "Runtime/Networking/Legacy/BitStream.h"

StatePacker::StatePacker(BitStream& stream, bool reading, const std::vector<uint8_t>* previous,
                         std::vector<uint8_t>* newState)
    : m_Stream(stream), m_Reading(reading), m_Previous(previous), m_New(newState)
{
    // Cleared before anything is read, so previous and newState must be different vectors.
    if (m_New != nullptr)
        m_New->clear();
}

bool StatePacker::ReadPrevious(void* out, size_t bytes)
{
    std::memset(out, 0, bytes);
    const bool present = m_Previous != nullptr && m_PreviousPosition + bytes <= m_Previous->size();
    if (present)
        std::memcpy(out, m_Previous->data() + m_PreviousPosition, bytes);
    // Moves on even when nothing was there, so once the previous state has ended early, later
    // values find none either.
    m_PreviousPosition += bytes;
    return present;
}

void StatePacker::Append(const void* data, size_t bytes)
{
    if (bytes == 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_New->insert(m_New->end(), p, p + bytes);
}

bool StatePacker::ReadPrefix(bool& changed)
{
    if (m_Stream.BitsLeft() < 1)
    {
        m_Ok = false;
        return false;
    }
    changed = m_Stream.ReadBool();
    return true;
}

// Shared path of the fixed-size values. The state record takes T's raw bytes, so T must be
// trivially copyable, and sizeof(T) sets how far the previous position moves. Every path in delta
// mode appends one value, also after a failed read, which keeps the offsets of later values right.
template <class T, class Equal, class WriteFull, class ReadFull>
void StatePacker::Serialize(T& value, Equal equal, WriteFull writeFull, ReadFull readFull)
{
    if (m_New == nullptr)
    {
        if (m_Reading)
        {
            // Read into a temporary so that a stream that runs out leaves the caller's value
            // alone.
            T read = readFull();
            if (m_Stream.Ok())
                value = read;
            else
                m_Ok = false;
        }
        else
        {
            writeFull(value);
            m_Changed = true;
        }
        return;
    }
    T previous;
    const bool hasPrevious = ReadPrevious(&previous, sizeof(T));
    if (m_Reading)
    {
        bool changed = false;
        // Set first: an unchanged prefix, a missing one and a failed read then all give the
        // previous value, or zeros without one.
        value = previous;
        if (ReadPrefix(changed) && changed)
        {
            T read = readFull();
            if (m_Stream.Ok())
                value = read;
            else
                m_Ok = false;
        }
        Append(&value, sizeof(T));
        return;
    }
    // Without a previous value (no previous state, or one that ends before it) the value goes in
    // full: a float within its precision of zero would otherwise arrive as zero.
    if (hasPrevious && equal(value, previous))
    {
        m_Stream.WriteBool(false);
        // Keeps the value the receiver holds, not the sender's. With precision 0.01 and 1.0 kept,
        // 1.006 is skipped; 1.012 is then measured against 1.0, not 1.006, and is sent.
        Append(&previous, sizeof(T));
        return;
    }
    m_Stream.WriteBool(true);
    writeFull(value);
    Append(&value, sizeof(T));
    m_Changed = true;
}

void StatePacker::SerializeInt(int32_t& value)
{
    Serialize(
        value, [](int32_t a, int32_t b) { return a == b; }, [this](int32_t v) { m_Stream.WriteI32(v); },
        [this] { return m_Stream.ReadI32(); });
}

void StatePacker::SerializeFloat(float& value, float precision)
{
    // A NaN difference fails this comparison, so a NaN is sent each time and not held back as
    // unchanged.
    Serialize(
        value, [precision](float a, float b) { return std::fabs(a - b) <= precision; },
        [this](float v) { m_Stream.WriteFloat(v); }, [this] { return m_Stream.ReadFloat(); });
}

void StatePacker::SerializeByte(uint8_t& value)
{
    Serialize(
        value, [](uint8_t a, uint8_t b) { return a == b; }, [this](uint8_t v) { m_Stream.WriteU8(v); },
        [this] { return m_Stream.ReadU8(); });
}

bool StatePacker::SerializeString(std::string& text, uint32_t maxBytes)
{
    int32_t length = static_cast<int32_t>(text.size());
    // In delta mode the length is recorded twice, as this int and again by SerializeBytes: "abc"
    // takes 4 + 4 + 3 = 11 bytes of state.
    SerializeInt(length);
    if (!m_Reading)
    {
        SerializeBytes(reinterpret_cast<uint8_t*>(text.data()), uint32_t(length));
        return true;
    }
    // The bound keeps what is allocated small; bytes past the bits left fail their read.
    if (!m_Ok || length < 0 || uint32_t(length) > maxBytes)
        return false;
    std::string read(size_t(length), '\0');
    // An unchanged string leaves the buffer as it is: start from the previous state's bytes.
    uint32_t previousLength = 0;
    if (m_Previous != nullptr && m_PreviousPosition + 4 <= m_Previous->size())
        std::memcpy(&previousLength, m_Previous->data() + m_PreviousPosition, 4);
    if (m_New != nullptr && previousLength == uint32_t(length) &&
        m_PreviousPosition + 4 + previousLength <= m_Previous->size())
        std::memcpy(read.data(), m_Previous->data() + m_PreviousPosition + 4, previousLength);
    SerializeBytes(reinterpret_cast<uint8_t*>(read.data()), uint32_t(length));
    if (!m_Ok)
        return false;
    text = std::move(read);
    return true;
}

void StatePacker::SerializeShort(int16_t& value)
{
    Serialize(
        value, [](int16_t a, int16_t b) { return a == b; }, [this](int16_t v) { m_Stream.WriteU16(uint16_t(v)); },
        [this] { return int16_t(m_Stream.ReadU16()); });
}

void StatePacker::SerializeViewID(NetworkViewID& value)
{
    Serialize(
        value, [](const NetworkViewID& a, const NetworkViewID& b) { return a == b; },
        [this](const NetworkViewID& v) { NetworkViewID::Write(v, m_Stream); },
        [this] {
            NetworkViewID read;
            NetworkViewID::Read(read, m_Stream);
            return read;
        });
}

// A bool needs no prefix bit, as its value takes the single bit a prefix would. Delta mode uses
// the previous value only for the changed flag and as the fallback when the stream is out of bits.
void StatePacker::SerializeBool(bool& value)
{
    uint8_t previous = 0;
    if (m_New != nullptr)
        ReadPrevious(&previous, 1);
    if (m_Reading)
    {
        if (m_Stream.BitsLeft() < 1)
        {
            m_Ok = false;
            value = previous != 0;
        }
        else
        {
            value = m_Stream.ReadBool();
        }
    }
    else
    {
        m_Stream.WriteBool(value);
        if (m_New == nullptr || (previous != 0) != value)
            m_Changed = true;
    }
    if (m_New != nullptr)
    {
        const uint8_t byte = value ? 1 : 0;
        Append(&byte, 1);
    }
}

void StatePacker::SerializeBytes(uint8_t* buffer, uint32_t length)
{
    if (m_New == nullptr)
    {
        if (m_Reading)
        {
            if (!m_Stream.ReadBytes(buffer, length))
                m_Ok = false;
        }
        else
        {
            m_Stream.WriteBytes(buffer, length);
            m_Changed = true;
        }
        return;
    }
    // The previous string: its length, then its bytes (an early end reads as an empty string).
    uint32_t previousLength = 0;
    bool hasPrevious = ReadPrevious(&previousLength, 4);
    std::vector<uint8_t> previous;
    hasPrevious = hasPrevious && m_PreviousPosition <= m_Previous->size() &&
                  previousLength <= m_Previous->size() - m_PreviousPosition;
    if (hasPrevious)
        previous.assign(m_Previous->data() + m_PreviousPosition, m_Previous->data() + m_PreviousPosition + previousLength);
    m_PreviousPosition += previousLength;
    auto keepPrevious = [&] {
        const uint32_t n = static_cast<uint32_t>(previous.size());
        Append(&n, 4);
        Append(previous.data(), previous.size());
    };
    auto keepGiven = [&] {
        Append(&length, 4);
        Append(buffer, length);
    };
    if (m_Reading)
    {
        bool changed = false;
        if (!ReadPrefix(changed) || !changed)
        {
            keepPrevious();
            return;
        }
        if (!m_Stream.ReadBytes(buffer, length))
        {
            m_Ok = false;
            keepPrevious();
            return;
        }
        keepGiven();
        return;
    }
    // C-string comparison: up to the first zero byte of either.
    const size_t given = length == 0 ? 0 : strnlen(reinterpret_cast<const char*>(buffer), length);
    const size_t kept = previous.empty() ? 0 : strnlen(reinterpret_cast<const char*>(previous.data()), previous.size());
    if (hasPrevious && given == kept && (given == 0 || std::memcmp(buffer, previous.data(), given) == 0))
    {
        m_Stream.WriteBool(false);
        keepPrevious();
        return;
    }
    m_Stream.WriteBool(true);
    // The length itself is not sent here; the reader must pass the same one.
    m_Stream.WriteBytes(buffer, length);
    keepGiven();
    m_Changed = true;
}

void StatePacker::SerializeVector3(float* xyz, float precision)
{
    // Each component has its own prefix in delta mode, so a move along x alone sends one float,
    // with a single bit each for y and z.
    for (int i = 0; i < 3; ++i)
        SerializeFloat(xyz[i], precision);
}

void StatePacker::SerializeQuaternion(float* xyzw, float precision)
{
    // Compared per component, so q and -q, though the same rotation, count as a change and are
    // sent.
    for (int i = 0; i < 4; ++i)
        SerializeFloat(xyzw[i], precision);
}
