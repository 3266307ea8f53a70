// The input and time managers read from a serialized file that our writer makes from a text
// source, as the player reads them from its global managers: the values given come back, and an
// axis list whose count exceeds the bytes left fails with a clear error and keeps the defaults.
#include <unistd.h>

#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/TimeAndInput/Tests/TimeAndInputTestFixture.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/SerializedFileWriter/SerializedFileSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// One stored axis: seven names (aligned strings), gravity, dead zone, sensitivity, snap and
// invert (then aligned), type, axis and joystick number.
std::string Axis(const char* name, const char* positive, const char* sensitivity, int type)
{
    std::string text = std::string("  string m_Name ") + name + "\n";
    for (const char* field : {"descriptiveName", "descriptiveNegativeName", "negativeButton"})
        text += std::string("  string ") + field + "\n";
    text += std::string("  string positiveButton ") + positive + "\n";
    text += "  string altNegativeButton\n  string altPositiveButton\n";
    text += std::string("  float gravity 3\n  float dead 0.001\n  float sensitivity ") + sensitivity + "\n";
    text += "  bool snap 1\n  bool invert 0\n  align\n";
    text += "  int type " + std::to_string(type) + "\n  int axis 0\n  int joyNum 0\n";
    return text;
}

class StoredManagerFile : public ManagersTest
{
protected:
    void SetUp() override
    {
        ManagersTest::SetUp();
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
    }
    void TearDown() override
    {
        if (!m_Path.empty())
            unlink(m_Path.c_str());
        if (m_OwnFileSystem)
            DestroyFileSystem();
        ManagersTest::TearDown();
    }

    // Writes the objects of the source into a file and opens it for reading.
    void Open(const std::string& objects, SerializedFile& file)
    {
        const core::string text(("version 17\nendian little\ntypetrees no\n" + objects).c_str());
        SerializedFileWriterOptions options;
        core::string error;
        ASSERT_TRUE(ParseSerializedFileSourceOptions(text, options, error)) << error.c_str();
        SerializedFileWriter writer(options);
        ASSERT_TRUE(ParseSerializedFileSourceObjects(text, writer, error)) << error.c_str();
        m_Path = "/tmp/vexra-stored-managers-" + std::to_string(getpid()) + ".assets";
        ASSERT_TRUE(writer.WriteToFile(core::string(m_Path.c_str())));
        ASSERT_EQ(file.InitializeRead(core::string(m_Path.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu),
                  kSerializedFileOpened);
    }

    std::string m_Path;
    bool m_OwnFileSystem = false;
};

TEST_F(StoredManagerFile, InputAndTimeManagersLoadTheValuesGiven)
{
    SerializedFile file;
    ASSERT_NO_FATAL_FAILURE(Open("object 1 13 InputManager\n  int size 2\n" + Axis("Throttle", "page up", "2.5", 0) +
             Axis("Look", "", "0.1", 1) +
             "end\n"
             "object 2 5 TimeManager\n  float fixed 0.025\n  float maximum 0.1\n  float scale 0.5\n"
             "  float particle 0.05\nend\n",
                                 file));
    LogCapture log;
    file.ReadObject(1, 1, false, *m_Input);
    file.ReadObject(2, 1, false, *m_Time);
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages()[0].message.c_str() : "");
    ASSERT_EQ(m_Input->GetAxes().size(), 2u);
    const InputAxis& throttle = m_Input->GetAxes()[0];
    EXPECT_EQ(throttle.GetName(), "Throttle");
    EXPECT_EQ(throttle.positiveButton, 280);
    EXPECT_EQ(throttle.sensitivity, 2.5f);
    EXPECT_EQ(m_Input->GetAxes()[1].type, 1);
    EXPECT_EQ(m_Input->GetAxes()[1].positiveButton, 0);
    m_Input->SetKeyState(280, true);
    EXPECT_TRUE(m_Input->GetButton("Throttle"));

    EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), 0.025f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumTimestep(), 0.1f);
    EXPECT_FLOAT_EQ(m_Time->GetTimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumParticleTimestep(), 0.05f);
}

TEST_F(StoredManagerFile, AnAxisCountPastTheBytesLeftFailsAndKeepsTheDefaults)
{
    SerializedFile file;
    ASSERT_NO_FATAL_FAILURE(
        Open("object 1 13 InputManager\n  int size 1000000\n" + Axis("Only", "space", "1", 0) + "end\n", file));
    LogCapture log;
    file.ReadObject(1, 1, false, *m_Input);
    ASSERT_GE(log.Count(), 1u);
    EXPECT_NE(std::string(log.Messages()[0].message.c_str()).find("is corrupted"), std::string::npos)
        << log.Messages()[0].message.c_str();
    EXPECT_EQ(m_Input->GetAxes().size(), 18u);
    EXPECT_EQ(m_Input->GetAxes()[0].GetName(), "Horizontal");
}
}  // namespace
