#pragma once
// Scripts' OnGUI drawn on the OpenGL ES device (Mesa, surfaceless) by the GUI manager's repaint,
// with the GUI shaders and a dynamic DejaVu Sans font: the frame fixture of the GUI suites.
#include <vector>

#include "Bindings/Tests/ScriptFrameTest.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/Tests/GUIFrameSupport.h"
#include "Runtime/Textures/ScreenManager.h"

namespace guiframe
{
constexpr int32_t kFrameSize = PlayerFrameTest::kFrameSize;

class GUIScriptFrame : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        if (!m_Started || HasFatalFailure())
            return;
        m_Font = guiframe::Start(m_Objects);
        ASSERT_NE(m_Font, nullptr);
        GetFixedSizeScreenManager().SetSize(kFrameSize, kFrameSize);
        IMGUIModuleInitialize();
    }
    void ReleaseScene() override
    {
        if (m_Host != nullptr)
            DestroyObject(m_Host);
        IMGUIModuleCleanup();
        guiframe::Stop(m_Objects);
    }
    template <class Script>
    Script* AddScript()
    {
        m_Host = CreateGameObject("GUIHost");
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        m_Host->AddComponentInternal(behaviour);
        behaviour->SetScriptClass(Script::StaticClass());
        return static_cast<Script*>(behaviour->GetInstance());
    }

    GameObject* m_Host = nullptr;
    TextRendering::Font* m_Font = nullptr;
    std::vector<Object*> m_Objects;
};
}  // namespace guiframe
