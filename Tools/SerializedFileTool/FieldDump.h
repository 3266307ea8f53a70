#pragma once
// The field-by-field text of every object of an opened serialized file, read through the file's
// stored type trees: one line per field ("name (type) = value"), records indented under their
// name, arrays with their count and at most 16 elements (byte arrays with their count only).
// Damaged data ends that object's text with a note; nothing is read past the object's bytes.
#include "Runtime/Core/Containers/String.h"

class SerializedFile;

core::string DumpSerializedFileFields(const SerializedFile& file, const core::string& path);
