#pragma once
// Shared pieces of the player-services tests: the class registry as start-up leaves it, a
// recorder of process-exit requests, and a builder of stored streams in either byte order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/ProcessExit.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PlayerClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"

// Registers the player's classes and creates the object model for one test; objects made with
// Make are deleted afterwards.
class PlayerClassesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TypeRegistryStartup();
        RegisterPlayerClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
        CallInitializeClassCallbacks(*GetTypeRegistry());
        Object::InitializeObjectModel();
        s_ExitCodes.clear();
        m_PreviousExitHook = SetProcessExitHook(&RecordExit);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::Delete(object);
        m_Objects.clear();
        SetProcessExitHook(m_PreviousExitHook);
        CallCleanupClassCallbacks(*GetTypeRegistry());
        TypeRegistryCleanup();
    }

    template <class T>
    T* Make()
    {
        T* object = Object::Produce<T>();
        m_Objects.push_back(object);
        return object;
    }

    static void RecordExit(int code) { s_ExitCodes.push_back(code); }
    static inline std::vector<int> s_ExitCodes;

private:
    std::vector<Object*> m_Objects;
    ProcessExitHook m_PreviousExitHook = nullptr;
};

// Writes values the way the binary stream stores them, little- or big-endian.
class StoredStream
{
public:
    explicit StoredStream(bool bigEndian = false) : m_Big(bigEndian) {}

    template <class T>
    StoredStream& Value(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            m_Out.push_back(raw[m_Big ? sizeof(T) - 1 - i : i]);
        return *this;
    }
    StoredStream& Int(int32_t value) { return Value(value); }
    StoredStream& Float(float value) { return Value(value); }
    StoredStream& Bool(bool value)
    {
        m_Out.push_back(value ? 1 : 0);
        return *this;
    }
    StoredStream& Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), bytes, bytes + size);
        return *this;
    }
    StoredStream& Align()
    {
        while (m_Out.size() % 4 != 0)
            m_Out.push_back(0);
        return *this;
    }
    StoredStream& String(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size()));
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        return Align();
    }
    StoredStream& Strings(const std::vector<std::string>& texts)
    {
        Int(static_cast<int32_t>(texts.size()));
        for (const std::string& text : texts)
            String(text);
        return *this;
    }
    // A persistent pointer as a stream without a serialized file stores it: the id, then 0.
    StoredStream& PPtr(int32_t instanceID)
    {
        Int(instanceID);
        return Value(int64_t(0));
    }

    size_t Size() const { return m_Out.size(); }
    TransferBytes Get() const
    {
        TransferBytes bytes(MemLabel::Test);
        bytes.assign(m_Out.data(), m_Out.data() + m_Out.size());
        return bytes;
    }

private:
    std::vector<uint8_t> m_Out;
    bool m_Big;
};

inline TransferBytes Truncated(const TransferBytes& bytes, size_t size)
{
    TransferBytes copy(MemLabel::Test);
    copy.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return copy;
}
