// vexra-masterdata-rows: turns one master table's row source into the translation unit that
// holds its compiled-in rows. The build runs it once per source; it links nothing of the engine.
//
//     vexra-masterdata-rows SOURCE.tsv OUT.cpp TABLES_HEADER [VOCABULARY_HEADER=NAMESPACE ...]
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
// tables. Lines that start with # are comments. The output defines the table's Init, one loop
// over a constexpr array of plain rows, and its AddRow, which fills a record field by field and
// adds it under (id, 0, number). Every distinct literal text becomes one constinit literal.
//
// A source that does not parse (a wrong cell count, a number that is not one or does not fit its
// field, an unknown vocabulary name, a missing header) stops with "FILE:LINE: field NAME: ..."
// on stderr and exit status 1, and writes no output.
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

    std::string Run(const std::string& tablesHeader, const std::string& sourceName)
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
        return Emit(tablesHeader, sourceName);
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

    std::string Text(const Field& field, const std::string& cell)
    {
        if (!cell.empty() && cell[0] == '$')
        {
            const auto found = m_Vocabulary.find(cell.substr(1));
            if (found == m_Vocabulary.end())
                Fail(field.name, "unknown vocabulary name " + cell);
            return "&" + found->second + "::" + found->first;
        }
        auto [at, added] = m_Literals.emplace(cell, m_Literals.size());
        (void)added;
        return "&kText" + std::to_string(at->second);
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

    std::string Emit(const std::string& tablesHeader, const std::string& sourceName) const
    {
        std::ostringstream out;
        out << "// Generated from " << sourceName << " by vexra-masterdata-rows: edit the source, not this file.\n";
        out << "#include \"" << tablesHeader << "\"\n";
        std::set<std::string> headers;
        for (const std::string& header : m_VocabularyHeaders)
            headers.insert(header);
        for (const std::string& header : headers)
            out << "#include \"" << header << "\"\n";
        out << "\nnamespace Game\n{\nnamespace\n{\n";
        std::vector<const std::string*> literals(m_Literals.size());
        for (const auto& [text, index] : m_Literals)
            literals[index] = &text;
        for (size_t i = 0; i < literals.size(); ++i)
            out << "GAME_ROW_TEXT(kText" << i << ", u\"" << Escape(*literals[i]) << "\");\n";
        out << "struct Row\n{\n";
        for (const Field& field : m_Fields)
            out << "    " << (field.type == Type::Text ? "const System::String*" : CType(field.type)) << ' '
                << field.name << ";\n";
        out << "};\nconstexpr Row kRows[] = {\n";
        for (const std::string& row : m_Rows)
            out << row << '\n';
        out << "};\n}  // namespace\n\n";
        return out.str();
    }

public:
    // The table class's Init and AddRow; the table's name is the source's file name.
    std::string Members(const std::string& table) const
    {
        std::ostringstream out;
        out << "void " << table << "::Init()\n{\n    for (const Row& row : kRows)\n        AddRow(";
        for (size_t i = 0; i < m_Fields.size(); ++i)
            out << (i ? ", " : "") << (m_Fields[i].type == Type::Text ? "RowText(row." + m_Fields[i].name + ")"
                                                                       : "row." + m_Fields[i].name);
        out << ");\n}\n\nbool " << table << "::AddRow(";
        for (size_t i = 0; i < m_Fields.size(); ++i)
            out << (i ? ", " : "") << CType(m_Fields[i].type) << ' ' << m_Fields[i].name;
        out << ")\n{\n    auto* r = cv::New<" << m_Record << ">();\n";
        for (const Field& field : m_Fields)
            out << "    r->" << field.name << " = " << field.name << ";\n";
        out << "    return Add(id, 0, " << m_Fields[m_Number].name << ", r);\n}\n}  // namespace Game\n";
        return out.str();
    }

    std::vector<std::string> m_VocabularyHeaders;

private:
    std::string m_Source;
    std::string m_Record;
    std::string m_NumberField = "no";
    int m_Number = -1;
    int m_Line = 0;
    std::vector<Field> m_Fields;
    std::vector<std::string> m_Rows;
    std::map<std::string, size_t> m_Literals;
    std::map<std::string, std::string> m_Vocabulary;
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: vexra-masterdata-rows SOURCE.tsv OUT.cpp TABLES_HEADER [HEADER=NAMESPACE ...]\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];
    std::vector<std::pair<std::string, std::string>> vocabularies;
    for (int i = 4; i < argc; ++i)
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
    // The table is the source's file name without its extension; includes are root-relative.
    const size_t slash = source.find_last_of('/');
    std::string table = source.substr(slash == std::string::npos ? 0 : slash + 1);
    table = table.substr(0, table.find('.'));
    try
    {
        Generator generator(source, vocabularies);
        for (const auto& [header, space] : vocabularies)
        {
            (void)space;
            const size_t root = header.rfind("/Game/");
            generator.m_VocabularyHeaders.push_back(root == std::string::npos ? header : header.substr(root + 1));
        }
        const size_t root = source.rfind("/Game/");
        const std::string sourceName = root == std::string::npos ? source : source.substr(root + 1);
        std::string text = generator.Run(argv[3], sourceName);
        text += generator.Members(table);
        const std::string temporary = output + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out)
                throw Failure{output + ": cannot write"};
        }
        if (std::rename(temporary.c_str(), output.c_str()) != 0)
            throw Failure{output + ": cannot write"};
    }
    catch (const Failure& failure)
    {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
