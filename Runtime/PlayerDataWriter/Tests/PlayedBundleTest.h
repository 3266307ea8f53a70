#pragma once
// The fixture of scene play-throughs: the text sources "level0.scene" and "level1.scene" of a
// folder under Samples/ copied into a fresh folder under /tmp, the player loop with nothing but the
// time stage (slot 0) and one player module's stages, and a time manager on a clock the test
// advances (PlayedBundleTest::s_Clock). WriteAndLoad writes the bundle and loads its first scene on
// a new job queue of the given workers; TearDown lets go of everything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/TimeAndInput/TimeManager.h"

class PlayedBundleTest : public PlayerClassesTest
{
protected:
    // sampleFolder: the folder under Samples/; module: the player module whose stages run.
    PlayedBundleTest(const char* sampleFolder, const char* module) : m_SampleFolder(sampleFolder), m_Module(module) {}

    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        CreateFileSystem();
        char pattern[] = "/tmp/vexra-played-bundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Sources = pattern;
        for (const char* file : {"level0.scene", "level1.scene"})
        {
            core::string scene;
            ASSERT_TRUE(ReadStringFromFile(&scene, core::string(VEXRA_SOURCE_DIR "/Samples/") + m_SampleFolder + "/" + file));
            ASSERT_TRUE(WriteBytesToFile(scene.data(), scene.size(), m_Sources + "/" + file));
        }
        PlayerLoopStages::ClearAllSlots();
        const PlayerModuleEntry* entries = GetPlayerModuleEntries();
        for (int32_t i = 0; i < kPlayerModuleCount; ++i)
            if (std::strcmp(entries[i].name, m_Module) == 0)
                entries[i].registration(m_Modules);
        m_Modules.moduleInitialize.Invoke();
        PlayerLoopSlots[0] = &TimeStage;
        TimeManager::SetClock(&FakeClock);
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetGameManager(kTimeManager, m_Time);
    }
    void TearDown() override
    {
        if (m_Loaded)
            Unload();
        DeleteFileOrDirectory(m_Sources);
        m_Modules.moduleCleanup.Invoke();
        PlayerLoopStages::ClearAllSlots();
        ReleaseManagers();
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(m_Time);
        TimeManager::SetClock(nullptr);
        DestroyJobQueue();
        DestroyFileSystem();
        PlayerClassesTest::TearDown();
    }

    // A new job queue of the workers, the clock and the time back at 0, the bundle written and its
    // first scene loaded; false (with a test failure) when that did not work.
    bool WriteAndLoad(int workers)
    {
        DestroyJobQueue();
        CreateJobQueue(workers);
        s_Clock = 0.0;
        m_Time->ResetTime(true);
        core::string error;
        m_Loaded = true;
        const bool written = m_Bundle.Create(m_Sources, error);
        EXPECT_TRUE(written) << error.c_str();
        const bool loaded = written && scenetest::LoadFirstScene(m_Bundle);
        EXPECT_TRUE(loaded);
        return loaded;
    }
    // The test's own managers go, after the scene and before the classes stop.
    virtual void ReleaseManagers() {}
    void Unload()
    {
        scenetest::UnloadWrittenBundle(m_Bundle);
        m_Loaded = false;
    }

    static inline double s_Clock = 0.0;
    TimeManager* m_Time = nullptr;
    ModuleCallbacks m_Modules;

private:
    static double FakeClock() { return s_Clock; }
    static void TimeStage() { TimeManagerServices::Update(); }

    const char* m_SampleFolder;
    const char* m_Module;
    core::string m_Sources;
    SampleBundleFolder m_Bundle;
    bool m_Loaded = false;
};
