/*
 * Keeps a text asset's content and import path and passes both through one templated Transfer,
 * after the base class's data and in the stored order.
 */
#include "Runtime/Mono/TextAsset.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(TextAsset)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TextAsset)

TextAsset::TextAsset(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

TextAsset::~TextAsset() = default;

bool TextAsset::SetScript(const core::string& script, bool /*actuallyContainsBinaryData*/)
{
    m_Script = script;
    return true;
}

const core::string& TextAsset::GetScriptClassName() const
{
    // Returned by reference, so the empty string must outlive the call.
    static const core::string empty;
    return empty;
}

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
    transfer.Transfer(m_PathName, "m_PathName");
}
