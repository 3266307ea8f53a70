#pragma once
// A message that the platform layer queues for a script method of a game object named by text.
// It waits in a HostMessage until the player loop delivers it; the queue and the delivery belong
// to the platform layer. Not part of the numbered component messages.
//
// Every copy owns its storage: names, texts and element arrays come from the global array
// allocation (MemoryOperatorNewArray, label NewDelete) and go back through
// MemoryOperatorDeleteArray.
#include <cstdint>

// Length and a heap copy of the bytes followed by a NUL; length 0 and no pointer without text.
struct HostMessageString
{
    int32_t length = 0;
    char* data = nullptr;

    HostMessageString() = default;
    // Null gives length 0 and no copy; "" gives length 0 and a one-byte copy holding the NUL.
    explicit HostMessageString(const char* text);
    HostMessageString(const HostMessageString& other);
    HostMessageString(HostMessageString&& other) noexcept;
    HostMessageString& operator=(const HostMessageString& other);
    HostMessageString& operator=(HostMessageString&& other) noexcept;
    ~HostMessageString();

    // The text, or "" when there is none.
    const char* c_str() const { return data != nullptr ? data : ""; }
    void Free();
};

enum HostMessageValueType : int32_t
{
    kHostMessageValueNone = 1,
    kHostMessageValueInteger = 2,
    kHostMessageValueFloat = 3,
    kHostMessageValueText = 4,
    kHostMessageValueArray = 5,
};

struct HostMessageValue
{
    int32_t type = kHostMessageValueNone;
    int32_t integer = 0;
    float floatValue = 0.0f;
    HostMessageString text;
    int32_t arrayCount = 0;
    HostMessageValue* array = nullptr;  // arrayCount records; null when the count is 0

    HostMessageValue() = default;
    // Deep copies: a text of length 0 gets no copy, arrays are copied element by element, arrays
    // inside arrays included; the copy is iterative, so deep trees cannot overflow the stack.
    HostMessageValue(const HostMessageValue& other);
    HostMessageValue(HostMessageValue&& other) noexcept;
    HostMessageValue& operator=(const HostMessageValue& other);
    HostMessageValue& operator=(HostMessageValue&& other) noexcept;
    // Frees the array (elements last to first, each its own array then its text), then the text.
    ~HostMessageValue();

    static HostMessageValue MakeInteger(int32_t value);
    static HostMessageValue MakeFloat(float value);
    // The platform's queueing form: type text, integer -1, float -1.0, no array.
    static HostMessageValue MakeText(const char* value);
    // count elements, each copied; a count <= 0 gives an empty array.
    static HostMessageValue MakeArray(const HostMessageValue* elements, int32_t count);

    void Clear();
};

struct HostMessage
{
    HostMessageString gameObjectName;  // a name or a path of names
    HostMessageString methodName;
    HostMessageValue argument;

    HostMessage(const char* gameObjectName, const char* methodName, const HostMessageValue& argument);
    HostMessage(const HostMessage& other) = default;
    HostMessage(HostMessage&& other) noexcept = default;
    HostMessage& operator=(const HostMessage& other) = default;
    HostMessage& operator=(HostMessage&& other) noexcept = default;
    // Frees the argument (array, then text), then the method name, then the game object name.
    ~HostMessage();
};
