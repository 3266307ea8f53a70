#pragma once
// Every transfer kind, for the .cpp files that instantiate a class's transfer function
// (VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER).
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
