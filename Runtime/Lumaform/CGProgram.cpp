/*
 * Ties a text asset subclass to the object system: construction only forwards to the base, and one
 * function adds it to the registry.
 */
#include "Runtime/Lumaform/CGProgram.h"

#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(CGProgram)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(CGProgram)

CGProgram::CGProgram(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

CGProgram::~CGProgram() = default;

void RegisterCGProgramClass()
{
    RegisterClass(*GetTypeRegistry(), CGProgram::MakeRegistration(109));
}
