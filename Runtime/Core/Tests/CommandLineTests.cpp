/*
 * Checks how flags and their values are found in the argument list, and how batch mode,
 * automation, test runs and stack-trace kinds follow from them. Tests of startup state go through
 * Parse, which runs the whole command-line parse, while tests of plain lookup only install an
 * argument array. All of this state belongs to the process, so the fixture saves it before each
 * test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CommandLine.h"

namespace
{
// Parses a given argument list and restores the process's arguments, flags and stack-trace
// settings afterwards.
class CommandLineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedArgc = GetCommandLineArgumentCount();
        m_SavedArgv = GetCommandLineArguments();
        m_SavedBatch = IsBatchMode();
        for (int i = 0; i < LogType_NumLevels; ++i)
            m_SavedTraces[i] = GetStackTraceLogType(LogType(i));
    }
    void TearDown() override
    {
        // Runs before m_Args is destroyed, so the process goes back to its own array while the
        // test's one still exists. Batch mode is restored separately because SetBatchMode can
        // override what the arguments say.
        SetCommandLineArguments(m_SavedArgc, m_SavedArgv);
        SetBatchMode(m_SavedBatch);
        for (int i = 0; i < LogType_NumLevels; ++i)
            SetStackTraceLogType(LogType(i), m_SavedTraces[i]);
    }
    void Parse(std::initializer_list<const char*> args)
    {
        // The pointers are copied because the initializer list's array ends with the call; the
        // literals they point to live on.
        m_Args.assign(args.begin(), args.end());
        ParseCommandLine(int(m_Args.size()), m_Args.data());
    }
    // Converts to standard strings so that whole lists can be compared with the expected ones and
    // printed on failure.
    static std::vector<std::string> Values(const char* name)
    {
        std::vector<std::string> result;
        const dynamic_array<core::string> values = GetValuesForARGV(name);
        for (const core::string& v : values)
            result.emplace_back(v.c_str());
        return result;
    }

    std::vector<const char*> m_Args;

private:
    int m_SavedArgc = 0;
    const char* const* m_SavedArgv = nullptr;
    bool m_SavedBatch = false;
    StackTraceLogType m_SavedTraces[LogType_NumLevels];
};

using Strings = std::vector<std::string>;
}

TEST_F(CommandLineTest, FlagsMatchIgnoringCase)
{
    Parse({"app", "-BATCHMODE"});
    // The name is passed without its dash and has to match the whole argument, so neither a
    // shorter nor a longer name finds it.
    EXPECT_TRUE(HasARGV("batchmode"));
    EXPECT_TRUE(IsBatchMode());
    EXPECT_FALSE(IsInteractivePlayer());
    EXPECT_FALSE(HasARGV("batch"));
    EXPECT_FALSE(HasARGV("batchmodes"));
    EXPECT_FALSE(HasARGV("BATCHMODE-"));

    // Argument 0 counts too; a name without the dash does not.
    Parse({"-automated", "batchmode"});
    // This second parse must also clear the batch mode that the first one turned on.
    EXPECT_TRUE(IsAutomated());
    EXPECT_FALSE(IsBatchMode());
    EXPECT_FALSE(HasARGV("batchmode"));
}

TEST_F(CommandLineTest, StartupFlags)
{
    Parse({"app"});
    EXPECT_TRUE(IsInteractivePlayer());
    EXPECT_FALSE(IsTestRun());
    Parse({"app", "-runEditorTests"});
    EXPECT_TRUE(IsTestRun());
    EXPECT_FALSE(IsInteractivePlayer());
    Parse({"app", "-runtests"});
    EXPECT_TRUE(IsTestRun());

    // The platform's per-tick batch value replaces the command line's.
    Parse({"app"});
    // The arguments hold no batch flag here, so the true value can only come from this call, and
    // the interactive state has to follow it.
    SetBatchMode(true);
    EXPECT_TRUE(IsBatchMode());
    EXPECT_FALSE(IsInteractivePlayer());
}

TEST_F(CommandLineTest, ValuesRunUpToTheNextFlag)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* name;
        Strings values;
    };
    // In the first row, a and b are collected after -x and -y ends the list. A lone dash is a
    // value, not a flag, so the third row gives both "-" and "a".
    const Case cases[] = {
        {{"app", "-x", "a", "b", "-y", "c"}, "x", {"a", "b"}},
        {{"app", "-x", "a", "b", "-y", "c"}, "y", {"c"}},
        {{"app", "-x", "-", "a"}, "x", {"-", "a"}},
        {{"app", "-x", "a", "-x", "b"}, "x", {"a"}},        // only the first occurrence counts
        {{"app", "-X", "", "a"}, "x", {"", "a"}},           // an empty argument is a value
        {{"app", "-x", "-y", "a"}, "x", {}},
        {{"app", "-x"}, "x", {}},
        {{"app", "a"}, "x", {}},                            // absent flag
    };
    for (const Case& c : cases)
    {
        // Copied into the fixture because the table is gone by the time TearDown runs.
        m_Args = c.args;
        SetCommandLineArguments(int(m_Args.size()), m_Args.data());
        EXPECT_EQ(Values(c.name), c.values) << "flag " << c.name;
        const core::string first = GetValueForARGV(c.name);
        EXPECT_EQ(std::string(first.c_str()), c.values.empty() ? "" : c.values[0]) << "flag " << c.name;
        EXPECT_EQ(first.get_memory_label(), MemLabel::String);
        // The string result is empty both for a missing value and for an empty first value; only
        // the pointer tells them apart. The row with "" expects a non-null pointer.
        const char* raw = GetFirstValueForARGV(c.name);
        EXPECT_EQ(raw == nullptr, c.values.empty());
    }
}

TEST_F(CommandLineTest, StackTraceLogTypeValueIsCaseSensitive)
{
    struct Case
    {
        const char* value;
        StackTraceLogType expected;  // for every log type; Full means "unchanged" below
        // When false, expected is not read and the kinds set before the parse must remain.
        bool changes;
    };
    const Case cases[] = {
        {"None", StackTraceLogType_None, true},
        {"ScriptOnly", StackTraceLogType_ScriptOnly, true},
        {"Full", StackTraceLogType_Full, true},
        {"full", StackTraceLogType_None, false},
        {"-", StackTraceLogType_None, false},
    };
    for (const Case& c : cases)
    {
        // Error starts with a different kind from the rest, so a change has to reach every log
        // type and a rejected value has to leave both kinds alone.
        SetStackTraceLogTypeForAll(StackTraceLogType_None);
        SetStackTraceLogType(LogType_Error, StackTraceLogType_ScriptOnly);
        Parse({"app", "-stackTraceLogType", c.value});
        for (int i = 0; i < LogType_NumLevels; ++i)
        {
            const StackTraceLogType before = i == LogType_Error ? StackTraceLogType_ScriptOnly : StackTraceLogType_None;
            EXPECT_EQ(GetStackTraceLogType(LogType(i)), c.changes ? c.expected : before) << c.value << " type " << i;
        }
        // Applied again after the player settings copied the bundle's kinds: the option wins.
        SetStackTraceLogType(LogType_Log, StackTraceLogType_ScriptOnly);
        // In the ScriptOnly row the kind is the same either way, so there only the return value
        // shows that the option was applied.
        EXPECT_EQ(ApplyStackTraceLogTypeArgument(), c.changes) << c.value;
        EXPECT_EQ(GetStackTraceLogType(LogType_Log), c.changes ? c.expected : StackTraceLogType_ScriptOnly) << c.value;
    }
    // The flag without a value changes nothing either.
    SetStackTraceLogTypeForAll(StackTraceLogType_Full);
    Parse({"app", "-stacktracelogtype"});
    EXPECT_EQ(GetStackTraceLogType(LogType_Log), StackTraceLogType_Full);
}

TEST_F(CommandLineTest, MissingArgumentsAreHarmless)
{
    SetCommandLineArguments(0, nullptr);
    EXPECT_FALSE(HasARGV("x"));
    EXPECT_TRUE(Values("x").empty());
    EXPECT_EQ(GetFirstValueForARGV("x"), nullptr);
    EXPECT_FALSE(HasARGV(nullptr));
    // The null entry is skipped rather than taken as the end of the list: -x behind it is still
    // found.
    const char* const args[] = {"app", nullptr, "-x"};
    SetCommandLineArguments(3, args);
    EXPECT_TRUE(HasARGV("x"));
}
