// vexra-masterdata-rows: turns one master table's row source into the code of its compiled-in
// rows. The build runs it once per source; it links nothing of the engine.
//
//     vexra-masterdata-rows SOURCE.tsv OUT_DIR [VOCABULARY_HEADER=NAMESPACE ...]
//
// A source is UTF-8 text, one line a row, cells separated by tabs:
//
//     #record LevelFormulaRecord          the record class (required)
//     #number no                          the field that is the record's number (default "no")
//     id:i32	no:i32	level:i32	...       the header: the record's fields in order, with types
//     106001	1	1	...                     one row a line, in table order
//
// Types: i32 (32-bit signed), i16 (16-bit signed, -32768..32767), f32 (a finite float) and text.
// A text cell is the text itself (no tabs; backslashes and quotes are kept as written), or
// $kName, a text of a vocabulary header (GAME_ROW_TEXT(kName, ...) lines), shared with other
// tables. Lines that start with # are comments.
//
// For the table T (the source's file name) it writes three files into OUT_DIR:
//   TRows.h      the plain row struct Game::Rows::TRow (a text is an index into T's text list)
//                and the declaration of the array Game::Rows::kTRows; it includes only <cstdint>;
//   TRows.cpp    the constexpr array of rows in table order: the table's one translation unit,
//                which compiles in milliseconds since it includes nothing of the engine;
//   TMembers.inc T::Init (one loop over the array) and T::AddRow (a record filled field by field,
//                added under (id, 0, number)), with T's texts as constinit literals, one per
//                distinct text. The build includes every table's file into one unit that declares
//                the tables, so the table declarations are compiled once, not once per table.
//
// A source that does not parse (a wrong cell count, a number that is not one or does not fit its
// field, an unknown vocabulary name, a missing header) stops with "FILE:LINE: field NAME: ..."
// on stderr and exit status 1, and leaves none of the three files.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
enum class Type
{
    Int32,
    Int16,
    Float,
    Text
};

struct Field
{
    std::string name;
    Type type = Type::Int32;
};

struct Failure
{
    std::string message;
};

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return cells;
        start = tab + 1;
    }
}

bool IsIdentifier(const std::string& text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// The names a vocabulary header declares through GAME_ROW_TEXT.
std::set<std::string> ReadVocabulary(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw Failure{path + ": cannot read the vocabulary header"};
    std::set<std::string> names;
    std::string line;
    const std::string marker = "GAME_ROW_TEXT(";
    while (std::getline(file, line))
    {
        const size_t at = line.find(marker);
        if (at == std::string::npos || line.find("#define") != std::string::npos)
            continue;
        const size_t begin = at + marker.size();
        const size_t comma = line.find(',', begin);
        if (comma != std::string::npos)
            names.insert(line.substr(begin, comma - begin));
    }
    return names;
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

const char* CType(Type type)
{
    switch (type)
    {
    case Type::Int32: return "int32_t";
    case Type::Int16: return "int16_t";
    case Type::Float: return "float";
    case Type::Text: return "cv::Str";
    }
    return "";
}

class Generator
{
public:
    Generator(std::string source, std::vector<std::pair<std::string, std::string>> vocabularies)
        : m_Source(std::move(source))
    {
        for (const auto& [header, space] : vocabularies)
            for (const std::string& name : ReadVocabulary(header))
                m_Vocabulary.emplace(name, space);
    }

    void Run()
    {
        std::ifstream file(m_Source, std::ios::binary);
        if (!file)
            throw Failure{m_Source + ": cannot read the row source"};
        std::string line;
        while (std::getline(file, line))
        {
            ++m_Line;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            if (line[0] == '#')
                Directive(line);
            else if (m_Fields.empty())
                Header(line);
            else
                Row(line);
        }
        if (m_Record.empty())
            Fail("", "no #record line names the record class");
        if (m_Fields.empty())
            Fail("", "no header line");
    }

private:
    [[noreturn]] void Fail(const std::string& field, const std::string& message) const
    {
        std::ostringstream out;
        out << m_Source << ':' << m_Line << ": ";
        if (!field.empty())
            out << "field " << field << ": ";
        out << message;
        throw Failure{out.str()};
    }

    void Directive(const std::string& line)
    {
        std::istringstream words(line.substr(1));
        std::string word, value;
        words >> word >> value;
        if (word == "record" || word == "number")
        {
            if (!IsIdentifier(value))
                Fail("", "#" + word + " needs a name");
            (word == "record" ? m_Record : m_NumberField) = value;
        }
    }

    void Header(const std::string& line)
    {
        for (const std::string& cell : SplitTabs(line))
        {
            const size_t colon = cell.find(':');
            Field field;
            field.name = cell.substr(0, colon);
            const std::string type = colon == std::string::npos ? "" : cell.substr(colon + 1);
            if (!IsIdentifier(field.name))
                Fail(cell, "not a field name");
            if (type == "i32")
                field.type = Type::Int32;
            else if (type == "i16")
                field.type = Type::Int16;
            else if (type == "f32")
                field.type = Type::Float;
            else if (type == "text")
                field.type = Type::Text;
            else
                Fail(field.name, "type must be i32, i16, f32 or text, not '" + type + "'");
            m_Fields.push_back(field);
        }
        m_Number = -1;
        for (size_t i = 0; i < m_Fields.size(); ++i)
            if (m_Fields[i].name == m_NumberField)
                m_Number = static_cast<int>(i);
        if (m_Fields[0].name != "id" || m_Fields[0].type != Type::Int32)
            Fail(m_Fields[0].name, "the first field must be id:i32");
        if (m_Number < 0 || m_Fields[m_Number].type == Type::Text || m_Fields[m_Number].type == Type::Float)
            Fail(m_NumberField, "the number field must be an integer field of the header");
    }

    std::string Number(const Field& field, const std::string& cell)
    {
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(cell.c_str(), &end, 10);
        if (cell.empty() || *end != '\0' || errno == ERANGE)
            Fail(field.name, "'" + cell + "' is not an integer");
        const long long low = field.type == Type::Int16 ? INT16_MIN : INT32_MIN;
        const long long high = field.type == Type::Int16 ? INT16_MAX : INT32_MAX;
        if (value < low || value > high)
            Fail(field.name, cell + " does not fit " + (field.type == Type::Int16 ? "16" : "32") + " bits");
        // INT32_MIN has no literal of its own: write it as an expression.
        return value == INT32_MIN ? "(-2147483647 - 1)" : std::to_string(value);
    }

    std::string Float(const Field& field, const std::string& cell)
    {
        errno = 0;
        char* end = nullptr;
        const float value = std::strtof(cell.c_str(), &end);
        if (cell.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
            Fail(field.name, "'" + cell + "' is not a finite float");
        char text[48];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        std::string out = text;
        if (out.find_first_of(".e") == std::string::npos)
            out += ".0";
        return out + "f";
    }

    // A text cell becomes an index into the table's text list: a literal of its own (one per
    // distinct text) or a vocabulary text, each listed once in order of first use.
    std::string Text(const Field& field, const std::string& cell)
    {
        std::string entry;
        if (!cell.empty() && cell[0] == '$')
        {
            const auto found = m_Vocabulary.find(cell.substr(1));
            if (found == m_Vocabulary.end())
                Fail(field.name, "unknown vocabulary name " + cell);
            entry = "&" + found->second + "::" + found->first;
        }
        else
        {
            auto [at, added] = m_Literals.emplace(cell, m_Literals.size());
            (void)added;
            entry = "&kText" + std::to_string(at->second);
        }
        auto [at, added] = m_TextIndex.emplace(entry, m_Texts.size());
        if (added)
            m_Texts.push_back(entry);
        return std::to_string(at->second);
    }

    void Row(const std::string& line)
    {
        const std::vector<std::string> cells = SplitTabs(line);
        if (cells.size() != m_Fields.size())
            Fail("", "holds " + std::to_string(cells.size()) + " cells, the header " +
                         std::to_string(m_Fields.size()) + " fields");
        std::string row = "    {";
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const Field& field = m_Fields[i];
            if (i)
                row += ", ";
            switch (field.type)
            {
            case Type::Int32:
            case Type::Int16: row += Number(field, cells[i]); break;
            case Type::Float: row += Float(field, cells[i]); break;
            case Type::Text: row += Text(field, cells[i]); break;
            }
        }
        m_Rows.push_back(row + "},");
    }

public:
    // The row header: the plain row struct (a text is an index into the table's text list) and
    // the array's declaration. It includes nothing of the engine.
    std::string RowHeader(const std::string& table, const std::string& sourceName) const
    {
        std::ostringstream out;
        out << "// Generated from " << sourceName << " by vexra-masterdata-rows: edit the source, not this file.\n";
        out << "#pragma once\n#include <cstdint>\n\nnamespace Game::Rows\n{\nstruct " << table << "Row\n{\n";
        for (const Field& field : m_Fields)
            out << "    " << (field.type == Type::Text ? "int32_t" : CType(field.type)) << ' ' << field.name << ";\n";
        out << "};\n";
        if (!m_Rows.empty())
            out << "extern const " << table << "Row k" << table << "Rows[" << m_Rows.size() << "];\n";
        out << "}  // namespace Game::Rows\n";
        return out.str();
    }

    // The row unit: the constexpr array of plain rows, in table order.
    std::string Rows(const std::string& table, const std::string& sourceName) const
    {
        std::ostringstream out;
        out << "// Generated from " << sourceName << " by vexra-masterdata-rows: edit the source, not this file.\n";
        out << "#include \"" << table << "Rows.h\"\n\nnamespace Game::Rows\n{\n";
        if (!m_Rows.empty())
        {
            out << "extern constexpr " << table << "Row k" << table << "Rows[" << m_Rows.size() << "] = {\n";
            for (const std::string& row : m_Rows)
                out << row << '\n';
            out << "};\n";
        }
        out << "}  // namespace Game::Rows\n";
        return out.str();
    }

    // The table's members, included by the one unit that declares every table: the constinit
    // literals of its texts, Init (one loop over the rows) and AddRow, which fills a record field
    // by field and adds it under (id, 0, number).
    std::string Members(const std::string& table, const std::string& sourceName) const
    {
        std::ostringstream out;
        out << "// Generated from " << sourceName << " by vexra-masterdata-rows: edit the source, not this file.\n";
        out << "#include \"" << table << "Rows.h\"\n\nnamespace Game\n{\n";
        const std::string texts = "Rows::" + table + "Texts";
        if (!m_Texts.empty())
        {
            out << "namespace " << texts << "\n{\n";
            std::vector<const std::string*> literals(m_Literals.size());
            for (const auto& [text, index] : m_Literals)
                literals[index] = &text;
            for (size_t i = 0; i < literals.size(); ++i)
                out << "GAME_ROW_TEXT(kText" << i << ", u\"" << Escape(*literals[i]) << "\");\n";
            out << "inline constexpr const System::String* kAll[] = {\n";
            for (const std::string& entry : m_Texts)
                out << "    " << entry << ",\n";
            out << "};\n}  // namespace " << texts << "\n\n";
        }
        out << "void " << table << "::Init()\n{\n";
        if (!m_Rows.empty())
        {
            out << "    for (const Rows::" << table << "Row& row : Rows::k" << table << "Rows)\n        AddRow(";
            for (size_t i = 0; i < m_Fields.size(); ++i)
                out << (i ? ", " : "")
                    << (m_Fields[i].type == Type::Text ? "RowText(" + texts + "::kAll[row." + m_Fields[i].name + "])"
                                                       : "row." + m_Fields[i].name);
            out << ");\n";
        }
        out << "}\n\nbool " << table << "::AddRow(";
        for (size_t i = 0; i < m_Fields.size(); ++i)
            out << (i ? ", " : "") << CType(m_Fields[i].type) << ' ' << m_Fields[i].name;
        out << ")\n{\n    auto* r = cv::New<" << m_Record << ">();\n";
        for (const Field& field : m_Fields)
            out << "    r->" << field.name << " = " << field.name << ";\n";
        out << "    return Add(id, 0, " << m_Fields[m_Number].name << ", r);\n}\n}  // namespace Game\n";
        return out.str();
    }

private:
    std::string m_Source;
    std::string m_Record;
    std::string m_NumberField = "no";
    int m_Number = -1;
    int m_Line = 0;
    std::vector<Field> m_Fields;
    std::vector<std::string> m_Rows;
    std::map<std::string, size_t> m_Literals;
    std::map<std::string, size_t> m_TextIndex;
    std::vector<std::string> m_Texts;
    std::map<std::string, std::string> m_Vocabulary;
};

// Writes every output beside itself first, then renames them all: a failure leaves none.
void WriteAll(const std::vector<std::pair<std::string, std::string>>& files)
{
    for (const auto& [path, text] : files)
    {
        std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            throw Failure{path + ": cannot write"};
    }
    for (const auto& [path, text] : files)
        if (std::rename((path + ".tmp").c_str(), path.c_str()) != 0)
            throw Failure{path + ": cannot write"};
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: vexra-masterdata-rows SOURCE.tsv OUT_DIR [HEADER=NAMESPACE ...]\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::string outDir = argv[2];
    std::vector<std::pair<std::string, std::string>> vocabularies;
    for (int i = 3; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const size_t equals = arg.find('=');
        if (equals == std::string::npos)
        {
            std::fprintf(stderr, "vexra-masterdata-rows: '%s' is not HEADER=NAMESPACE\n", argv[i]);
            return 2;
        }
        vocabularies.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
    }
    // The table is the source's file name without its extension.
    const size_t slash = source.find_last_of('/');
    std::string table = source.substr(slash == std::string::npos ? 0 : slash + 1);
    table = table.substr(0, table.find('.'));
    const std::string base = outDir + "/" + table;
    try
    {
        Generator generator(source, vocabularies);
        const size_t root = source.rfind("/Game/");
        const std::string sourceName = root == std::string::npos ? source : source.substr(root + 1);
        generator.Run();
        WriteAll({{base + "Rows.h", generator.RowHeader(table, sourceName)},
                  {base + "Rows.cpp", generator.Rows(table, sourceName)},
                  {base + "Members.inc", generator.Members(table, sourceName)}});
    }
    catch (const Failure& failure)
    {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        for (const char* suffix : {"Rows.h", "Rows.cpp", "Members.inc"})
        {
            std::remove((base + suffix).c_str());
            std::remove((base + suffix + ".tmp").c_str());
        }
        return 1;
    }
    return 0;
}
