#pragma once
// The state packer: writes or reads one view's values, in full or (delta mode, when a new-state
// vector is given) as one prefix bit per value against the previous state: 0 unchanged, 1 then
// the value. Floats within their precision count as unchanged and keep the previous value in the
// new state, so small movements add up until they pass the precision.
//
// State records (previous and new) hold the values packed in native byte order: int32 and float 4
// bytes, byte and bool 1, a view id 12 (prefix, id, kind), a byte string its uint32 length then
// its bytes. A value the previous state does not hold (no previous state, or one that ends early)
// is written in full, and reads as zero when its prefix bit says unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Networking/Legacy/NetworkViewID.h"

class BitStream;

class StatePacker
{
public:
    // previous may be null (no previous state: every value written in full, behind its prefix bit in
    // delta mode); newState null: full values without prefix bits.
    StatePacker(BitStream& stream, bool reading, const std::vector<uint8_t>* previous, std::vector<uint8_t>* newState);

    void SerializeInt(int32_t& value);
    void SerializeFloat(float& value, float precision);
    void SerializeByte(uint8_t& value);
    // 16 bits (a script's short, or its char whole).
    void SerializeShort(int16_t& value);
    void SerializeBool(bool& value);
    void SerializeViewID(NetworkViewID& value);
    // A byte string of a length both sides know.
    void SerializeBytes(uint8_t* buffer, uint32_t length);
    // A string of its own length (an int, then the bytes), at most maxBytes of them: an unchanged
    // one reads as the previous state's. Reading, false (the text as it was) when the length is
    // past the bound or the bits left; writing, a longer text is the caller's to refuse.
    bool SerializeString(std::string& text, uint32_t maxBytes);
    void SerializeVector3(float* xyz, float precision);
    void SerializeQuaternion(float* xyzw, float precision);

    bool IsReading() const { return m_Reading; }
    bool IsChanged() const { return m_Changed; }
    bool IsOk() const { return m_Ok; }

private:
    // The previous state's value at the read position (zeros past its end); false when it holds none.
    bool ReadPrevious(void* out, size_t bytes);
    void Append(const void* data, size_t bytes);
    // Delta mode, reading: the prefix bit (false, ok cleared, when none is left).
    bool ReadPrefix(bool& changed);
    template <class T, class Equal, class WriteFull, class ReadFull>
    void Serialize(T& value, Equal equal, WriteFull writeFull, ReadFull readFull);

    BitStream& m_Stream;
    bool m_Reading;
    const std::vector<uint8_t>* m_Previous;
    size_t m_PreviousPosition = 0;
    std::vector<uint8_t>* m_New;
    bool m_Changed = false;
    bool m_Ok = true;
};
