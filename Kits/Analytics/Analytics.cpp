/*
 * Turns analytics calls into JSON lines and passes injected tokens and messages to registered
 * handlers. The logging functions build a line with Quoted and give it to Record, which appends it
 * to a file when one is named and then to the list that TakeRecordedLines empties. Handlers live
 * in two lists of function and data pairs, which the Inject functions walk in order.
 */
#include "Kits/Analytics/Analytics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace analytics
{
namespace
{
std::vector<std::string> g_Lines;
std::vector<std::pair<TokenHandler, void*>> g_TokenHandlers;
std::vector<std::pair<MessageHandler, void*>> g_MessageHandlers;

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, are not negative and taken
    // for control characters; they pass through unchanged.
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\', out += static_cast<char>(c);
        else if (c < 0x20)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

void Record(std::string line)
{
    // The variable is read for each line, so setting or clearing it takes effect at the next
    // record. If the file does not open, the line is still kept in memory.
    if (const char* path = std::getenv("VEXRA_ANALYTICS_RECORD"); path != nullptr && *path != '\0')
        if (FILE* file = std::fopen(path, "a"))
        {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    g_Lines.push_back(std::move(line));
}
}  // namespace

void SetUserId(const std::string& id) { Record("{\"userId\":" + Quoted(id) + "}"); }

void LogEvent(const std::string& name) { Record("{\"event\":" + Quoted(name) + "}"); }

void LogEvent(const std::string& name, const std::vector<Parameter>& parameters)
{
    std::string line = "{\"event\":" + Quoted(name) + ",\"parameters\":[";
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const Parameter& p = parameters[i];
        line += (i != 0 ? ",{\"name\":" : "{\"name\":") + Quoted(p.name);
        line += p.isText ? ",\"text\":" + Quoted(p.text) + "}" : ",\"integer\":" + std::to_string(p.integer) + "}";
    }
    Record(line + "]}");
}

std::vector<std::string> TakeRecordedLines()
{
    std::vector<std::string> lines;
    lines.swap(g_Lines);
    return lines;
}

namespace
{
// A handler is registered once however often it is added (the game subscribes at every start of
// its title screen): a second add of the same function with the same data changes nothing.
template <class Handler>
void AddOnce(std::vector<std::pair<Handler, void*>>& handlers, Handler handler, void* userData)
{
    // Function and data are compared together, so one function added with two different data
    // pointers is called twice.
    const std::pair<Handler, void*> entry(handler, userData);
    if (std::find(handlers.begin(), handlers.end(), entry) == handlers.end())
        handlers.push_back(entry);
}
}  // namespace

void AddTokenReceivedHandler(TokenHandler handler, void* userData) { AddOnce(g_TokenHandlers, handler, userData); }
void AddMessageReceivedHandler(MessageHandler handler, void* userData) { AddOnce(g_MessageHandlers, handler, userData); }

void RemoveAllHandlers()
{
    g_TokenHandlers.clear();
    g_MessageHandlers.clear();
}

void InjectToken(const std::string& token)
{
    // Iterates over a copy, so a handler may add or remove handlers while it runs; such changes
    // count from the next token.
    const auto handlers = g_TokenHandlers;
    for (const auto& [handler, userData] : handlers)
        handler(userData, token);
}

void InjectMessage(const Message& message)
{
    // Copied for the same reason as in InjectToken.
    const auto handlers = g_MessageHandlers;
    for (const auto& [handler, userData] : handlers)
        handler(userData, message);
}
}  // namespace analytics
