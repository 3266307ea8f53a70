/*
 * Turns text sources into engine objects for the serialized file writer. SplitSourceLines cuts a
 * text into numbered lines of words, with SplitLine handling the quotes and comments of a line.
 * AddSourceObjects reads the sources in order, passes each text to the caller's make function and
 * hands the resulting object to the writer. Both stop at the first failure and keep what they
 * added before it.
 */
#include "Runtime/SerializedFileWriter/SourceLines.h"

#include <sstream>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Words of a line outside '#'; a quoted value keeps its spaces (the quotes are removed).
bool SplitLine(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    words.clear();
    std::string word;
    bool inQuotes = false, any = false;
    for (char c : line)
    {
        if (inQuotes)
        {
            if (c == '"')
                inQuotes = false;
            else
                word += c;
            continue;
        }
        if (c == '#')
            break;
        if (c == '"')
        {
            // Opening a quote already counts as a word, so "" gives an empty word instead of
            // nothing. A quote does not split either: a"b c"d is the single word ab cd.
            inQuotes = any = true;
            continue;
        }
        // getline leaves the carriage return of CRLF text on the line; here it ends a word like a
        // space.
        if (c == ' ' || c == '\t' || c == '\r')
        {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
            continue;
        }
        word += c;
        any = true;
    }
    if (inQuotes)
    {
        error = "a quote is not closed";
        return false;
    }
    if (any)
        words.push_back(word);
    return true;
}

}  // namespace

bool SplitSourceLines(const core::string& text, const core::string& fileName, std::vector<SourceLine>& lines,
                      core::string& outError)
{
    std::istringstream stream(std::string(text.c_str(), text.size()));
    std::string line, error;
    int number = 0;
    while (std::getline(stream, line))
    {
        ++number;
        SourceLine parsed{number, {}};
        if (!SplitLine(line, parsed.words, error))
        {
            outError = Format("%s line %d: %s", fileName.c_str(), number, error.c_str()).c_str();
            return false;
        }
        if (!parsed.words.empty())
            lines.push_back(std::move(parsed));
    }
    return true;
}

bool AddSourceObjects(const std::vector<core::string>& sources, SerializedFileWriter& writer, MakeSourceObject make,
                      void* userData, core::string& error)
{
    int64_t pathID = 1;
    for (const core::string& source : sources)
    {
        core::string text;
        if (!ReadStringFromFile(&text, source))
        {
            error = Format("cannot read %s", source.c_str());
            return false;
        }
        Object* object = make(text, GetLastPathNameComponent(source), error, userData);
        if (object == nullptr)
            return false;
        // A failure ends the loop, so the ids have no gaps: the third source gets path id 3. The
        // object is not destroyed here.
        writer.AddObject(pathID++, *object);
    }
    return true;
}
