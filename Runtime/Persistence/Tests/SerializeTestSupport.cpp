/*
 * Sets up what the serialization tests share: registered test classes, the object model, the file
 * system and the common string table, built on the first call and kept for the process. The
 * fixtures call EnsureSerializeTestEnvironment before creating a manager, and use the other
 * helpers to clear objects and files between tests.
 */
#include "Runtime/Persistence/Tests/SerializeTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(SerializeTestObject)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(SerializeTestObject)
VEXRA_IMPLEMENT_OBJECT_CLASS(LayoutTestObject)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LayoutTestObject)

int32_t SerializeTestObject::s_AwakeCounter = 0;

void SerializeTestObject::AwakeFromLoad(AwakeFromLoadMode)
{
    // Counts from 1 after a reset to 0, so a smaller m_AwakeOrder means an earlier wake-up.
    m_AwakeOrder = ++s_AwakeCounter;
}

void EnsureSerializeTestEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Parts that already exist are kept, as other code in the process may have created them.
    if (GetTypeRegistry() == nullptr)
        TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    // The object model's classes, and the scripting manager the script-field tests need.
    RegisterClassList(registry, GetObjectModelTestClassList());
    if (FindTypeByClassID(116) == nullptr)
        RegisterClass(registry, MonoManager::MakeRegistration(116));
    if (FindTypeByClassID(0) == nullptr)
    {
        ClassRegistration object;
        object.className = "Object";
        object.classID = 0;
        object.size = 0;
        object.isAbstract = true;
        object.destination = GetObjectClassType();
        RegisterClass(registry, object);
    }
    // Registration has to come before InitializeTypes, which works on the finished list.
    RegisterClass(registry, SerializeTestObject::MakeRegistration(kSerializeTestClassID));
    RegisterClass(registry, LayoutTestObject::MakeRegistration(kLayoutTestClassID));
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    if (GetCommonStringTable() == nullptr)
        CreateCommonStringTable();
}

void DeleteSerializeTestObjects()
{
    for (const ClassType* type : {SerializeTestObject::GetClassTypeStatic(), LayoutTestObject::GetClassTypeStatic()})
    {
        // The objects are gathered first, so deleting does not disturb the search.
        dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
        Object::FindAllObjectsOfType(type, objects);
        for (Object* object : objects)
            Object::Delete(object);
    }
}

std::string MakeTestDirectory()
{
    static std::atomic<int> counter{0};
    // The process id keeps parallel runs apart, the counter successive tests within one run.
    std::string path = testing::TempDir() + "vexra-serialize-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::error_code error;
    // With an error_code, failure is returned and not thrown.
    std::filesystem::create_directories(path, error);
    if (error)
        ADD_FAILURE() << "cannot make " << path;
    return path;
}

void RemoveTestDirectory(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
}
