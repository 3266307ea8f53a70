#include "Runtime/Platform/OpenURL.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "Runtime/Core/Startup/Log.h"

namespace
{
std::vector<std::string>& Opened()
{
    static std::vector<std::string> s_Opened;
    return s_Opened;
}

// The scheme of an absolute URL (letters, digits, '+', '-', '.' after a letter, then ':'), or
// empty when the text has none.
std::string SchemeOf(const char* url)
{
    if (!std::isalpha(static_cast<unsigned char>(url[0])))
        return std::string();
    size_t length = 1;
    while (std::isalnum(static_cast<unsigned char>(url[length])) || url[length] == '+' || url[length] == '-' ||
           url[length] == '.')
        ++length;
    if (url[length] != ':')
        return std::string();
    std::string scheme(url, length);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}
}  // namespace

bool OpenURL(const char* url)
{
    const char* text = url != nullptr ? url : "";
    // Leading blanks and control characters are skipped by browsers when they read a scheme.
    while (*text != 0 && static_cast<unsigned char>(*text) <= ' ')
        ++text;
    const std::string scheme = SchemeOf(text);
    if (scheme.empty() || scheme == "file" || scheme == "javascript")
    {
        std::string message = "OpenURL refused \"";
        message += url != nullptr ? url : "";
        message += scheme.empty() ? "\": not an absolute URL" : "\": the scheme is not allowed";
        ErrorString(message.c_str());
        return false;
    }
    PrintConsole("OpenURL: %s\n", text);
    Opened().push_back(text);
    return true;
}

const std::vector<std::string>& GetOpenedURLs() { return Opened(); }
void ClearOpenedURLs() { Opened().clear(); }
