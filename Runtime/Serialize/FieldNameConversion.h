#pragma once
// Renamed fields: data stored under an old field name of a struct or class is read into the
// field that now has the new name. Readers that match stored fields by name (the checked reader,
// the JSON reader of script objects) look a missing new name up here.
//
// The registry is a fixed table of static data: no allocation, nothing to free at shutdown. The
// callers' strings are kept, so they must stay valid (string literals). Main thread, during class
// initialisation; lookups afterwards from any thread.
#include <cstddef>

// Records (typeName, oldName) -> newName. An identical record is kept once; a full table reports
// an error and ignores the record.
void RegisterFieldNameConversion(const char* typeName, const char* oldName, const char* newName);
// The old names of (typeName, newName) in registration order, at most maxCount of them; returns
// how many were stored in out.
size_t FindFieldNameConversions(const char* typeName, const char* newName, const char** out, size_t maxCount);
void ClearFieldNameConversions();
