#pragma once
// RemapPPtrTransfer: a pass over an object that visits every persistent pointer and skips all
// other data. Each pointer's instance id goes, with the current meta flags, to a GenerateIDFunctor;
// with write-back on, the functor's answer replaces the id in the field.
//
// Meta flags: Transfer(value, name, metaFlags) with non-zero flags pushes (flags | current) for
// the duration of the field; PushMetaFlags / PopMetaFlags do the same by hand.
//
// Object cloning runs it with options kSkipObjectLinks | kDontRunSerializationCallbacks and
// write-back on (ids of the source objects to ids of their clones); collecting an object's
// dependencies runs it with options 0 and write-back off.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor();
    // Maps an instance id met under the given meta flags to an instance id.
    virtual int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) = 0;
};

class RemapPPtrTransfer : public TransferBase
{
public:
    static constexpr TransferKind kKind = kTransferKindRemapPPtr;

    RemapPPtrTransfer(TransferOptions options, bool readPPtrs);
    ~RemapPPtrTransfer();
    RemapPPtrTransfer(const RemapPPtrTransfer&) = delete;
    RemapPPtrTransfer& operator=(const RemapPPtrTransfer&) = delete;

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    TransferKind GetTransferKind() const { return kKind; }
    bool IsRemapPPtrTransfer() const { return true; }
    // With write-back the pointers' fields receive the new ids.
    bool IsReadingPPtr() const { return m_ReadPPtrs; }
    bool IsWritingPPtr() const { return true; }

    void PushMetaFlags(TransferMetaFlags flags);
    void PopMetaFlags();
    TransferMetaFlags GetCurrentMetaFlags() const { return m_CurrentMetaFlags; }

    // The protocol.
    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T>
    void TransferArray(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T>
    void TransferBasicData(T&) {}
    template <class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags)
    {
        using Element = typename Container::value_type;
        if constexpr (SerializeTraits<Element>::kMightContainPPtr)
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }
    void TransferStringData(core::string&) {}
    void TransferTypeless(uint32_t*, const char*, TransferMetaFlags = kNoTransferFlags) {}
    void TransferTypelessData(uint32_t, void*, TransferMetaFlags = kNoTransferFlags) {}
    // Hands the id to the functor (with the current meta flags); stores the answer with
    // write-back. Without a functor the id is left alone.
    void TransferPPtr(int32_t& instanceID);
    // The same, under the name the persistent-pointer type looks for.
    void RemapInstanceID(int32_t& instanceID) { TransferPPtr(instanceID); }
    void Align() {}

private:
    GenerateIDFunctor* m_GenerateIDFunctor = nullptr;
    dynamic_array<TransferMetaFlags> m_MetaFlags;
    TransferMetaFlags m_CurrentMetaFlags = kNoTransferFlags;
    bool m_ReadPPtrs;
};

template <class T>
inline void RemapPPtrTransfer::Transfer(T& data, const char*, TransferMetaFlags metaFlags)
{
    if constexpr (SerializeTraits<T>::kMightContainPPtr)
    {
        if (metaFlags != kNoTransferFlags)
            PushMetaFlags(metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        if (metaFlags != kNoTransferFlags)
            PopMetaFlags();
    }
}
