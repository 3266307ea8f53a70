/*
 * Scans C++ sources as plain text, with no parser, and maps each key found in a display call to
 * the files that make the call. CodeTextKeys loads the files into one vector, fills a table of
 * constants from them, and then searches the same texts for calls. The table has to be complete
 * before the call search starts, because a call may name a constant from a file loaded later. The
 * lookup goes through both the table and the vector by reference.
 */
#include "Game/EngineTests/Tests/CodeTextKeys.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

namespace CodeTextKeysTests
{
namespace
{
struct SourceFile
{
    // Has forward slashes, so it can be compared directly with the include texts and with the file
    // names in the constants table.
    std::string path;  // from the root
    std::string text;  // comments removed
    // Quoted includes as written; the angle-bracket form is not collected.
    std::set<std::string> includes;
};

// The cast matters: std::isalnum is undefined for a negative char, which a non-ASCII byte can be.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The file's lines without their "//" comments (a "//" inside a literal cuts it too: no key holds one).
std::string WithoutComments(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    std::string kept;
    while (std::getline(lines, line))
    {
        const size_t comment = line.find("//");
        // With no comment on the line, find gives npos and substr keeps the whole line.
        kept += line.substr(0, comment);
        // getline drops the newline; putting it back keeps the last word of one line from joining
        // the first of the next.
        kept += '\n';
    }
    return kept;
}

std::set<std::string> IncludesOf(const std::string& text)
{
    std::set<std::string> found;
    const std::string mark = "#include \"";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    {
        const size_t start = at + mark.size();
        const size_t end = text.find('"', start);
        if (end != std::string::npos)
            found.insert(text.substr(start, end - start));
    }
    return found;
}

// The literals u"..." of a piece of code.
std::vector<std::string> LiteralsOf(const std::string& code)
{
    std::vector<std::string> found;
    for (size_t at = code.find("u\""); at != std::string::npos; at = code.find("u\"", at + 1))
    {
        // A name character in front means the u ends a longer word and is no literal prefix.
        if (at > 0 && IsNameChar(code[at - 1]))
            continue;
        const size_t end = code.find('"', at + 2);
        if (end == std::string::npos)
            break;
        found.push_back(code.substr(at + 2, end - at - 2));
        // Resumes after the closing quote, so the text inside a literal is not searched for
        // another opening.
        at = end;
    }
    return found;
}

// The constants defined in a file: kName = u"..." and kName[] = u"...".
void AddConstants(const SourceFile& file, std::map<std::string, std::map<std::string, std::string>>& constants)
{
    const std::string& text = file.text;
    for (size_t at = text.find("= u\""); at != std::string::npos; at = text.find("= u\"", at + 1))
    {
        // Walks backwards from the "=" to the name: over spaces, then an optional "[]", then name
        // characters. For kTitleKey[] = u"panel_title" this leaves start and end around kTitleKey.
        size_t end = at;
        while (end > 0 && text[end - 1] == ' ')
            --end;
        if (end >= 2 && text.compare(end - 2, 2, "[]") == 0)
            end -= 2;
        size_t start = end;
        while (start > 0 && IsNameChar(text[start - 1]))
            --start;
        const std::string name = text.substr(start, end - start);
        // The mark is four characters long, so at + 4 is the first character of the literal's
        // text.
        const size_t close = text.find('"', at + 4);
        if (name.size() < 2 || name[0] != 'k' || close == std::string::npos)
            continue;
        // emplace does not overwrite: if one file defines the name twice, its first text stays.
        constants[name].emplace(file.path, text.substr(at + 4, close - at - 4));
    }
}

bool Declares(const std::string& text, const std::string& scope)
{
    for (const char* kind : {"class ", "struct ", "namespace "})
    {
        const std::string mark = kind + scope;
        // The character after the match must not continue the name, so "class PanelView" does not
        // declare Panel. The end of the text counts as a boundary too.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
            if (at + mark.size() >= text.size() || !IsNameChar(text[at + mark.size()]))
                return true;
    }
    return false;
}

// Area/Panel.h and Area/Panel.cpp share the stem Area/Panel, which is how a source is paired with
// its own header.
std::string StemOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

// A key's shape: letters, digits, "_" and ".", starting with a letter and not ending in "_" or ".".
bool IsKey(const std::string& text)
{
    // The size test comes first, so text[0] and back() are not reached on an empty string.
    if (text.size() < 2 || std::isalpha(static_cast<unsigned char>(text[0])) == 0 || text.back() == '_' ||
        text.back() == '.')
        return false;
    for (char c : text)
        if (!IsNameChar(c) && c != '.')
            return false;
    return true;
}

// The first argument of the call whose "(" ends at `open`: up to its "," or ")" at depth 0.
std::string FirstArgument(const std::string& text, size_t open)
{
    // Counts parentheses opened inside the argument. In CV_LIT(kTitleKey)) the first ")" brings
    // depth from 1 back to 0 and the second ends the argument. A ";" ends it at any depth, so an
    // unbalanced call cannot run on into later statements.
    int depth = 0;
    for (size_t at = open; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c == '(')
            ++depth;
        else if (c == ')' && depth-- == 0)
            return text.substr(open, at - open);
        else if ((c == ',' && depth == 0) || c == ';')
            return text.substr(open, at - open);
    }
    return text.substr(open);
}
}  // namespace

std::map<std::string, std::set<std::string>> CodeTextKeys(const std::string& root, const std::string& area)
{
    namespace fs = std::filesystem;
    std::vector<SourceFile> files;
    // This iterator constructor throws std::filesystem::filesystem_error when root/area does not
    // exist.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(root) / area))
    {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
            continue;
        const std::string relative = fs::relative(path, root).generic_string();
        if (relative.find("/Tests/") != std::string::npos || relative.find("/EngineTests/") != std::string::npos)
            continue;
        std::ifstream in(path, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        const std::string raw = read.str();
        // Includes are taken from the raw text, since removing comments would cut a quoted path
        // that holds "//".
        files.push_back({relative, WithoutComments(raw), IncludesOf(raw)});
    }
    std::map<std::string, std::map<std::string, std::string>> constants;  // name -> file -> text
    for (const SourceFile& file : files)
        AddConstants(file, constants);
    // Gives the texts a constant may stand for, seen from the calling file; an unknown name gives
    // an empty set.
    auto textsOf = [&](const SourceFile& file, const std::string& scope, const std::string& name) {
        std::set<std::string> texts;
        const auto found = constants.find(name);
        if (found == constants.end())
            return texts;
        const std::map<std::string, std::string>& defined = found->second;
        std::vector<std::pair<std::string, std::string>> candidates(defined.begin(), defined.end());
        // Ordered from nearest to farthest. The first tier asks whether the candidate's file
        // declares the scope, not whether the constant sits inside it. A scope that no candidate's
        // file declares falls through to the later tiers.
        const std::vector<std::function<bool(const std::string&)>> tiers = {
            [&](const std::string& path) {
                if (scope.empty())
                    return false;
                for (const SourceFile& other : files)
                    if (other.path == path)
                        return Declares(other.text, scope);
                return false;
            },
            [&](const std::string& path) { return StemOf(path) == StemOf(file.path); },
            [&](const std::string& path) { return file.includes.count(path) != 0; },
            [](const std::string&) { return true; }};
        for (const auto& tier : tiers)
        {
            for (const auto& [path, text] : candidates)
                if (tier(path))
                    texts.insert(text);
            // The first tier with a match decides. Area/Panel.cpp includes two headers with a
            // kTitleKey, yet the stem tier picks panel_title before includes are considered.
            // Several matches within one tier are all kept.
            if (!texts.empty())
                break;
        }
        return texts;
    };
    std::map<std::string, std::set<std::string>> keys;
    const char* calls[] = {"Localization::Get(", "Localization::Format(", "ShowMessageKey(", "ShowMessageBoxKey("};
    for (const SourceFile& file : files)
        for (const char* call : calls)
        {
            const std::string mark = call;
            for (size_t at = file.text.find(mark); at != std::string::npos; at = file.text.find(mark, at + 1))
            {
                // Passes over longer names that end in the mark; a qualifier is accepted, because
                // ":" is not a name character.
                if (at > 0 && IsNameChar(file.text[at - 1]))
                    continue;
                const std::string argument = FirstArgument(file.text, at + mark.size());
                std::set<std::string> texts;
                for (const std::string& literal : LiteralsOf(argument))
                    texts.insert(literal);
                // Constants are tried only when the argument holds no literal, so a prefix such as
                // u"prefix_" also stops the search for names.
                if (texts.empty())
                    for (size_t name = 0; name < argument.size(); ++name)
                    {
                        // A constant is a whole word starting with k and a capital, which leaves
                        // out names like key.
                        if (argument[name] != 'k' || (name > 0 && IsNameChar(argument[name - 1])) ||
                            name + 1 >= argument.size() || std::isupper(static_cast<unsigned char>(argument[name + 1])) == 0)
                            continue;
                        size_t end = name;
                        while (end < argument.size() && IsNameChar(argument[end]))
                            ++end;
                        std::string scope;
                        if (name >= 2 && argument.compare(name - 2, 2, "::") == 0)
                        {
                            // Takes the innermost qualifier. In CV_LIT(Other::kTitleKey) name is
                            // 14, start moves from 12 back to 7, and the five characters there are
                            // Other.
                            size_t start = name - 2;
                            while (start > 0 && IsNameChar(argument[start - 1]))
                                --start;
                            scope = argument.substr(start, name - 2 - start);
                        }
                        for (const std::string& text : textsOf(file, scope, argument.substr(name, end - name)))
                            texts.insert(text);
                        name = end;
                    }
                // The shape is checked last, so literals and constants go through the same filter.
                for (const std::string& text : texts)
                    if (IsKey(text))
                        keys[text].insert(file.path);
            }
        }
    return keys;
}
}  // namespace CodeTextKeysTests
