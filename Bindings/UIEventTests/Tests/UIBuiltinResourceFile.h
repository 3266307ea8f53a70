#pragma once
// The built-in resource file as the player reads it, for tests of what draws with its font and
// sprites: the sample bundle's "vexra default resources" (written at build time from
// Samples/Shaders/builtin-resources.txt) under the persistent manager's built-in name, and the
// built-in table registered. The file system, the persistent manager and the built-in manager are
// made only when the program has none, and only those are released.
//
//     BuiltinResourceFile builtins;
//     ASSERT_TRUE(builtins.Open());         // in SetUp
//     ... Resources.GetBuiltinResource<Font>("Arial.ttf") ...
//     builtins.Close();                     // before the engine's services stop
#include <fstream>
#include <string>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Player/ResourceManager.h"

namespace UIEventTests
{
class BuiltinResourceFile
{
public:
    // False when the written file is missing.
    bool Open()
    {
        const std::string shaders(VEXRA_BUILT_SHADERS_DIR);
        const std::string file = shaders.substr(0, shaders.rfind('/')) + "/SampleBundle/Data/vexra default resources";
        if (!std::ifstream(file).good())
            return false;
        m_OwnsFiles = GetFileSystem() == nullptr;
        if (m_OwnsFiles)
            CreateFileSystem();
        m_OwnsFileManager = GetPathNamePersistentManager() == nullptr;
        if (m_OwnsFileManager)
            CreatePersistentManager();
        PathNamePersistentManager& manager = *GetPathNamePersistentManager();
        manager.Lock();
        manager.SetPathRemap(core::string("library/vexra default resources"), core::string(file.c_str()));
        manager.Unlock();
        m_OwnsBuiltins = GetBuiltinResourceManagerIfExists() == nullptr;
        if (m_OwnsBuiltins)
            CreateBuiltinResourceManager();
        GetBuiltinResourceManager().InitializeResources();
        m_Open = true;
        return true;
    }
    void Close()
    {
        if (!m_Open)
            return;
        m_Open = false;
        GetBuiltinResourceManager().DestroyAllResources();
        if (m_OwnsBuiltins)
            DestroyBuiltinResourceManager();
        if (m_OwnsFileManager)
            DestroyPersistentManager();
        if (m_OwnsFiles)
            DestroyFileSystem();
    }

private:
    bool m_Open = false;
    bool m_OwnsFiles = false;
    bool m_OwnsFileManager = false;
    bool m_OwnsBuiltins = false;
};
}  // namespace UIEventTests
