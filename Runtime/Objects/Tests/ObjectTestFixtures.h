#pragma once
// Engine classes for the object-model tests and the set-up that registers them.
//
//   Object
//   +- TestBaseObject (90001)
//   |  +- TestDerivedObject (90002)
//   +- TestOtherObject (90003)
//   +- TestAbstractObject (90004, abstract: no factory)
#include <atomic>
#include <cstdint>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"

class TestBaseObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(TestBaseObject, Object)
public:
    TestBaseObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    ~TestBaseObject() override;
    void MainThreadCleanup() override;

    // Instance id seen by MainThreadCleanup (0 = not called), and whether the map still answered
    // the object then.
    static std::atomic<int32_t> s_CleanupInstanceID;
    static std::atomic<int32_t> s_DestructorCount;
    int32_t value = 0;
};

class TestDerivedObject : public TestBaseObject
{
    VEXRA_DECLARE_OBJECT_CLASS(TestDerivedObject, TestBaseObject)
public:
    TestDerivedObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
};

class TestOtherObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(TestOtherObject, Object)
public:
    TestOtherObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
};

class TestAbstractObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(TestAbstractObject, Object)
public:
    TestAbstractObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
};

// Registers Object and the test classes (when the registry lacks them), numbers the classes and
// creates the object model's map and pool. Answers whether it created the registry; the caller
// then destroys it again (ReleaseObjectTestClasses), so that other suites of the program find the
// registry as they left it.
bool EnsureObjectTestClasses();
void ReleaseObjectTestClasses(bool createdRegistry);

// A persistent manager that records what the object model asks and serves objects of "files".
class FakePersistentManager : public PersistentManager
{
public:
    Object* ReadObject(int32_t instanceID) override;
    Object* ReadObjectThreaded(int32_t instanceID) override;
    Object* GetObjectBeingLoaded(int32_t instanceID) override;
    void MakeObjectUnpersistent(int32_t instanceID, UnpersistMode mode) override;
    bool IsInstanceIDInAnyFile(int32_t instanceID) override;
    void InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) override;
    void SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID) override;

    // Ids from fileFirstID up to fileLastID belong to a "file"; ReadObject produces a
    // TestBaseObject with that id.
    int32_t fileFirstID = 1000;
    int32_t fileLastID = 1999;
    Object* beingLoaded = nullptr;
    std::atomic<int32_t> readCount{0};
    std::atomic<int32_t> threadedReadCount{0};
    int32_t lastUnpersistID = 0;
    int32_t lastUnpersistMode = -1;
    int32_t unpersistCount = 0;
};

// Installs a manager for the scope of a test.
class ScopedPersistentManager
{
public:
    explicit ScopedPersistentManager(PersistentManager& manager) : m_Previous(GetPersistentManager())
    {
        SetPersistentManager(&manager);
    }
    ~ScopedPersistentManager() { SetPersistentManager(m_Previous); }

private:
    PersistentManager* m_Previous;
};
