/*
 * Reads a line-based text that describes a serialized file and feeds it to a writer. The text is
 * meant for two passes: one picks out the format options, the other skips these and adds
 * externals, script types and objects in the order of their lines. Raw objects are collected field
 * by field until their end line, while engine objects are handed as a list of lines to a maker
 * that must have been set beforehand. Both passes stop at the first error with false and a
 * message; what the writer received before that stays in it.
 */
#include "Runtime/SerializedFileWriter/SerializedFileSource.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// While this is null, an engine statement makes the parse fail; other statements don't need it.
constinit SourceObjectMaker gObjectMaker = nullptr;

// Splits at white space. A word that starts with # ends the line, but a # inside a word stays:
// "a#b # c" gives just "a#b". Blank and comment-only lines give an empty list.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word)
    {
        if (word[0] == '#')
            break;
        words.push_back(word);
    }
    return words;
}

// Base 0 lets the prefix decide: "0x10" is 16 and "010" is 8. The whole text must be a number, so
// "12x" fails. errno is cleared first because strtoll sets it on overflow but never resets it.
bool ToInteger(const std::string& text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 0);
    return errno == 0 && end != text.c_str() && *end == 0;
}

// Needed for values above the signed 64-bit range, such as 18446744073709551615, which ToInteger
// rejects.
bool ToUnsigned(const std::string& text, unsigned long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end != text.c_str() && *end == 0;
}

bool ToDouble(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == 0;
}

// The text after the first two words of a line (string values keep their spaces).
std::string RestAfterTwoWords(const std::string& line)
{
    // For "string m_Name Door 7" the position goes 0, 6, then 7, 13, and the rest starts at 14:
    // "Door 7". It works on the raw line, so a # in the value is kept as text. A line that ends
    // earlier gives an empty string.
    size_t at = 0;
    for (int word = 0; word < 2; ++word)
    {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos)
            return std::string();
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}
}  // namespace

void SetSerializedFileSourceObjectMaker(SourceObjectMaker maker)
{
    gObjectMaker = maker;
}

bool ParseSerializedFileSourceOptions(const core::string& text, SerializedFileWriterOptions& options, core::string& error)
{
    std::istringstream stream(std::string(text.c_str(), text.size()));
    std::string line;
    int number = 0;
    while (std::getline(stream, line))
    {
        ++number;
        const std::vector<std::string> w = Words(line);
        // Every option is exactly two words. Other lines are left for the objects pass to judge,
        // so unknown statements are no error here.
        if (w.size() != 2)
            continue;
        long long value = 0;
        if (w[0] == "version")
        {
            if (!ToInteger(w[1], value) || value < 5 || value > kSerializedFileNewestVersion)
            {
                error = Format("line %d: format version must be 5 to 17", number);
                return false;
            }
            options.version = static_cast<uint32_t>(value);
        }
        else if (w[0] == "endian")
            options.bigEndian = w[1] == "big";
        else if (w[0] == "typetrees")
            options.typeTrees = w[1] == "yes";
        else if (w[0] == "target" && ToInteger(w[1], value))
            options.targetPlatform = static_cast<int32_t>(value);
    }
    return true;
}

namespace
{
// A file a source names: relative to the base folder unless absolute.
core::string SourceFilePath(const std::string& file, const core::string& baseFolder)
{
    // With base folder "data", "a.bin" becomes "data/a.bin" while "/a.bin" stays as it is.
    return !file.empty() && file[0] != '/' && !baseFolder.empty() ? baseFolder + "/" + core::string(file.c_str())
                                                                  : core::string(file.c_str());
}

// A statement line of an engine block as its maker reads it: without its comment.
std::pair<int, std::string> EngineLine(int number, const std::string& line)
{
    // Cuts at the first # even inside a word, unlike Words: "name a#1" becomes "name a".
    const size_t hash = line.find('#');
    return {number, hash == std::string::npos ? line : line.substr(0, hash)};
}

// The lines of a file that holds an engine block's statements, numbered in that file.
bool ReadEngineFile(const std::string& file, const core::string& baseFolder, std::vector<std::pair<int, std::string>>& lines)
{
    core::string text;
    if (!ReadStringFromFile(&text, SourceFilePath(file, baseFolder)))
        return false;
    std::istringstream stream(std::string(text.c_str(), text.size()));
    std::string line;
    // Blank and comment-only lines are dropped but still counted, so the numbers match the file.
    // An empty file succeeds and adds no lines.
    for (int number = 1; std::getline(stream, line); ++number)
        if (!Words(line).empty())
            lines.push_back(EngineLine(number, line));
    return true;
}

// An object whose stored bytes (native order) another tool wrote; its layout is its registered
// class's type tree.
bool AddObjectFile(SerializedFileWriter& writer, long long pathID, long long classID, const std::string& file,
                   const core::string& baseFolder, core::string& error)
{
    const ClassType* type = FindTypeByClassID(static_cast<ClassID>(classID));
    if (type == nullptr || type->factory == nullptr)
    {
        error = Format("objectfile: class %lld is not a class this tool can make", classID);
        return false;
    }
    const core::string path = SourceFilePath(file, baseFolder);
    core::string bytes;
    if (!ReadStringFromFile(&bytes, path))
    {
        error = Format("objectfile: cannot read %s", path.c_str());
        return false;
    }
    // A temporary instance is made only because the layout comes from running an object's transfer
    // function. It is deleted once the tree is built; the stored values come from the file.
    Object* object = Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        error = Format("objectfile: class %lld could not be made", classID);
        return false;
    }
    TypeTree tree;
    // The bytes in the file have to follow the layout that these options give, since the tree is
    // what describes them to the writer.
    GenerateTypeTree(*object, tree, kSerializeGameRelease);
    Object::Delete(object);
    writer.AddRawObject(pathID, static_cast<int32_t>(classID), tree, bytes.data(), bytes.size());
    return true;
}
}  // namespace

// Works as a small state machine: at top level, inside an engine block (inEngineBlock) or inside
// an object block (object is set). The path id, class name and similar variables live outside the
// loop because the opening line sets them and the end line uses them.
bool ParseSerializedFileSourceObjects(const core::string& text, SerializedFileWriter& writer, core::string& error,
                                      const core::string& baseFolder)
{
    std::istringstream stream(std::string(text.c_str(), text.size()));
    std::string line;
    int number = 0;
    std::unique_ptr<RawObjectBuilder> object;
    std::string className;
    long long pathID = 0, classID = 0, scriptIndex = -1;
    // The lines of an "engine" block while one is open.
    bool inEngineBlock = false;
    std::vector<std::pair<int, std::string>> engineLines;
    // Captures by reference, so the message carries the line being read at the time of the call.
    // Returning false lets callers fail in a single statement.
    auto fail = [&](const char* what) {
        error = Format("line %d: %s", number, what);
        return false;
    };
    while (std::getline(stream, line))
    {
        ++number;
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        const std::string& op = w[0];
        if (inEngineBlock)
        {
            // Only "end" has a meaning here. Any other line, even one that reads like a top-level
            // statement, goes to the maker with its line number.
            if (op != "end")
            {
                engineLines.push_back(EngineLine(number, line));
                continue;
            }
            inEngineBlock = false;
            if (gObjectMaker == nullptr)
                return fail("engine objects need their area's maker");
            // The error is passed on unchanged, as the maker was given the line numbers of this
            // text.
            if (!gObjectMaker(className.c_str(), pathID, engineLines, writer, error))
                return false;
            continue;
        }
        if (!object)
        {
            // ParseSerializedFileSourceOptions handles these; without this skip they would end up
            // as unknown statements.
            if (op == "version" || op == "endian" || op == "typetrees" || op == "target")
                continue;
            if (op == "external")
            {
                if (w.size() != 2)
                    return fail("external takes one path");
                writer.AddExternalReference(w[1].c_str());
            }
            else if (op == "script")
            {
                long long file = 0, local = 0;
                if (w.size() != 3 || !ToInteger(w[1], file) || !ToInteger(w[2], local))
                    return fail("script takes a file index and a local id");
                writer.AddScriptType(static_cast<int32_t>(file), local);
            }
            else if (op == "objectfile")
            {
                long long id = 0, klass = 0;
                if (w.size() != 4 || !ToInteger(w[1], id) || !ToInteger(w[2], klass))
                    return fail("objectfile takes a path id, a class id and a file");
                if (!AddObjectFile(writer, id, klass, w[3], baseFolder, error))
                {
                    // Format builds the new text before the assignment replaces the old one, so
                    // error can be both input and result.
                    error = Format("line %d: %s", number, error.c_str());
                    return false;
                }
            }
            else if (op == "engine")
            {
                if ((w.size() != 3 && w.size() != 4) || !ToInteger(w[1], pathID))
                    return fail("engine takes a path id, a class name and optionally a file");
                className = w[2];
                // Drops the lines of an earlier engine block, which would otherwise be given to
                // this object too.
                engineLines.clear();
                if (w.size() == 3)
                {
                    inEngineBlock = true;
                    continue;
                }
                // A one-line block: its statements are the lines of the file, whose errors name it.
                if (gObjectMaker == nullptr)
                    return fail("engine objects need their area's maker");
                if (!ReadEngineFile(w[3], baseFolder, engineLines))
                {
                    error = Format("line %d: cannot read %s", number, w[3].c_str());
                    return false;
                }
                if (!gObjectMaker(className.c_str(), pathID, engineLines, writer, error))
                {
                    // The maker's line numbers count within the named file here, so the
                    // statement's own line and the file name are put in front.
                    error = Format("line %d: %s %s", number, w[3].c_str(), error.c_str());
                    return false;
                }
            }
            else if (op == "object")
            {
                if ((w.size() != 4 && w.size() != 6) || !ToInteger(w[1], pathID) || !ToInteger(w[2], classID))
                    return fail("object takes a path id, a class id and a class name");
                // Reset for each object, or one without a script would inherit the index of the
                // object before it.
                scriptIndex = -1;
                if (w.size() == 6 && (w[4] != "script" || !ToInteger(w[5], scriptIndex)))
                    return fail("object ends with script <index>");
                className = w[3];
                // From here until "end", lines are read as fields of this builder.
                object = std::make_unique<RawObjectBuilder>(className.c_str());
            }
            else
                return fail("unknown statement");
            continue;
        }
        if (op == "end")
        {
            // The object reaches the writer only now, with the ids from its opening line;
            // resetting the builder returns the parser to top level.
            writer.AddRawObject(pathID, static_cast<int32_t>(classID), *object, static_cast<int16_t>(scriptIndex));
            object.reset();
            continue;
        }
        // Tested before the word count because align is the one field statement without a name.
        if (op == "align")
        {
            object->Align();
            continue;
        }
        if (w.size() < 2)
            return fail("a field needs a name");
        const char* name = w[1].c_str();
        long long i = 0;
        unsigned long long u = 0;
        double d = 0;
        // string, pptr and ints come before the three-word check because their lines may have
        // other lengths. A string without a value is stored as empty.
        if (op == "string")
            object->String(name, RestAfterTwoWords(line).c_str());
        else if (op == "pptr")
        {
            long long file = 0, path = 0;
            if (w.size() != 4 || !ToInteger(w[2], file) || !ToInteger(w[3], path))
                return fail("pptr takes a file id and a path id");
            object->PPtr(name, "PPtr<Object>", static_cast<int32_t>(file), path);
        }
        else if (op == "ints")
        {
            // "ints m_Ids 3 4" stores two values; a name alone stores an empty array.
            std::vector<int32_t> values;
            for (size_t k = 2; k < w.size(); ++k)
            {
                if (!ToInteger(w[k], i))
                    return fail("ints takes integers");
                values.push_back(static_cast<int32_t>(i));
            }
            object->IntArray(name, values.data(), values.size());
        }
        else if (w.size() != 3)
            return fail("a field takes one value");
        else if (op == "float" || op == "double")
        {
            if (!ToDouble(w[2], d))
                return fail("not a number");
            if (op == "float")
                object->Float(name, static_cast<float>(d));
            else
                object->Double(name, d);
        }
        else if (op == "uint64" || op == "uint")
        {
            if (!ToUnsigned(w[2], u))
                return fail("not an unsigned integer");
            if (op == "uint64")
                object->UInt64(name, u);
            else
                object->UInt(name, static_cast<uint32_t>(u));
        }
        else if (ToInteger(w[2], i))
        {
            if (op == "bool")
                object->Bool(name, i != 0);
            else if (op == "uint8")
                object->UInt8(name, static_cast<uint8_t>(i));
            else if (op == "sint16")
                object->SInt16(name, static_cast<int16_t>(i));
            else if (op == "uint16")
                object->UInt16(name, static_cast<uint16_t>(i));
            else if (op == "int")
                object->Int(name, static_cast<int32_t>(i));
            else if (op == "sint64")
                object->SInt64(name, i);
            else
                return fail("unknown field type");
        }
        else
            return fail("not an integer");
    }
    // The text ended inside an open block, so its object was never added; the message gives the
    // last line read.
    if (object || inEngineBlock)
        return fail("object without end");
    return true;
}
