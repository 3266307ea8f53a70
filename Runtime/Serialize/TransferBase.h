#pragma once
// TransferBase: what every transfer kind answers the same way unless it says otherwise. The kinds
// derive from it and hide its members with their own (no virtual functions: a class's Transfer
// template is instantiated once per kind, so every call resolves at compile time).
//
// A persistent class writes its fields once:
//
//     template <class TransferFunction>
//     void Foo::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);
//         transfer.SetVersion(2);
//         transfer.Transfer(m_Count, "m_Count");
//         transfer.Transfer(m_Name, "m_Name");            // core::string: length, bytes, align
//         transfer.Transfer(m_Enabled, "m_Enabled");      // bool: one byte
//         transfer.Align();
//         transfer.Transfer(m_Values, "m_Values");        // dynamic_array<float>
//         transfer.Transfer(m_Target, "m_Target", kObjectLinkMetaFlags);  // a PPtr
//         if (transfer.IsReading()) { ... }
//     }
//
// and the virtual entry points instantiate it for each kind (the transfer kinds' headers are
// included only in the class's .cpp file).
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Serialize/TransferTypes.h"

class TransferBase
{
public:
    explicit TransferBase(TransferOptions options = kNoTransferOptions) : m_Flags(options) {}

    TransferOptions GetFlags() const { return m_Flags; }
    void SetFlags(TransferOptions options) { m_Flags = options; }
    bool HasOption(TransferOptions option) const { return (m_Flags & option) != 0; }

    // What the kind does. Each kind answers for itself; these are the defaults.
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    // The transfer stores persistent pointers into their fields (reading, or remapping with
    // write-back) / takes them from the fields (writing, remapping).
    bool IsReadingPPtr() const { return false; }
    bool IsWritingPPtr() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    // Persistent pointers travel as file identifiers.
    bool NeedsInstanceIDRemapping() const { return HasOption(kReadWriteFromSerializedFile); }
    // The data is of the other byte order.
    bool ConvertEndianess() const { return false; }
    bool IsSerializingForGameRelease() const { return true; }
    bool IsThreadedSerialization() const { return HasOption(kThreadedSerialization); }
    bool SkipsObjectLinks() const { return HasOption(kSkipObjectLinks); }

    // Layout versions. The stream kinds read and write the running layout, so the data is never
    // of an older version; only the checked reader knows a stored version.
    void SetVersion(int /*version*/) {}
    bool IsCurrentVersion() const { return true; }
    bool IsStoredVersion(int /*version*/) const { return false; }
    bool IsStoredVersionAtMost(int /*version*/) const { return false; }
    // Whether the last field was found in the data. The stream kinds read every field the class
    // names, so it always was; the checked reader answers from the stored layout.
    bool DidReadLastProperty() const { return true; }

    void Align() {}
    void PushMetaFlags(TransferMetaFlags /*flags*/) {}
    void PopMetaFlags() {}
    // ORs flags into the meta flags of the value being transferred; only the type-tree builder
    // records them.
    void AddMetaFlag(TransferMetaFlags /*flags*/) {}

    // The label of the containers a reading transfer fills.
    MemoryLabel GetMemoryLabel() const { return m_MemoryLabel; }
    void SetMemoryLabel(MemoryLabel label) { m_MemoryLabel = label; }

    // File identifiers of persistent pointers (see SerializedObjectIdentifierConverter).
    SerializedObjectIdentifierConverter* GetIdentifierConverter() const { return m_IdentifierConverter; }
    void SetIdentifierConverter(SerializedObjectIdentifierConverter* converter) { m_IdentifierConverter = converter; }

    // A word the transfer carries for the records it visits, null unless their owner sets it:
    // the animation constants keep their current blob allocator here (the owner stores it just
    // before it transfers its blob).
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

protected:
    TransferOptions m_Flags;
    MemoryLabel m_MemoryLabel = MemLabel::Serialization;
    SerializedObjectIdentifierConverter* m_IdentifierConverter = nullptr;
    void* m_UserData = nullptr;
};
