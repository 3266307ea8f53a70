/*
 * Builds, copies, moves and frees the text and nested-array values that a queued message carries.
 * Strings hold one heap block each; a value may hold a text and an array of further values, so it
 * forms a tree. Copying and freeing go through CopyTree and FreeTree, which walk that tree with an
 * explicit list on the heap instead of recursing, so nesting depth does not use up the call stack.
 * Copy assignments build a full copy first and then move it in, while moves hand over the pointers
 * and leave the source empty, so each block has one owner.
 */
#include "Runtime/Objects/HostMessage.h"

#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
// The extra byte holds the NUL, so a length of 0 still yields a valid one-byte block. The caller
// owns the result and returns it through MemoryOperatorDeleteArray.
char* CopyBytes(const char* bytes, size_t length)
{
    char* copy = static_cast<char*>(MemoryOperatorNewArray(length + 1));
    if (length != 0)
        std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

// The block is raw memory, so each element is constructed in place, and FreeTree must call each
// destructor by hand before releasing it. Callers pass a count above 0.
HostMessageValue* AllocateValues(int32_t count)
{
    void* block = MemoryOperatorNewArray(sizeof(HostMessageValue) * static_cast<size_t>(count));
    HostMessageValue* values = static_cast<HostMessageValue*>(block);
    for (int32_t i = 0; i < count; ++i)
        new (&values[i]) HostMessageValue();
    return values;
}

// Copies the scalars and the text of one value (a text of length 0 gets no copy); the array is
// left to the caller.
void CopyNode(const HostMessageValue& source, HostMessageValue& destination)
{
    destination.type = source.type;
    destination.integer = source.integer;
    destination.floatValue = source.floatValue;
    // Free also resets the length, so a source with an empty text leaves the destination with
    // length 0 and no pointer.
    destination.text.Free();
    if (source.text.length > 0 && source.text.data != nullptr)
    {
        destination.text.length = source.text.length;
        destination.text.data = CopyBytes(source.text.data, static_cast<size_t>(source.text.length));
    }
}

// Deep copy without recursion: an explicit list of (source, destination) pairs still to copy.
void CopyTree(const HostMessageValue& source, HostMessageValue& destination)
{
    struct Pending
    {
        const HostMessageValue* source;
        HostMessageValue* destination;
    };
    dynamic_array<Pending> pending(MemLabel::DynamicArray);
    pending.push_back({&source, &destination});
    while (!pending.empty())
    {
        Pending item = pending.back();
        pending.pop_back();
        CopyNode(*item.source, *item.destination);
        // A null array counts as 0 elements whatever arrayCount says, and the destination then
        // keeps its null array.
        const int32_t count = item.source->array != nullptr ? item.source->arrayCount : 0;
        if (count <= 0)
            continue;
        item.destination->array = AllocateValues(count);
        item.destination->arrayCount = count;
        // Pushed from last to first so that they are popped from first to last: for [a, [b, c], d]
        // the nodes are copied in the order a, the inner array, b, c, d.
        for (int32_t i = count - 1; i >= 0; --i)
            pending.push_back({&item.source->array[i], &item.destination->array[i]});
    }
}

// Frees a value's tree without recursion, in the documented order: for each value its array
// (elements from the last to the first, each with its own array and then its text), then its text.
void FreeTree(HostMessageValue& root)
{
    struct Frame
    {
        HostMessageValue* value;
        int32_t nextChild;  // counts down; -1 once every element is freed
    };
    dynamic_array<Frame> stack(MemLabel::DynamicArray);
    stack.push_back({&root, root.array != nullptr ? root.arrayCount - 1 : -1});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.nextChild >= 0)
        {
            HostMessageValue* child = &top.value->array[top.nextChild];
            // Count down before pushing: push_back may move the list's storage, after which the
            // reference top no longer points at this frame.
            --top.nextChild;
            stack.push_back({child, child->array != nullptr ? child->arrayCount - 1 : -1});
            continue;
        }
        HostMessageValue* value = top.value;
        stack.pop_back();
        if (value->array != nullptr)
        {
            // The elements are empty now: their destructors free nothing.
            for (int32_t i = value->arrayCount - 1; i >= 0; --i)
                value->array[i].~HostMessageValue();
            MemoryOperatorDeleteArray(value->array);
        }
        // Resetting the fields keeps a later destructor or Clear on this value from freeing the
        // block twice. The type and the numbers are left for Clear to reset.
        value->array = nullptr;
        value->arrayCount = 0;
        value->text.Free();
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// HostMessageString

HostMessageString::HostMessageString(const char* text)
{
    if (text == nullptr)
        return;
    const size_t size = std::strlen(text);
    // The length must fit an int32_t. At 2147483647 bytes or more the string stays empty, with
    // length 0 and no pointer.
    if (size >= static_cast<size_t>(INT32_MAX))
    {
        ErrorString("A host message text longer than 2147483646 bytes was refused.");
        return;
    }
    length = static_cast<int32_t>(size);
    data = CopyBytes(text, size);
}

HostMessageString::HostMessageString(const HostMessageString& other)
{
    // An empty text that has its one-byte block gets a block of its own here, unlike in CopyNode,
    // which drops it.
    if (other.data != nullptr && other.length >= 0)
    {
        length = other.length;
        data = CopyBytes(other.data, static_cast<size_t>(other.length));
    }
}

HostMessageString::HostMessageString(HostMessageString&& other) noexcept : length(other.length), data(other.data)
{
    other.length = 0;
    other.data = nullptr;
}

HostMessageString& HostMessageString::operator=(const HostMessageString& other)
{
    if (this != &other)
    {
        // The copy is complete before the old text is freed, and the move below then takes over
        // its block.
        HostMessageString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

HostMessageString& HostMessageString::operator=(HostMessageString&& other) noexcept
{
    // Without this test, moving a string onto itself would free the very text it is meant to keep.
    if (this != &other)
    {
        Free();
        length = other.length;
        data = other.data;
        other.length = 0;
        other.data = nullptr;
    }
    return *this;
}

HostMessageString::~HostMessageString()
{
    Free();
}

void HostMessageString::Free()
{
    if (data != nullptr)
        MemoryOperatorDeleteArray(data);
    data = nullptr;
    length = 0;
}

// ---------------------------------------------------------------------------------------------
// HostMessageValue

HostMessageValue::HostMessageValue(const HostMessageValue& other)
{
    CopyTree(other, *this);
}

HostMessageValue::HostMessageValue(HostMessageValue&& other) noexcept
    : type(other.type), integer(other.integer), floatValue(other.floatValue), text(std::move(other.text)),
      arrayCount(other.arrayCount), array(other.array)
{
    // The source becomes an empty value of type none, so its destructor finds nothing to free; its
    // text was already emptied by the string's move.
    other.type = kHostMessageValueNone;
    other.integer = 0;
    other.floatValue = 0.0f;
    other.arrayCount = 0;
    other.array = nullptr;
}

HostMessageValue& HostMessageValue::operator=(const HostMessageValue& other)
{
    if (this != &other)
    {
        // Copying first lets a value be assigned from one of its own elements: the element is
        // duplicated before the move clears the array that holds it.
        HostMessageValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

HostMessageValue& HostMessageValue::operator=(HostMessageValue&& other) noexcept
{
    if (this != &other)
    {
        Clear();
        type = other.type;
        integer = other.integer;
        floatValue = other.floatValue;
        text = std::move(other.text);
        arrayCount = other.arrayCount;
        array = other.array;
        other.type = kHostMessageValueNone;
        other.integer = 0;
        other.floatValue = 0.0f;
        other.arrayCount = 0;
        other.array = nullptr;
    }
    return *this;
}

HostMessageValue::~HostMessageValue()
{
    // Elements that FreeTree has already emptied stop here, so destroying them does not start
    // another walk.
    if (array != nullptr || text.data != nullptr)
        FreeTree(*this);
}

void HostMessageValue::Clear()
{
    FreeTree(*this);
    type = kHostMessageValueNone;
    integer = 0;
    floatValue = 0.0f;
}

HostMessageValue HostMessageValue::MakeInteger(int32_t value)
{
    HostMessageValue result;
    result.type = kHostMessageValueInteger;
    result.integer = value;
    return result;
}

HostMessageValue HostMessageValue::MakeFloat(float value)
{
    HostMessageValue result;
    result.type = kHostMessageValueFloat;
    result.floatValue = value;
    return result;
}

HostMessageValue HostMessageValue::MakeText(const char* value)
{
    HostMessageValue result;
    result.type = kHostMessageValueText;
    // A null or refused text still gives type text, just with no pointer; c_str then returns "".
    result.integer = -1;
    result.floatValue = -1.0f;
    result.text = HostMessageString(value);
    return result;
}

HostMessageValue HostMessageValue::MakeArray(const HostMessageValue* elements, int32_t count)
{
    HostMessageValue result;
    result.type = kHostMessageValueArray;
    // The type stays array even without elements, with a count of 0 and a null pointer.
    if (elements == nullptr || count <= 0)
        return result;
    result.array = AllocateValues(count);
    result.arrayCount = count;
    // Each element is a deep copy, so the caller keeps ownership of its own elements.
    for (int32_t i = 0; i < count; ++i)
        CopyTree(elements[i], result.array[i]);
    return result;
}

// ---------------------------------------------------------------------------------------------
// HostMessage

HostMessage::HostMessage(const char* gameObject, const char* method, const HostMessageValue& value)
    : gameObjectName(gameObject), methodName(method), argument(value)
{
}

HostMessage::~HostMessage() = default;
