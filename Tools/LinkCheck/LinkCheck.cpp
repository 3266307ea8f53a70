// The link check of the documentation: every link of the Markdown pages names something that
// exists in the source tree.
//
//     vexra-link-check <source root>
//
// Reads every README.md below the root (not in build folders or hidden folders) and every
// docs/*.md, and checks in each:
//   - the targets of links and images, "[text](target)" and "![text](target)", and of reference
//     definitions, "[name]: target": a target is relative to the page's folder (from the root when
//     it starts with "/"), its "#section" is dropped, and anchors alone ("#usage") and web or mail
//     links ("https://...", "mailto:...") are skipped;
//   - repository paths in code spans that look like files: "`Runtime/Player/PlayerLoop.h`" (a
//     folder path with a file extension, no patterns such as "<Class>" or "*"). Such a path counts
//     from the page's folder or from the root, whichever holds its first folder; a path whose
//     first folder is in neither ("`System/Library/...`", a path of the player's sandbox) is not
//     one of the tree's, and paths into build folders ("`build/default/...`") are made by the build.
// Fenced and indented code blocks are skipped, and so are links inside code spans.
//
// Prints "page:line: <target> does not exist" per broken link or path and exits with 1 when there
// is any, 2 when the root cannot be read.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Page
{
    fs::path file;
    std::string name;  // relative to the root, as the fault lines name it
};

std::vector<Page> FindPages(const fs::path& root)
{
    std::vector<Page> pages;
    auto add = [&](const fs::path& file) { pages.push_back({file, fs::relative(file, root).generic_string()}); };
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (it->is_directory())
        {
            // Hidden folders (the repository's own) and build folders hold no pages of the tree.
            if (name.empty() || name[0] == '.' || name == "build" || name.rfind("build-", 0) == 0)
                it.disable_recursion_pending();
            continue;
        }
        if (name == "README.md" && it->is_regular_file())
            add(it->path());
    }
    if (fs::is_directory(root / "docs"))
        for (const auto& entry : fs::directory_iterator(root / "docs"))
            if (entry.is_regular_file() && entry.path().extension() == ".md" && entry.path().filename() != "README.md")
                add(entry.path());
    std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.name < b.name; });
    return pages;
}

size_t Indent(const std::string& line)
{
    size_t width = 0;
    for (const char c : line)
    {
        if (c == ' ')
            ++width;
        else if (c == '\t')
            width += 4 - width % 4;
        else
            break;
    }
    return width;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

bool IsListItem(const std::string& line)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos)
        return false;
    if (line[at] == '-' || line[at] == '*' || line[at] == '+')
        return at + 1 < line.size() && (line[at + 1] == ' ' || line[at + 1] == '\t');
    const size_t digits = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
        ++at;
    return at > digits && at + 1 < line.size() && (line[at] == '.' || line[at] == ')') && line[at + 1] == ' ';
}

// A fence opening or closing a fenced code block: its character and length, 0 for none.
size_t FenceLength(const std::string& line, char& fence)
{
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || at > 3 || (line[at] != '`' && line[at] != '~'))
        return 0;
    size_t end = at;
    while (end < line.size() && line[end] == line[at])
        ++end;
    if (end - at < 3)
        return 0;
    fence = line[at];
    return end - at;
}

// The page's lines with code blocks blanked (kept as empty lines, so that line numbers stay).
std::vector<std::string> ProseLines(std::vector<std::string> lines)
{
    char fence = 0;
    size_t fenceLength = 0;
    bool inList = false;       // the last block was a list (its indented lines continue it)
    bool afterBlank = true;
    bool inIndentedCode = false;
    for (std::string& line : lines)
    {
        char c = 0;
        const size_t length = FenceLength(line, c);
        if (fenceLength != 0)
        {
            if (length >= fenceLength && c == fence && IsBlank(line.substr(line.find(c) + length)))
                fenceLength = 0;
            line.clear();
            continue;
        }
        if (length != 0)
        {
            fence = c;
            fenceLength = length;
            line.clear();
            continue;
        }
        if (IsBlank(line))
        {
            afterBlank = true;
            line.clear();
            continue;
        }
        const size_t indent = Indent(line);
        if (indent >= 4 && (inIndentedCode || (afterBlank && !inList)))
        {
            inIndentedCode = true;
            line.clear();
            continue;
        }
        inIndentedCode = false;
        if (IsListItem(line))
            inList = true;
        else if (indent == 0)
            inList = false;
        afterBlank = false;
    }
    return lines;
}

struct Checker
{
    fs::path root;
    int broken = 0;
    int links = 0;
    int paths = 0;

    void Broken(const Page& page, size_t line, const std::string& target)
    {
        std::printf("%s:%zu: %s does not exist\n", page.name.c_str(), line, target.c_str());
        ++broken;
    }

    void CheckLink(const Page& page, size_t line, std::string target)
    {
        if (target.size() >= 2 && target.front() == '<' && target.back() == '>')
            target = target.substr(1, target.size() - 2);
        if (target.empty() || target[0] == '#' || target.find("://") != std::string::npos ||
            target.rfind("mailto:", 0) == 0)
            return;
        ++links;
        const std::string written = target.substr(0, target.find_first_of("#?"));
        std::string path;
        for (size_t i = 0; i < written.size(); ++i)
        {
            if (written.compare(i, 3, "%20") == 0)
            {
                path += ' ';
                i += 2;
            }
            else
                path += written[i];
        }
        const fs::path resolved = path[0] == '/' ? root / path.substr(1) : page.file.parent_path() / path;
        if (!fs::exists(resolved))
            Broken(page, line, target);
    }

    // A code span's text that names a file of the tree.
    void CheckCodePath(const Page& page, size_t line, std::string text)
    {
        if (text.rfind("./", 0) == 0)
            text = text.substr(2);
        if (text.empty() || text.find('/') == std::string::npos || text.back() == '/' || text[0] == '/' ||
            text.find_first_of(" \t<>*{}$:|\"'()[],;=?&%@!#\\") != std::string::npos ||
            text.find("...") != std::string::npos || text.rfind("build/", 0) == 0)
            return;
        // A file: its last part has a stem and an extension of letters and digits.
        const std::string file = text.substr(text.rfind('/') + 1);
        const size_t dot = file.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == file.size() ||
            !std::all_of(file.begin() + static_cast<long>(dot) + 1, file.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            return;
        const std::string first = text.substr(0, text.find('/'));
        const fs::path beside = page.file.parent_path();
        const bool fromPage = fs::is_directory(beside / first);
        const bool fromRoot = fs::is_directory(root / first);
        if (!fromPage && !fromRoot)
            return;
        ++paths;
        if (!(fromPage && fs::exists(beside / text)) && !(fromRoot && fs::exists(root / text)))
            Broken(page, line, text);
    }

    void CheckPage(const Page& page)
    {
        std::ifstream in(page.file);
        if (!in)
        {
            std::printf("%s:1: cannot be read\n", page.name.c_str());
            ++broken;
            return;
        }
        std::vector<std::string> raw;
        for (std::string line; std::getline(in, line);)
            raw.push_back(line);
        const std::vector<std::string> lines = ProseLines(raw);
        // Paragraphs (runs of non-blank lines) are read whole: a code span or a link may run over a
        // line end, never over a blank line.
        for (size_t start = 0; start < lines.size();)
        {
            if (lines[start].empty())
            {
                ++start;
                continue;
            }
            size_t end = start;
            std::string text;
            std::vector<size_t> lineOf;  // the page line of every character of text
            for (; end < lines.size() && !lines[end].empty(); ++end)
            {
                text += lines[end];
                text += '\n';
                lineOf.insert(lineOf.end(), lines[end].size() + 1, end + 1);
            }
            CheckParagraph(page, text, lineOf);
            start = end;
        }
    }

    void CheckParagraph(const Page& page, const std::string& text, const std::vector<size_t>& lineOf)
    {
        size_t lineStart = 0;
        for (size_t i = 0; i < text.size();)
        {
            const char c = text[i];
            if (c == '\n')
            {
                lineStart = ++i;
                continue;
            }
            if (c == '`')
            {
                // A code span: a run of backticks up to the next run of the same length; a run
                // without its match is plain text.
                size_t run = i;
                while (run < text.size() && text[run] == '`')
                    ++run;
                const size_t ticks = run - i;
                size_t close = run;
                while ((close = text.find(std::string(ticks, '`'), close)) != std::string::npos &&
                       close + ticks < text.size() && text[close + ticks] == '`')
                    close = text.find_first_not_of('`', close);
                if (close == std::string::npos)
                {
                    i = run;
                    continue;
                }
                std::string code = text.substr(run, close - run);
                std::replace(code.begin(), code.end(), '\n', ' ');
                const size_t first = code.find_first_not_of(' ');
                if (first != std::string::npos)
                    CheckCodePath(page, lineOf[i], code.substr(first, code.find_last_not_of(' ') - first + 1));
                i = close + ticks;
                continue;
            }
            if (c == '[' && i == text.find_first_not_of(' ', lineStart) && i - lineStart <= 3)
            {
                // A reference definition: "[name]: target" at the start of a line.
                const size_t close = text.find(']', i);
                if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == ':' &&
                    text.find('\n', i) > close)
                {
                    const size_t from = text.find_first_not_of(" \t", close + 2);
                    if (from != std::string::npos && text[from] != '\n')
                    {
                        const size_t to = text.find_first_of(" \t\n", from);
                        CheckLink(page, lineOf[from], text.substr(from, to - from));
                        i = to;
                        continue;
                    }
                }
            }
            if (c == ']' && i + 1 < text.size() && text[i + 1] == '(')
            {
                // An inline link's target: up to the first space or the closing parenthesis (a
                // target may hold balanced parentheses).
                size_t from = text.find_first_not_of(" \t\n", i + 2);
                if (from == std::string::npos)
                    break;
                size_t to = from;
                if (text[from] == '<')
                    to = text.find('>', from) == std::string::npos ? text.size() : text.find('>', from) + 1;
                else
                    for (int depth = 0; to < text.size() && !std::isspace(static_cast<unsigned char>(text[to])); ++to)
                    {
                        if (text[to] == '(')
                            ++depth;
                        else if (text[to] == ')' && depth-- == 0)
                            break;
                    }
                CheckLink(page, lineOf[from], text.substr(from, to - from));
                i = to;
                continue;
            }
            ++i;
        }
    }
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vexra-link-check <source root>\n");
        return 2;
    }
    std::error_code error;
    const fs::path root = fs::weakly_canonical(argv[1], error);
    if (error || !fs::is_directory(root))
    {
        std::fprintf(stderr, "link check: %s is no folder\n", argv[1]);
        return 2;
    }
    const std::vector<Page> pages = FindPages(root);
    Checker checker{root};
    for (const Page& page : pages)
        checker.CheckPage(page);
    if (checker.broken != 0)
    {
        std::printf("link check: %d broken link(s) or path(s)\n", checker.broken);
        return 1;
    }
    std::printf("link check: %zu pages, %d links and %d paths, none broken\n", pages.size(), checker.links,
                checker.paths);
    return 0;
}
