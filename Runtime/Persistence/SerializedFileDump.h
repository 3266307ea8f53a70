#pragma once
// Text dump of an opened serialized file: header, stored types (with their type trees), the
// object table, script types and external references.
#include "Runtime/Core/Containers/String.h"

class SerializedFile;

core::string DumpSerializedFile(const SerializedFile& file, bool withTypeTrees);
