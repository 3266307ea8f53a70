/*
 * Turns an overloaded message name into a readable text for the runtime's registration report,
 * naming the class and message.
 */
#include "ScriptingAPI/EngineMessages.h"

#include <cstdio>

#include "Kits/Corvic/Runtime.h"

namespace VexraEngine::detail
{
void ReportOverloadedMessage(const cv::Class* klass, const char* name)
{
    char fullName[256];
    cv::GetFullName(klass, fullName, sizeof(fullName));
    char text[512];
    // snprintf cuts a longer text to 511 characters and still terminates it.
    std::snprintf(text, sizeof(text),
                  "Managed class %s: the message %s is overloaded and is not registered (declare one %s, or "
                  "register the one the engine calls with cvb.Method)",
                  fullName, name, name);
    cv::ReportRegistration(text);
}
}  // namespace VexraEngine::detail
