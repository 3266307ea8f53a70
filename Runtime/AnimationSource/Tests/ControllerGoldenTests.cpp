// Controllers written by the serialized-file writer from their text sources and read back through
// the persistent manager: the locomotion controller driven by its float and trigger parameters
// for 180 frames through a graph and a test animator, the same run with the override controller
// that swaps the walk clip, and the hostile controllers' errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/AnimationSource/AnimatorControllerSource.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Animation/Tests/TestAnimator.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/ClipSource/AnimationClipSource.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/SerializedFileWriter/SerializedFileSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

using namespace orvane;

namespace
{
const core::string kTests(VEXRA_SOURCE_DIR "/Runtime/Animation/Tests");
const char* const kLocomotionGolden = VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Golden/ControllerLocomotion.txt";
const char* const kOverrideGolden = VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Golden/ControllerOverride.txt";
constexpr float kDelta = 1.0f / 30.0f;

// The source parser takes a single maker, but the fixture file mixes clips and controllers, so
// this one dispatches on the class name.
bool MakeFixtureObject(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                       SerializedFileWriter& writer, core::string& error)
{
    if (std::strcmp(className, "AnimationClip") == 0)
        return MakeAnimationClipFromSource(className, pathID, lines, writer, error);
    // Any name other than exactly "AnimationClip" ends up here, a misspelt one included.
    return MakeAnimatorControllerFromSource(className, pathID, lines, writer, error);
}

// Hashes the bytes of the name without its terminating zero. Parameters are addressed by such ids,
// and so are states by their full path: the locomotion test turns Id("Base.Jump") back into
// "Base.Jump" through the controller.
uint32_t Id(const char* name)
{
    return CRC32::Compute(name, std::strlen(name));
}

class ControllerGoldenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object model comes up first and goes down last in TearDown, so classes are
        // registered for as long as objects or the persistent manager exist.
        StartClipObjectModel(ControllerClassList());
        // The file system and the common string table are created only when absent, because
        // TearDown has no call of its own for them and a later test in the same process may find
        // them still there.
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        if (GetCommonStringTable() == nullptr)
            CreateCommonStringTable();
        CreatePersistentManager();
        // The process id keeps test processes that run side by side out of each other's directory.
        // Tests within one process reuse the name, which works because TearDown removes the
        // directory.
        m_Directory = (std::filesystem::temp_directory_path() / ("controllers-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(m_Directory);
        // A failed ASSERT in this helper returns from the helper alone, but gtest counts it as a
        // fatal failure of SetUp: it skips the test body and still runs TearDown.
        WriteFixtureFile();
    }
    void TearDown() override
    {
        // Comes before the objects are deleted, since a test cut short by an ASSERT can leave a
        // graph whose playable was given one of the loaded controllers.
        DirectorManager::Shutdown();
        // Walks backwards through the load order, so controllers go before the clips that were
        // loaded ahead of them. An id that no longer resolves to an object, or never did, is
        // skipped.
        for (auto it = m_Loaded.rbegin(); it != m_Loaded.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                Object::Delete(object);
        DestroyPersistentManager();
        std::filesystem::remove_all(m_Directory);
        StopClipObjectModel();
    }

    // Turns the text fixture into a real serialized file, so the tests read their controllers
    // through the same loading path as any other file.
    void WriteFixtureFile()
    {
        core::string text;
        ASSERT_TRUE(ReadStringFromFile(&text, kTests + "/Controllers/controllers.txt"));
        SetSerializedFileSourceObjectMaker(&MakeFixtureObject);
        SerializedFileWriterOptions options;
        core::string error;
        // The same text is parsed twice: the options first, because the writer needs them when it
        // is constructed, then the objects, which go into that writer.
        ASSERT_TRUE(ParseSerializedFileSourceOptions(text, options, error)) << error.c_str();
        m_Path = m_Directory + "/controllers.assets";
        {
            // The inner block ends the writer's life before the source clips and controllers are
            // released below, so it cannot outlive anything it refers to.
            SerializedFileWriter writer(options);
            ASSERT_TRUE(ParseSerializedFileSourceObjects(text, writer, error, kTests + "/Controllers")) << error.c_str();
            ASSERT_TRUE(writer.WriteToFile(core::string(m_Path.c_str())));
        }
        ReleaseSourceClips();
        ReleaseSourceControllers();
        SetSerializedFileSourceObjectMaker(nullptr);
    }

    // The object of the file at the path id, loaded (and awakened) by the persistent manager.
    template <class T>
    T* Load(int64_t pathID)
    {
        // The instance id is obtained from the file path and path id before anything is read, and
        // ReadObject then loads by that id.
        const int32_t id = GetPathNamePersistentManager()->GetInstanceIDInFile(core::string(m_Path.c_str()), pathID);
        // Recorded before the read and the type check, so an object of an unexpected class, for
        // which the caller gets null, is still deleted by TearDown.
        m_Loaded.push_back(id);
        Object* object = GetPathNamePersistentManager()->ReadObject(id);
        return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
    }

    // Called at the start of each test, ahead of any controller: this puts the clips first in
    // m_Loaded and therefore last in the deletion order.
    void LoadClips()
    {
        for (int64_t pathID = 1; pathID <= 5; ++pathID)
            ASSERT_NE(Load<AnimationClip>(pathID), nullptr) << pathID;
    }

    // 180 frames at 30 a second: Speed ramps from 0 to 1 over the first three seconds, Jump is
    // triggered at frames 100 and 112 (the second during the first jump's way back), Grounded
    // drops for frames 150 to 165.
    std::string Run(RuntimeAnimatorController& controller)
    {
        // Both controllers go through this same script with a fresh graph, playable and animator,
        // so any difference between two logs comes from the controller passed in.
        PlayableGraph* graph = PlayableGraph::Create();
        graph->SetTimeUpdateMode(kUpdateGameTime);
        graph->Play();
        AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
        playable->SetController(&controller);
        // The checks here are EXPECT and not ASSERT because gtest's ASSERT macros need a function
        // returning void.
        EXPECT_TRUE(playable->IsInitialized());
        TestAnimator animator;
        animator.m_DeltaTime = kDelta;
        AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "Animator");
        EXPECT_TRUE(output->SetSourcePlayable(playable));
        output->SetTarget(&animator);
        std::string log;
        for (int frame = 1; frame <= 180; ++frame)
        {
            // Frame 1 gives 1/90, about 0.011, frame 45 gives 0.5 and frame 90 gives 1.0; later
            // frames stay clamped at 1.0.
            EXPECT_EQ(playable->SetFloat(Id("Speed"), std::min(1.0f, frame / 90.0f)), kParameterOK);
            // The trigger is also set at frame 150, the same frame in which Grounded turns false.
            if (frame == 100 || frame == 112 || frame == 150)
            {
                EXPECT_EQ(playable->SetTrigger(Id("Jump")), kParameterOK);
            }
            // False for the 16 frames from 150 to 165 inclusive, and true again from frame 166.
            EXPECT_EQ(playable->SetBool(Id("Grounded"), frame < 150 || frame > 165), kParameterOK);
            // The parameters are set before this call so that the frame is evaluated with them,
            // and the line is logged only after the update has been completed. Moving any of these
            // steps would shift the log against the golden files.
            graph->Evaluate(kDelta);
            playable->FirstUpdateComplete();
            log += Describe(frame, controller, *playable, animator);
        }
        // The graph is destroyed and the director's commands are processed before the function
        // returns, because the output's target is the local animator and must not be used after
        // it.
        PlayableGraph::Destroy(graph->GetHandle());
        DirectorManager::Get().ProcessCommands();
        return log;
    }

    // Builds one log line: frame, current state with its normalized time, next state and
    // transition when there are any, layer weight, messages, then " |" and the animated values.
    // The golden files hold this text, so a change of format or precision means new golden files.
    static std::string Describe(int frame, RuntimeAnimatorController& controller, const AnimatorControllerPlayable& playable,
                                const TestAnimator& animator)
    {
        // An id without a known string prints as "?", which keeps the field visible in the line
        // instead of leaving a gap.
        auto name = [&](uint32_t id) {
            const core::string text = controller.GetStringFromHash(id);
            return std::string(text.empty() ? "?" : text.c_str());
        };
        std::string line = Format("frame %d", frame).c_str();
        AnimatorStateInfo info;
        if (playable.GetStateInfo(0, kStateCurrent, info))
            line += Format(" state %s %.6f", name(info.fullPathID).c_str(), info.normalizedTime).c_str();
        AnimatorTransitionInfo transition;
        // Reuses info for the next state, which is fine because the current state has already been
        // formatted. The part is written only if both queries succeed, so outside a transition it
        // is absent.
        if (playable.GetStateInfo(0, kStateNext, info) && playable.GetTransitionInfo(0, transition))
            line += Format(" next %s %.6f transition %.6f", name(info.fullPathID).c_str(), info.normalizedTime,
                           transition.normalizedTime)
                        .c_str();
        line += Format(" weight %.6f", playable.GetLayerMixer()->GetInputWeight(0)).c_str();
        for (const ControllerStateMessage& message : playable.GetStateMessages())
            line += Format(" %s:%u", name(message.fullPathID).c_str(), message.message).c_str();
        // StatesOf cuts each line at this mark, so whatever depends on clip values has to come
        // after it, and the state fields before it.
        line += " |";
        // Reads what the last evaluation left in the animator's output, so Describe may only be
        // called once the graph has been evaluated.
        const animation::ValueArray& values = *animator.m_Output->values;
        for (uint32_t i = 0; i < values.m_PositionCount; ++i)
            line += Format(" %.6f %.6f %.6f", values.m_PositionValues[i].x, values.m_PositionValues[i].y, values.m_PositionValues[i].z)
                        .c_str();
        for (uint32_t i = 0; i < values.m_FloatCount; ++i)
            line += Format(" %.6f", values.m_FloatValues[i]).c_str();
        return line + "\n";
    }

    std::string m_Directory;
    std::string m_Path;
    // Instance ids in load order, including those whose load failed; TearDown relies on the order.
    std::vector<int32_t> m_Loaded;
};

// The run without its values: what the state machine did.
std::string StatesOf(const std::string& log)
{
    // For example, "a | 1.0\nb | 2.0\n" becomes "a\nb\n".
    std::string states;
    size_t start = 0;
    while (start < log.size())
    {
        const size_t end = log.find('\n', start);
        const std::string line = log.substr(start, end - start);
        // A line without the mark is kept whole, because substr accepts npos as a length.
        states += line.substr(0, line.find(" |")) + "\n";
        // Without a final newline, find returns npos, and adding one to that would wrap to 0 and
        // restart the scan; jumping to the end stops the loop.
        start = end == std::string::npos ? log.size() : end + 1;
    }
    return states;
}
}  // namespace

TEST_F(ControllerGoldenTest, TheLocomotionControllerPlaysItsGoldenRunAndTheOverrideSwapsTheWalk)
{
    LoadClips();
    AnimatorController* locomotion = Load<AnimatorController>(10);
    ASSERT_NE(locomotion, nullptr);
    ASSERT_NE(locomotion->GetControllerConstant(), nullptr);
    EXPECT_STREQ(locomotion->GetName(), "Locomotion");
    EXPECT_EQ(locomotion->GetAnimationClips().size(), 4u);
    EXPECT_EQ(locomotion->GetStringFromHash(Id("Base.Jump")), "Base.Jump");
    const std::string base = Run(*locomotion);
    goldentext::ExpectMatchesFile(base, kLocomotionGolden);
    // The first frame enters, the jump triggered at frame 100 is entered then.
    EXPECT_NE(base.find("frame 1 state Base.Locomotion"), std::string::npos);
    // The bar in the pattern requires this message to be the last one on its line.
    EXPECT_NE(base.find("Base.Locomotion:25 |"), std::string::npos);
    EXPECT_NE(base.find("frame 100 "), std::string::npos);
    // The search starts at frame 100 but runs to the end of the log; the exact frame is pinned by
    // the golden file.
    EXPECT_NE(base.substr(base.find("frame 100 ")).find("Base.Jump:25"), std::string::npos);

    AnimatorOverrideController* swap = Load<AnimatorOverrideController>(11);
    ASSERT_NE(swap, nullptr);
    const std::string swapped = Run(*swap);
    goldentext::ExpectMatchesFile(swapped, kOverrideGolden);
    // The same states and messages; other values while the walk clip weighs.
    EXPECT_EQ(StatesOf(swapped), StatesOf(base));
    // Needed beside the comparison of states, which an override that swapped nothing would also
    // pass. That comparison covers normalized times and the layer weight too, so the swap must
    // leave the timing alone.
    EXPECT_NE(swapped, base);
}

TEST_F(ControllerGoldenTest, HostileControllersAreRefusedWithTheirErrors)
{
    LoadClips();
    {
        // The capture has to exist before the load, because the message is logged while the object
        // is being read. Each block has its own, so the count in the second block starts from
        // nothing.
        LogCapture log;
        AnimatorOverrideController* itself = Load<AnimatorOverrideController>(12);
        // Being refused does not mean failing to load: the object exists, but without a controller
        // and without clips.
        ASSERT_NE(itself, nullptr);
        EXPECT_TRUE(log.Contains("Cannot nest AnimatorOverrideController 'Itself' with 'Itself'.")) << log.Console();
        EXPECT_EQ(itself->GetAnimatorController(), 0);
        EXPECT_TRUE(itself->GetAnimationClips().empty());
        // A playable of it plays nothing.
        PlayableGraph* graph = PlayableGraph::Create();
        AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
        playable->SetController(itself);
        EXPECT_FALSE(playable->IsInitialized());
        EXPECT_TRUE(log.Contains("The Animator Controller (Itself) you have used is not valid. Animations will not play"))
            << log.Console();
        PlayableGraph::Destroy(graph->GetHandle());
        DirectorManager::Get().ProcessCommands();
    }
    {
        LogCapture log;
        AnimatorController* hostile = Load<AnimatorController>(13);
        ASSERT_NE(hostile, nullptr);
        // The three dropped ranges are reported together in one message, not one each.
        EXPECT_EQ(log.Count(), 1u) << log.Console();
        EXPECT_TRUE(log.Contains("AnimatorController 'Hostile' has 3 state machine behaviour ranges that do not fit its behaviours "
                                 "or states: they are dropped."))
            << log.Console();
        const StateMachineBehaviourVectorDescription* ranges = hostile->GetStateMachineBehaviourRanges();
        // An ASSERT, because the lines below index the first element.
        ASSERT_EQ(ranges->m_StateMachineBehaviourRanges.size(), 1u);
        EXPECT_EQ(ranges->m_StateMachineBehaviourRanges[0].first.m_StateID, Id("Base.Idle"));
        EXPECT_EQ(ranges->m_StateMachineBehaviourRanges[0].first.m_LayerIndex, 0);
        // The kept state still plays.
        PlayableGraph* graph = PlayableGraph::Create();
        AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
        playable->SetController(hostile);
        ASSERT_TRUE(playable->IsInitialized());
        // The playable is driven directly, without an output or an animator, since only its state
        // messages are of interest.
        FrameData data;
        data.deltaTime = kDelta;
        playable->PrepareFrame(data);
        EXPECT_EQ(playable->GetStateMessages().size(), 1u);
        PlayableGraph::Destroy(graph->GetHandle());
        DirectorManager::Get().ProcessCommands();
    }
}
