#pragma once
// Transfers of a whole engine object: the type tree of its layout and the checked read of its
// stored form, both under the object's root ("Base" of its class's type), and the converter that
// reads a stored class id as the class's type record.
//
//     TypeTree tree;
//     GenerateTypeTree(object, tree, kNoTransferOptions);
//     ReadObjectChecked(object, reader);
#include "Runtime/Serialize/TransferTypes.h"

class CheckedBinaryReader;
class Object;
class TypeTree;

// Resets the tree to one root and builds the object's layout into it.
void GenerateTypeTree(Object& object, TypeTree& tree, TransferOptions options);

// Runs the object's checked transfer under its root.
void ReadObjectChecked(Object& object, CheckedBinaryReader& reader);

// Adds to the converter table the reads of a stored class id (SInt16, UInt16, int, unsigned int)
// as a "Type*": the registered type of the id, else a placeholder record for it; the all-ones
// value reads as null. The persistent manager adds them with the default converters.
void RegisterClassTypeConverters();
