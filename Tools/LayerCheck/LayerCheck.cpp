// The layer check: every include and every library link of the code base goes to the same area or
// to an area below it, as the area table (cmake/Layers.txt) orders them.
//
//     vexra-layer-check [--require-readme] <source root> [<area table>]
//     vexra-layer-check --graph <source root> [<area table>]
//
// Reads the table (default <root>/cmake/Layers.txt), then every C and C++ file below the listed
// folders and every CMakeLists.txt in them. A quoted include is resolved from the source root (and
// from the including file's folder); an include that names no listed area is not checked. Links are
// read from target_link_libraries and vexra_area_tests calls: a linked name that is an area's
// library must belong to the linking target's area or one below it (a target is in the area whose
// library it is, else in the area of the folder whose CMakeLists.txt makes it). Code of a "managed"
// area includes only "interface" and "kit" areas, itself and the "managed" areas below it, and a
// "kit" only kits. An "interface" area listed after another "interface" area (a framework written
// against the managed interface, listed as an interface so that managed code may include it) is held
// to the managed rules: it includes only the interface areas and kits below it and itself, and of the
// system headers only those managed code may include.
//
// Managed code reaches the operating system only through kits: of the headers in angle brackets, a
// file of a "managed" area includes only the C++20 standard library's (a fixed list, the C library's
// headers in both forms among them: <cstring>, <string.h>) and those of the libraries the managed
// libraries map to (<rapidjson/...>, <google/protobuf/...>, <zlib.h>, <nettle/...>). So
// "#include <sys/socket.h>" or "#include <immintrin.h>" in Game/ is a fault, and a socket or a
// processor's vector instructions go into a kit that managed code calls. A managed area's tests
// (the files of its Tests/ folder) are test programs, not managed code: they may also include any
// system header, the test framework (<gtest/gtest.h>) and what their peers need (the loopback game
// server's sockets, the reference cipher's <mcrypt.h>, temporary files).
//
// The table reads as the folder tree does: an area whose folder lies inside another area's folder is
// listed in that area's block, right after it or after the other areas nested in it.
//
// It also reports the code that nothing would build or check: a compiled file of an area without a
// CMakeLists.txt, a file in a sub-folder of a Tests folder, and a source file in no listed area.
//
// With --require-readme every area of the table also needs a README.md in its folder (what it holds,
// its hooks, its tests, its limits): "cmake/Layers.txt:12: Runtime/Files has no README.md".
//
// Prints one line per fault, "file:line: <area> includes <area> (...)" ("<area> includes <header>
// (...)" for a system header), and exits with 1 when there is any, 2 when the table cannot be read.
//
// Every header that is included once (#pragma once) includes the standard header of each standard
// name it uses, itself or through the project headers it includes: "std::unique_ptr" in a header
// whose includes, followed through the project's own headers, never name <memory> is a fault, even
// where another standard header happens to bring it in (which one does differs between library
// versions). The header check compiles every header alone with the standard headers precompiled
// (docs/Build.md), so this is what catches a header that leans on its includer's standard headers.
// The names checked are the table kStandardNames (a name declared by several headers takes any of
// them); comments and string literals are skipped.
//
// --graph checks nothing: it prints the table as a Graphviz graph (docs/layers.dot, drawn into
// docs/layers.svg by "dot -Tsvg"): one node per area, numbered by its layer and coloured by its
// kind, lowest at the bottom, each run of areas of one kind a box of rows read left to right. The
// graph comes from the table alone, so it changes only when the table does.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Area
{
    std::string folder;
    std::string library;  // "-" for none
    std::string kind;     // engine, interface or managed
    // An interface area listed after another one (a framework written against the managed
    // interface, which the game includes): it is held to the managed rules.
    bool overInterface = false;
    int rank = 0;
    int line = 0;  // in the table file
};

struct Table
{
    std::vector<Area> areas;

    // The area holding a path relative to the source root: the longest listed folder that is a
    // prefix of it; null when none is.
    const Area* AreaOf(const std::string& path) const
    {
        const Area* best = nullptr;
        for (const Area& area : areas)
        {
            const std::string& folder = area.folder;
            if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                path[folder.size()] == '/' && (best == nullptr || folder.size() > best->folder.size()))
                best = &area;
        }
        return best;
    }
    const Area* AreaOfLibrary(const std::string& library) const
    {
        for (const Area& area : areas)
            if (area.library == library)
                return &area;
        return nullptr;
    }
};

bool ReadTable(const fs::path& file, Table& table)
{
    std::ifstream in(file);
    if (!in)
    {
        std::fprintf(stderr, "layer check: cannot read the area table %s\n", file.string().c_str());
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line))
    {
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream fields(line);
        Area area;
        if (!(fields >> area.folder))
            continue;
        if (!(fields >> area.library))
        {
            std::fprintf(stderr, "%s:%d: an area needs a folder and a library (or -)\n", file.string().c_str(),
                         lineNumber);
            return false;
        }
        if (!(fields >> area.kind))
            area.kind = "engine";
        if (area.kind != "engine" && area.kind != "interface" && area.kind != "managed" && area.kind != "kit")
        {
            std::fprintf(stderr, "%s:%d: unknown area kind '%s'\n", file.string().c_str(), lineNumber,
                         area.kind.c_str());
            return false;
        }
        area.rank = static_cast<int>(table.areas.size()) + 1;
        area.line = lineNumber;
        if (area.kind == "interface")
            area.overInterface = std::any_of(table.areas.begin(), table.areas.end(),
                                             [](const Area& below) { return below.kind == "interface"; });
        table.areas.push_back(area);
    }
    if (table.areas.empty())
    {
        std::fprintf(stderr, "layer check: the area table %s lists no area\n", file.string().c_str());
        return false;
    }
    return true;
}

std::string Relative(const fs::path& root, const fs::path& path)
{
    return fs::relative(path, root).generic_string();
}

// The headers of the C++20 standard library, the C library's in both forms.
constexpr const char* kStandardHeaders[] = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "charconv", "chrono", "codecvt", "compare",
    "complex", "concepts", "condition_variable", "coroutine", "deque", "exception", "execution", "filesystem",
    "format", "forward_list", "fstream", "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd",
    "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "memory", "memory_resource",
    "mutex", "new", "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex",
    "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location", "span", "sstream", "stack",
    "stdexcept", "stop_token", "streambuf", "string", "string_view", "strstream", "syncstream", "system_error",
    "thread", "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility",
    "valarray", "variant", "vector", "version",
    "cassert", "cctype", "cerrno", "cfenv", "cfloat", "cinttypes", "climits", "clocale", "cmath", "csetjmp",
    "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar",
    "cwctype",
    "assert.h", "complex.h", "ctype.h", "errno.h", "fenv.h", "float.h", "inttypes.h", "iso646.h", "limits.h",
    "locale.h", "math.h", "setjmp.h", "signal.h", "stdalign.h", "stdarg.h", "stdbool.h", "stddef.h", "stdint.h",
    "stdio.h", "stdlib.h", "string.h", "tgmath.h", "time.h", "uchar.h", "wchar.h", "wctype.h",
};
// The libraries that the managed libraries map to (JSON, protocol buffers, zip, digests and ciphers):
// a header is theirs when it is one of these or lies in one of these folders.
constexpr const char* kManagedLibraryHeaders[] = {"rapidjson/", "google/protobuf/", "zlib.h", "zconf.h", "nettle/"};

bool ManagedMayInclude(const std::string& header)
{
    for (const char* standard : kStandardHeaders)
        if (header == standard)
            return true;
    for (const char* library : kManagedLibraryHeaders)
    {
        const std::string name = library;
        if (name.back() == '/' ? header.compare(0, name.size(), name) == 0 : header == name)
            return true;
    }
    return false;
}

// Standard names and the headers that declare them (any one of a row's headers will do).
struct StandardName
{
    const char* name;
    const char* headers;  // separated by spaces
};
constexpr StandardName kStandardNames[] = {
    {"vector", "vector"}, {"string", "string"}, {"basic_string", "string"}, {"to_string", "string"},
    {"string_view", "string_view"}, {"map", "map"}, {"multimap", "map"}, {"unordered_map", "unordered_map"},
    {"set", "set"}, {"multiset", "set"}, {"unordered_set", "unordered_set"}, {"deque", "deque"},
    {"list", "list"}, {"array", "array"}, {"optional", "optional"}, {"nullopt", "optional"},
    {"unique_ptr", "memory"}, {"shared_ptr", "memory"}, {"weak_ptr", "memory"}, {"make_unique", "memory"},
    {"make_shared", "memory"}, {"function", "functional"}, {"reference_wrapper", "functional"},
    {"atomic", "atomic"}, {"atomic_flag", "atomic"}, {"memory_order", "atomic"}, {"mutex", "mutex"},
    {"recursive_mutex", "mutex"}, {"lock_guard", "mutex"}, {"unique_lock", "mutex"}, {"scoped_lock", "mutex"},
    {"thread", "thread"}, {"condition_variable", "condition_variable"}, {"variant", "variant"},
    {"monostate", "variant"}, {"tuple", "tuple"}, {"make_tuple", "tuple"}, {"tie", "tuple"},
    {"pair", "utility map unordered_map"}, {"make_pair", "utility"}, {"move", "utility algorithm"},
    {"forward", "utility"}, {"exchange", "utility"}, {"sort", "algorithm"}, {"stable_sort", "algorithm"},
    {"find", "algorithm"}, {"find_if", "algorithm"}, {"min", "algorithm"}, {"max", "algorithm"},
    {"clamp", "algorithm"}, {"fill", "algorithm"}, {"remove_if", "algorithm"}, {"lower_bound", "algorithm"},
    {"upper_bound", "algorithm"}, {"any_of", "algorithm"}, {"all_of", "algorithm"}, {"count_if", "algorithm"},
    {"chrono", "chrono"}, {"filesystem", "filesystem"}, {"span", "span"}, {"numeric_limits", "limits"},
    {"initializer_list", "initializer_list"}, {"memcpy", "cstring"}, {"memset", "cstring"}, {"memcmp", "cstring"},
    {"strlen", "cstring"}, {"strcmp", "cstring"}, {"sqrt", "cmath"}, {"sin", "cmath"}, {"cos", "cmath"},
    {"fabs", "cmath"}, {"floor", "cmath"}, {"ceil", "cmath"}, {"pow", "cmath"},
    {"size_t", "cstddef cstdio cstdlib cstring ctime cwchar cuchar"}, {"ptrdiff_t", "cstddef"},
    {"nullptr_t", "cstddef"}, {"byte", "cstddef"}, {"uint8_t", "cstdint"}, {"uint16_t", "cstdint"},
    {"uint32_t", "cstdint"}, {"uint64_t", "cstdint"}, {"int8_t", "cstdint"}, {"int16_t", "cstdint"},
    {"int32_t", "cstdint"}, {"int64_t", "cstdint"}, {"uintptr_t", "cstdint"}, {"intptr_t", "cstdint"},
};

// The text without its comments and string and character literals (each replaced by spaces, line
// ends kept, so that line numbers stay).
std::string CodeOnly(const std::string& text)
{
    std::string code = text;
    size_t i = 0;
    while (i < code.size())
    {
        if (code.compare(i, 2, "//") == 0)
        {
            while (i < code.size() && code[i] != '\n')
                code[i++] = ' ';
        }
        else if (code.compare(i, 2, "/*") == 0)
        {
            const size_t end = code.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? code.size() : end + 2;
            for (; i < stop; ++i)
                if (code[i] != '\n')
                    code[i] = ' ';
        }
        else if (code[i] == '"' || code[i] == '\'')
        {
            // A raw string's text ends at its own delimiter; an ordinary literal at its unescaped quote.
            const char quote = code[i];
            if (quote == '"' && i > 0 && code[i - 1] == 'R')
            {
                const size_t paren = code.find('(', i);
                const std::string close = ")" + code.substr(i + 1, paren == std::string::npos ? 0 : paren - i - 1) + "\"";
                const size_t end = paren == std::string::npos ? std::string::npos : code.find(close, paren);
                const size_t stop = end == std::string::npos ? code.size() : end + close.size();
                for (; i < stop; ++i)
                    if (code[i] != '\n')
                        code[i] = ' ';
                continue;
            }
            code[i++] = ' ';
            while (i < code.size() && code[i] != quote && code[i] != '\n')
            {
                if (code[i] == '\\' && i + 1 < code.size())
                    code[i++] = ' ';
                code[i++] = ' ';
            }
            if (i < code.size() && code[i] == quote)
                code[i++] = ' ';
        }
        else
            ++i;
    }
    return code;
}

// The header an `#include` line names (ANGLE: in angle brackets), or false for any other line.
bool ReadInclude(const std::string& line, std::string& target, bool& angle)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return false;
    const size_t open = line.find_first_of("\"<", at + 7);
    if (open == std::string::npos)
        return false;
    const size_t close = line.find(line[open] == '<' ? '>' : '"', open + 1);
    if (close == std::string::npos)
        return false;
    target = line.substr(open + 1, close - open - 1);
    angle = line[open] == '<';
    return true;
}

// A file of an area's Tests folder (at any depth below the area's folder).
bool IsTestFile(const std::string& name, const Area& area)
{
    const std::string inner = "/" + name.substr(area.folder.size() + 1);
    return inner.find("/Tests/") != std::string::npos;
}

bool IsSource(const fs::path& path)
{
    static const char* const kEndings[] = {".h", ".hpp", ".c", ".cc", ".cpp", ".inl"};
    const std::string ending = path.extension().string();
    return std::any_of(std::begin(kEndings), std::end(kEndings), [&](const char* e) { return ending == e; });
}

struct Checker
{
    fs::path root;
    const Table& table;
    std::string tableName;  // as the fault lines name it
    bool requireReadme = false;
    int faults = 0;

    void Fault(const std::string& file, int line, const std::string& text)
    {
        std::printf("%s:%d: %s\n", file.c_str(), line, text.c_str());
        ++faults;
    }

    // Whether code of area `from` may use area `to`.
    static bool Allowed(const Area& from, const Area& to)
    {
        if (&from == &to)
            return true;
        if (from.kind == "managed")
            return (to.kind == "interface" || to.kind == "kit" || to.kind == "managed") && to.rank < from.rank;
        if (from.overInterface)
            return (to.kind == "interface" || to.kind == "kit") && to.rank < from.rank;
        if (from.kind == "kit")
            return to.kind == "kit" && to.rank < from.rank;
        return to.rank <= from.rank;
    }
    static std::string Describe(const Area& from, const Area& to)
    {
        if (from.kind == "managed" && to.kind != "interface" && to.kind != "kit" && to.kind != "managed")
            return "(managed code includes only the managed interface, kits and managed code below it)";
        if (from.overInterface && to.kind != "interface" && to.kind != "kit")
            return "(code written against the managed interface includes only the interface and kits below it)";
        if (from.kind == "kit" && to.kind != "kit")
            return "(a kit includes nothing of the engine)";
        return "(layer " + std::to_string(from.rank) + " may not use layer " + std::to_string(to.rank) + ")";
    }

    void CheckSource(const fs::path& file, const Area& area)
    {
        std::ifstream in(file);
        std::string line;
        int lineNumber = 0;
        const std::string name = Relative(root, file);
        while (std::getline(in, line))
        {
            ++lineNumber;
            std::string target;
            bool angle = false;
            if (!ReadInclude(line, target, angle))
                continue;
            if (angle)
            {
                if ((area.kind == "managed" || area.overInterface) && !ManagedMayInclude(target) &&
                    !IsTestFile(name, area))
                    Fault(name, lineNumber,
                          area.folder + " includes <" + target +
                              "> (managed code reaches the system only through kits: of its headers only the C++ "
                              "standard library, RapidJSON, protocol buffers, zlib and nettle)");
                continue;
            }
            // A path next to the including file counts as that path from the root.
            if (!fs::exists(root / target) && fs::exists(file.parent_path() / target))
                target = Relative(root, fs::weakly_canonical(file.parent_path() / target));
            const Area* to = table.AreaOf(target);
            if (to != nullptr && !Allowed(area, *to))
                Fault(name, lineNumber, area.folder + " includes " + to->folder + " " + Describe(area, *to));
        }
    }

    // The project headers and the angle-bracket headers a file includes (quoted includes resolved from
    // the root, then from the file's folder), read once a file.
    struct Includes
    {
        std::vector<std::string> project;
        std::vector<std::string> angle;
    };
    std::map<std::string, Includes> includesOf;
    const Includes& IncludesOf(const std::string& name)
    {
        auto found = includesOf.find(name);
        if (found != includesOf.end())
            return found->second;
        Includes includes;
        std::ifstream in(root / name);
        std::string line;
        while (std::getline(in, line))
        {
            std::string target;
            bool angle = false;
            if (!ReadInclude(line, target, angle))
                continue;
            if (angle)
                includes.angle.push_back(target);
            else if (fs::is_regular_file(root / target))
                includes.project.push_back(target);
            else if (const fs::path beside = (root / name).parent_path() / target; fs::is_regular_file(beside))
                includes.project.push_back(Relative(root, fs::weakly_canonical(beside)));
        }
        return includesOf.emplace(name, std::move(includes)).first->second;
    }

    // A header names the standard header of every standard name it uses (kStandardNames), itself or
    // through the project headers it includes.
    void CheckStandardNames(const fs::path& file)
    {
        std::ifstream in(file);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        // As the header check reads it: a line that starts with the pragma.
        if (text.compare(0, 12, "#pragma once") != 0 && text.find("\n#pragma once") == std::string::npos)
            return;
        const std::string name = Relative(root, file);
        std::set<std::string> reached;
        std::set<std::string> seen;
        std::vector<std::string> pending{name};
        while (!pending.empty())
        {
            const std::string next = pending.back();
            pending.pop_back();
            if (!seen.insert(next).second)
                continue;
            const Includes& includes = IncludesOf(next);
            reached.insert(includes.angle.begin(), includes.angle.end());
            pending.insert(pending.end(), includes.project.begin(), includes.project.end());
        }
        const std::string code = CodeOnly(text);
        std::set<std::string> reported;
        for (size_t at = code.find("std::"); at != std::string::npos; at = code.find("std::", at + 5))
        {
            if (at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_' || code[at - 1] == ':'))
                continue;
            size_t end = at + 5;
            while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_'))
                ++end;
            const std::string used = code.substr(at + 5, end - at - 5);
            for (const StandardName& entry : kStandardNames)
            {
                if (used != entry.name || reported.count(used) != 0)
                    continue;
                std::istringstream headers(entry.headers);
                std::string header;
                bool found = false;
                while (headers >> header && !found)
                    found = reached.count(header) != 0;
                if (!found)
                {
                    reported.insert(used);
                    std::string first;
                    std::istringstream(entry.headers) >> first;
                    const int line = 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
                    Fault(name, line,
                          "uses std::" + used + " without including <" + first +
                              "> (itself or through the project headers it includes)");
                }
            }
        }
    }

    // The calls of a CMakeLists.txt that link: their target, the linked names and their lines.
    void CheckCMake(const fs::path& file, const Area* folderArea)
    {
        std::ifstream in(file);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string text = buffer.str();
        // Comments go (up to the line end), so that names in them are not read as links.
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '#')
                while (i < text.size() && text[i] != '\n')
                    text[i++] = ' ';
        const std::string name = Relative(root, file);
        for (const char* command : {"target_link_libraries", "vexra_area_tests"})
        {
            const std::string word = std::string(command) + "(";
            for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            {
                if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
                    continue;
                const size_t end = text.find(')', at);
                if (end == std::string::npos)
                    break;
                std::vector<std::pair<std::string, int>> tokens;
                int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
                std::string token;
                for (size_t i = at + word.size(); i <= end; ++i)
                {
                    const char c = i < end ? text[i] : ' ';
                    if (std::isspace(static_cast<unsigned char>(c)))
                    {
                        if (!token.empty())
                            tokens.emplace_back(token, line);
                        token.clear();
                        if (c == '\n')
                            ++line;
                    }
                    else
                        token += c;
                }
                if (tokens.empty())
                    continue;
                // vexra_area_tests(Target dir label libraries...)
                const size_t first = std::string(command) == "vexra_area_tests" ? 3 : 1;
                const Area* from = table.AreaOfLibrary(tokens[0].first);
                if (from == nullptr)
                    from = folderArea;
                if (from == nullptr)
                    continue;
                for (size_t i = first; i < tokens.size(); ++i)
                {
                    const Area* to = table.AreaOfLibrary(tokens[i].first);
                    if (to != nullptr && !Allowed(*from, *to))
                        Fault(name, tokens[i].second,
                              tokens[0].first + " (" + from->folder + ") links " + tokens[i].first + " (" +
                                  to->folder + ") " + Describe(*from, *to));
                }
            }
        }
    }

    // An area nested in another's folder must stand in that area's block of the table: every row
    // between the two is an area nested in the same folder.
    void CheckNesting()
    {
        for (size_t i = 0; i < table.areas.size(); ++i)
        {
            const Area& area = table.areas[i];
            const Area* parent = table.AreaOf(area.folder);
            if (parent == nullptr)
                continue;
            const size_t parentIndex = static_cast<size_t>(parent->rank - 1);
            bool inBlock = parentIndex < i;
            for (size_t j = parentIndex + 1; inBlock && j < i; ++j)
                inBlock = IsInside(table.areas[j].folder, parent->folder);
            if (!inBlock)
                Fault(tableName, area.line,
                      area.folder + " lies inside " + parent->folder + " (layer " + std::to_string(parent->rank) +
                          ") but is layer " + std::to_string(area.rank) +
                          ": a nested area is listed right after its parent or its parent's other nested areas");
        }
    }
    // Every area says in a README.md of its folder what it holds, its hooks, its tests and its limits.
    void CheckReadmes()
    {
        for (const Area& area : table.areas)
            if (!fs::is_regular_file(root / area.folder / "README.md"))
                Fault(tableName, area.line, area.folder + " has no README.md");
    }

    static bool IsInside(const std::string& folder, const std::string& parent)
    {
        return folder.size() > parent.size() && folder.compare(0, parent.size(), parent) == 0 &&
               folder[parent.size()] == '/';
    }

    void Run()
    {
        CheckNesting();
        if (requireReadme)
            CheckReadmes();
        for (const Area& area : table.areas)
        {
            const fs::path folder = root / area.folder;
            if (!fs::is_directory(folder))
                continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            const bool built = fs::exists(folder / "CMakeLists.txt");
            for (const fs::path& file : files)
            {
                // Files of a nested area are checked as that area's.
                const std::string name = Relative(root, file);
                if (table.AreaOf(name) != &area)
                    continue;
                if (IsSource(file))
                {
                    CheckSource(file, area);
                    CheckBuilt(name, area, built);
                    if (file.extension() == ".h")
                        CheckStandardNames(file);
                }
                else if (file.filename() == "CMakeLists.txt")
                    CheckCMake(file, &area);
            }
        }
        // The root CMakeLists.txt links on behalf of the areas whose libraries it names.
        if (fs::exists(root / "CMakeLists.txt"))
            CheckCMake(root / "CMakeLists.txt", nullptr);
        CheckSourcesOutsideAreas();
    }

    // A compiled file that no target would build: its area has no CMakeLists.txt, or it sits in a
    // sub-folder of a Tests folder (a test program takes the files of Tests/ itself).
    void CheckBuilt(const std::string& name, const Area& area, bool built)
    {
        const std::string ending = fs::path(name).extension().string();
        if (ending != ".cpp" && ending != ".c" && ending != ".cc")
            return;
        if (!built)
            Fault(name, 1, area.folder + " has no CMakeLists.txt: no target builds this file");
        const std::string inner = name.substr(area.folder.size() + 1);
        const size_t tests = inner.rfind("Tests/");
        if (tests != std::string::npos && (tests == 0 || inner[tests - 1] == '/') &&
            inner.find('/', tests + 6) != std::string::npos)
            Fault(name, 1, "a sub-folder of a Tests folder: no test program builds this file");
    }

    // Code in no area of the table is built by nothing and checked by nothing.
    void CheckSourcesOutsideAreas()
    {
        std::vector<fs::path> files;
        for (const auto& top : fs::directory_iterator(root))
        {
            const std::string name = top.path().filename().string();
            if (!top.is_directory() || name.empty() || name[0] == '.' || name == "build" || name == "cmake")
                continue;
            for (auto it = fs::recursive_directory_iterator(top.path()); it != fs::recursive_directory_iterator(); ++it)
                if (it->is_regular_file() && IsSource(it->path()))
                    files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            const std::string name = Relative(root, file);
            if (table.AreaOf(name) == nullptr)
                Fault(name, 1, "in no area of the area table: nothing builds or checks this file");
        }
    }
};
// --- The table as a graph ---

// Quoted for Graphviz: the table's folders and libraries hold no quote or backslash, but a table
// is outside input.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

struct KindStyle
{
    const char* kind;
    const char* title;  // the box of a run of areas of this kind
    const char* fill;
};
constexpr KindStyle kKindStyles[] = {
    {"engine", "engine", "#dce8f5"},
    {"kit", "kits: stand-ins for platform interfaces", "#dcefd6"},
    {"interface", "the managed interface", "#f8ebc4"},
    {"managed", "managed code", "#f3dada"},
};
const KindStyle& StyleOf(const std::string& kind)
{
    for (const KindStyle& style : kKindStyles)
        if (kind == style.kind)
            return style;
    return kKindStyles[0];
}

// Areas a row of a box: wide enough to keep the picture short, narrow enough to read.
constexpr size_t kGraphRowWidth = 5;

// The table as a Graphviz graph, lowest layer at the bottom. Rows and boxes are held in place by
// invisible edges; the order within a row is the table's, left to right.
void WriteGraph(const Table& table, std::FILE* out)
{
    std::fprintf(out,
                 "// The layers of cmake/Layers.txt, lowest first: written by \"vexra-layer-check --graph\" (the CTest\n"
                 "// LayerCheck.GraphMatchesTable compares it with the table); docs/layers.svg is drawn from it by\n"
                 "// \"dot -Tsvg docs/layers.dot -o docs/layers.svg\" (Tools/LayerCheck/README.md).\n"
                 "digraph layers {\n"
                 "  rankdir=BT;\n"
                 "  newrank=true;\n"
                 "  nodesep=0.12;\n"
                 "  ranksep=0.18;\n"
                 "  fontname=\"DejaVu Sans\";\n"
                 "  fontsize=11;\n"
                 "  labelloc=t;\n"
                 "  label=\"The areas of cmake/Layers.txt, lowest first: an area uses only lower-numbered areas:\\n"
                 "a kit only "
                 "kits; managed code only the managed interface, kits and lower managed code.\";\n"
                 "  node [shape=box, style=\"rounded,filled\", fontname=\"DejaVu Sans\", fontsize=10, width=1.9, "
                 "height=0.32, margin=\"0.06,0.03\"];\n"
                 "  edge [style=invis];\n");
    std::vector<std::string> rowHeads;  // the first area of every row, lowest first
    const std::vector<Area>& areas = table.areas;
    int box = 0;
    for (size_t first = 0; first < areas.size();)
    {
        size_t end = first + 1;
        while (end < areas.size() && areas[end].kind == areas[first].kind)
            ++end;
        const KindStyle& style = StyleOf(areas[first].kind);
        const std::string layers = end - first == 1 ? "layer " + std::to_string(areas[first].rank)
                                                    : "layers " + std::to_string(areas[first].rank) + "-" +
                                                          std::to_string(areas[end - 1].rank);
        std::fprintf(out, "  subgraph cluster_%d {\n    label=%s;\n    labeljust=l;\n    labelloc=b;\n    style=rounded;\n", ++box,
                     Quoted(std::string(style.title) + " (" + layers + ")").c_str());
        for (size_t row = first; row < end; row += kGraphRowWidth)
        {
            const size_t rowEnd = std::min(row + kGraphRowWidth, end);
            std::fprintf(out, "    { rank=same;");
            for (size_t i = row; i < rowEnd; ++i)
            {
                const Area& area = areas[i];
                std::string tooltip = area.library == "-" ? "no library" : area.library;
                tooltip += ", " + area.kind + ", layer " + std::to_string(area.rank);
                std::fprintf(out, " %s [label=%s, fillcolor=\"%s\", tooltip=%s];", Quoted(area.folder).c_str(),
                             Quoted(std::to_string(area.rank) + "  " + area.folder).c_str(), style.fill,
                             Quoted(tooltip).c_str());
            }
            std::fprintf(out, " }\n");
            for (size_t i = row + 1; i < rowEnd; ++i)
                std::fprintf(out, "    %s -> %s;\n", Quoted(areas[i - 1].folder).c_str(), Quoted(areas[i].folder).c_str());
            rowHeads.push_back(areas[row].folder);
        }
        std::fprintf(out, "  }\n");
        first = end;
    }
    for (size_t i = 1; i < rowHeads.size(); ++i)
        std::fprintf(out, "  %s -> %s;\n", Quoted(rowHeads[i - 1]).c_str(), Quoted(rowHeads[i]).c_str());
    std::fprintf(out, "}\n");
}
}  // namespace

int main(int argc, char** argv)
{
    bool graph = false;
    bool requireReadme = false;
    int first = 1;
    for (; first < argc && std::string(argv[first]).rfind("--", 0) == 0; ++first)
    {
        const std::string option = argv[first];
        if (option == "--graph")
            graph = true;
        else if (option == "--require-readme")
            requireReadme = true;
        else
        {
            std::fprintf(stderr, "layer check: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    const int rest = argc - first;
    if (rest < 1 || rest > 2 || (graph && requireReadme))
    {
        std::fprintf(stderr, "usage: vexra-layer-check [--require-readme] <source root> [<area table>]\n"
                             "       vexra-layer-check --graph <source root> [<area table>]\n");
        return 2;
    }
    const fs::path root = fs::weakly_canonical(argv[first]);
    const fs::path tableFile = rest == 2 ? fs::path(argv[first + 1]) : root / "cmake" / "Layers.txt";
    Table table;
    if (!ReadTable(tableFile, table))
        return 2;
    if (graph)
    {
        WriteGraph(table, stdout);
        return 0;
    }
    std::string tableName = tableFile.generic_string();
    if (const std::string relative = Relative(root, tableFile); relative.rfind("..", 0) != 0)
        tableName = relative;
    Checker checker{root, table, tableName, requireReadme, 0, {}};
    checker.Run();
    if (checker.faults != 0)
    {
        std::printf("layer check: %d fault(s)\n", checker.faults);
        return 1;
    }
    std::printf("layer check: %zu areas, no upward include or link, every header names its standard headers\n",
                table.areas.size());
    return 0;
}
