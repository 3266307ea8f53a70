#pragma once
// The writer's text sources. Their lines (".texture", ".mesh"): words split at spaces and tabs,
// '#' starting a comment, a quoted value keeping its spaces (the quotes removed). Blank lines are
// left out; each line keeps its number for the errors ("wall.texture line 3: ...").
#include <string>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class Object;
class SerializedFileWriter;

struct SourceLine
{
    int number;
    std::vector<std::string> words;
};

// False with "<fileName> line N: a quote is not closed" in error.
bool SplitSourceLines(const core::string& text, const core::string& fileName, std::vector<SourceLine>& lines,
                      core::string& error);

// Reads each source file and adds the object make builds from it to writer (path ids 1, 2, ...);
// false with the reason ("cannot read <file>" or make's error).
using MakeSourceObject = Object* (*)(const core::string& text, const core::string& fileName, core::string& error,
                                     void* userData);
bool AddSourceObjects(const std::vector<core::string>& sources, SerializedFileWriter& writer, MakeSourceObject make,
                      void* userData, core::string& error);
