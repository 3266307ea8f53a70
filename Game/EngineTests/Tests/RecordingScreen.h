#pragma once
// A popup's screen for the tests that open popups: it records each call an opener hands it, with
// its values and whether the popup was shown then (registered by RegisterPopupTestScripts).
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Runtime.h"

namespace PopupTests
{
// A popup's screen that records each call it is handed, with its values and whether the popup
// was shown then: "<call>(<values>)[shown]".
class RecordingScreen final : public Game::PopupScreenComponent
{
public:
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override
    {
        std::string line = Utf8Of(call) + "(";
        for (int32_t i = 0; args != nullptr && i < args->Length(); ++i)
        {
            System::Object* value = (*args)[i];
            line += i > 0 ? "," : "";
            if (value == nullptr)
                line += "null";
            else if (value->GetClass() == cv::TypeOf<int32_t>())
                line += std::to_string(*static_cast<int32_t*>(cv::Unbox(value)));
            else if (value->GetClass() == cv::TypeOf<bool>())
                line += *static_cast<bool*>(cv::Unbox(value)) ? "true" : "false";
            else if (value->GetClass() == cv::TypeOf<float>())
                line += std::to_string(*static_cast<float*>(cv::Unbox(value))).substr(0, 4);
            else if (auto* text = cv::As<System::String>(value))
                line += Utf8Of(cv::Str(text));
            else
                line += "object";  // a callback
        }
        line += get_gameObject()->get_activeSelf() ? ")shown" : ")hidden";
        Log().push_back(line);
    }
    CV_CLASS(RecordingScreen, Game::PopupScreenComponent);
};
}  // namespace PopupTests
