#pragma once
// The options screen's prefab as its tests and benchmark build it: the three tabs, the settings
// tab's two kit toggles (with their check sprites), two switches (a kit button and its knob) and
// three kit sliders (a 200-unit fill), the profile tab's logo, code (label and sprite) and a
// language list of the given regions (icon, name, "Mark" with its check), and the account tab's
// link block (its three link buttons), link text, reset and popup buttons and info block;
// inactive, with the screen's behaviour when asked.
#include <initializer_list>

#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/UI/Screens/Options/OptionsPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIToggle.h"
#include "ScriptingAPI/EngineObjectClasses.h"

inline VexraEngine::GameObject* MakeOptionsPrefab(bool withScreen, std::initializer_list<const char*> regions)
{
    VexraEngine::GameObject* root = MakeSceneChild(nullptr, withScreen ? "OptionsScreen" : "OptionsPlain");
    VexraEngine::Transform* tabs = MakeSceneChild(root->get_transform(), "Tabs")->get_transform();
    VexraEngine::Transform* settings = MakeSceneChild(tabs, "Settings")->get_transform();
    VexraEngine::Transform* profile = MakeSceneChild(tabs, "Profile")->get_transform();
    VexraEngine::Transform* account = MakeSceneChild(tabs, "Account")->get_transform();
    for (const char* name : {"ToggleA", "CameraEffect"})
    {
        auto* toggle = MakeSceneChild(settings, name)->AddComponent<NGUI::UIToggle>();
        toggle->activeSprite = MakeSceneChild(toggle->get_transform(), "Check")->AddComponent<NGUI::UISprite>();
    }
    for (const char* name : {"LowFrameRate", "HalfResolution"})
    {
        VexraEngine::GameObject* control = MakeSceneChild(settings, name);
        control->AddComponent<NGUI::UIButton>();
        MakeSceneChild(control->get_transform(), "Knob");
    }
    for (const char* name : {"MusicVolume", "EffectVolume", "SecondEffectVolume"})
    {
        VexraEngine::GameObject* control = MakeSceneChild(settings, name);
        auto* slider = control->AddComponent<NGUI::UISlider>();
        auto* fill = MakeSceneChild(control->get_transform(), "Fill")->AddComponent<NGUI::UISprite>();
        fill->SetDimensions(200, 20);
        slider->set_foregroundWidget(fill);
    }
    VexraEngine::Transform* header = MakeSceneChild(profile, "Header")->get_transform();
    MakeSceneChild(header, "Frame");
    MakeSceneChild(MakeSceneChild(header, "Region")->get_transform(), "Logo")->AddComponent<NGUI::UISprite>();
    VexraEngine::Transform* code = MakeSceneChild(MakeSceneChild(profile, "Code")->get_transform(), "Box")->get_transform();
    VexraEngine::GameObject* codeLabel = MakeSceneChild(code, "Label");
    codeLabel->AddComponent<NGUI::UILabel>();
    MakeSceneChild(codeLabel->get_transform(), "Sprite")->AddComponent<NGUI::UISprite>();
    VexraEngine::Transform* languages = MakeSceneChild(profile, "LanguageList")->get_transform();
    for (const char* region : regions)
    {
        VexraEngine::GameObject* item = MakeSceneChild(languages, region);
        item->AddComponent<NGUI::UIButton>();
        MakeSceneChild(item->get_transform(), "Icon")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(item->get_transform(), "Name");
        MakeSceneChild(MakeSceneChild(item->get_transform(), "Mark")->get_transform(), "Check");
    }
    VexraEngine::Transform* links = MakeSceneChild(account, "Links")->get_transform();
    for (const char* name : {"LinkKind3", "LinkKind2", "LinkKind4"})
        MakeSceneChild(links, name)->AddComponent<NGUI::UIButton>();
    MakeSceneChild(MakeSceneChild(account, "LinkText")->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
    for (const char* name : {"Reset", "Popup37", "Popup84"})
        MakeSceneChild(account, name)->AddComponent<NGUI::UIButton>();
    VexraEngine::Transform* info = MakeSceneChild(account, "InfoBlock")->get_transform();
    MakeSceneChild(MakeSceneChild(info, "Id")->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
    MakeSceneChild(info, "InfoText")->AddComponent<NGUI::UILabel>();
    root->SetActive(false);
    if (withScreen)
        root->AddComponent<Game::OptionsPanel>();
    return root;
}
