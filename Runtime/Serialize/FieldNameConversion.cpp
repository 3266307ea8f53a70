/*
 * Keeps the renames in a fixed array whose first s_ConversionCount entries are live; registering
 * appends and lookup scans them in order. Nothing is locked, so registering and clearing must not
 * overlap with lookups.
 */
#include "Runtime/Serialize/FieldNameConversion.h"

#include <cstring>

#include "Runtime/Core/Startup/Log.h"

namespace
{
struct FieldNameConversion
{
    const char* typeName;
    const char* oldName;
    const char* newName;
};

constexpr size_t kMaxFieldNameConversions = 256;
constinit FieldNameConversion s_Conversions[kMaxFieldNameConversions] = {};
constinit size_t s_ConversionCount = 0;

bool Same(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}
}  // namespace

void RegisterFieldNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    if (typeName == nullptr || oldName == nullptr || newName == nullptr)
        return;
    // Runs before the capacity check, so repeating a known record stays silent even when the table
    // is full.
    for (size_t i = 0; i < s_ConversionCount; ++i)
    {
        const FieldNameConversion& c = s_Conversions[i];
        if (Same(c.typeName, typeName) && Same(c.oldName, oldName) && Same(c.newName, newName))
            return;
    }
    if (s_ConversionCount >= kMaxFieldNameConversions)
    {
        ErrorString("Too many renamed fields registered.");
        return;
    }
    s_Conversions[s_ConversionCount++] = FieldNameConversion{typeName, oldName, newName};
}

size_t FindFieldNameConversions(const char* typeName, const char* newName, const char** out, size_t maxCount)
{
    size_t found = 0;
    for (size_t i = 0; i < s_ConversionCount; ++i)
    {
        const FieldNameConversion& c = s_Conversions[i];
        if (!Same(c.typeName, typeName) || !Same(c.newName, newName))
            continue;
        // Tested before the store, so out gets at most maxCount names: with two old names and a
        // maxCount of 1, the one registered first is returned.
        if (found == maxCount)
            break;
        if (out != nullptr)
            out[found] = c.oldName;
        ++found;
    }
    return found;
}

void ClearFieldNameConversions()
{
    // Old entries stay in the array but lie beyond the count, so they are no longer read.
    s_ConversionCount = 0;
}
