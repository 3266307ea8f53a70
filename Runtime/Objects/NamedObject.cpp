/*
 * Gives objects a name that can be set directly and is carried through serialization as the
 * property m_Name, after the base class's own data.
 */
#include "Runtime/Objects/NamedObject.h"

#include <cstring>

#include "Runtime/Objects/ClassList.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_BELOW(NamedObject, GetClassRecord(18))
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(NamedObject)

void NamedObject::SetName(const char* name)
{
    // Null counts as the empty name, which also keeps strcmp from receiving a null pointer.
    if (name == nullptr)
        name = "";
    // An unchanged name returns before the string is rebuilt.
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Create(name, GetMemoryLabel());
}

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsReading())
    {
        core::string name(MemLabel::String);
        transfer.Transfer(name, "m_Name");
        // The value goes through a temporary, so the object keeps its current name when the reader
        // reports that the property was not read.
        if (transfer.DidReadLastProperty())
            m_Name.Create(name.c_str(), MemLabel::String);
    }
    else
    {
        core::string name(m_Name.c_str(), std::strlen(m_Name.c_str()), MemLabel::String);
        transfer.Transfer(name, "m_Name");
    }
}

// Classes below this one call the name's transfer from their own translation units.
template void NamedObject::Transfer(StreamedBinaryWrite&);
template void NamedObject::Transfer(StreamedBinaryRead&);
template void NamedObject::Transfer(RemapPPtrTransfer&);
template void NamedObject::Transfer(TypeTreeBuilder&);
template void NamedObject::Transfer(CheckedBinaryReader&);
