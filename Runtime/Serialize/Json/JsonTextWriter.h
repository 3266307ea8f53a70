#pragma once
// A compact JSON text writer (no spaces, no line breaks) for callers that write records member
// by member rather than through the transfer layer: the usage-event records, batches and
// persistent values of the online services. RapidJSON stays inside the .cpp.
//
//     JsonTextWriter writer;
//     writer.StartObject();
//     writer.Key("ts");
//     writer.Uint64(1700000000000);
//     writer.EndObject();
//     writer.OutputToString(text);      // {"ts":1700000000000}
//
// Unsigned 64-bit values are always decimal; a NaN or infinite double is written as null. Strings are escaped by the writer; RawValue embeds a
// text that is already JSON as one value. Reset starts a new document and keeps the buffer.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class JsonTextWriter
{
public:
    JsonTextWriter();
    ~JsonTextWriter();
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;

    void StartObject();
    void EndObject();
    void StartArray();
    void EndArray();
    void Key(const char* name);
    void Key(const char* name, size_t length);
    void String(const char* text);
    void String(const char* text, size_t length);
    void String(const core::string& text) { String(text.data(), text.size()); }
    void Bool(bool value);
    void Int(int32_t value);
    void Uint(uint32_t value);
    void Int64(int64_t value);
    void Uint64(uint64_t value);
    void Double(double value);
    void RawValue(const char* json, size_t length);

    // The text written so far (not terminated) and its length.
    const char* GetText() const;
    size_t GetLength() const;
    // Replaces out with the text written so far.
    void OutputToString(core::string& out) const;
    void Reset();

private:
    struct State;
    State* m_State;
};

// Whether a text is one well-formed JSON value in valid UTF-8 with no NUL byte (nesting at most
// kMaxJsonNestingDepth), read without building a tree. A checker keeps its reader's stack between
// texts, so checking many short texts allocates once.
class JsonTextChecker
{
public:
    JsonTextChecker();
    ~JsonTextChecker();
    JsonTextChecker(const JsonTextChecker&) = delete;
    JsonTextChecker& operator=(const JsonTextChecker&) = delete;
    bool IsWellFormed(const char* text, size_t length);

private:
    struct State;
    State* m_State;
};

bool IsWellFormedJsonText(const char* text, size_t length);
