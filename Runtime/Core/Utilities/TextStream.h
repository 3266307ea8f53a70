#pragma once
// A growing text the engine writes into (generated shader text, diagnostics): pieces are appended
// at its end; integers as their decimal text.
//
// This is the least form of the networking layer's text stream until that layer is built: the
// text append and the two integer appends.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class TextStream
{
public:
    TextStream& Append(const char* text, size_t length);
    TextStream& Append(const char* text);
    // "%i" and "%u".
    TextStream& AppendInt(int32_t value);
    TextStream& AppendUInt(uint32_t value);

    const core::string& GetText() const { return m_Text; }
    void Clear() { m_Text.clear(); }

private:
    core::string m_Text;
};
