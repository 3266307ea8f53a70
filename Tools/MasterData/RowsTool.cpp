// vexra-masterdata-rows: turns one master table's row source into the code of its record, its
// table and its compiled-in rows. The build runs it once per source; it links nothing of the engine.
//
//     vexra-masterdata-rows SOURCE.tsv OUT_DIR [VOCABULARY_HEADER=NAMESPACE ...]
//
// A source is UTF-8 text, one line a row, cells separated by tabs. Directives come first, then the
// header, then the rows; a line whose "#" no letter follows ("# ...") is a comment, anywhere:
//
//     #record LevelFormulaRecord          the record class (required)
//     #number no                          the field that is the record's number (default "no");
//                                         "#number none" stores every row under number 0
//     #plain                              the record has no IMasterRecord, the table no JSON entry points
//     #constructor                        the record also takes every field in a constructor
//     #extras table                       hand-written members join the table's class (and/or
//                                         "record": the record's), given in the area's header
//     #doc level The unit's level.        a comment line on a field, the record or the table
//     id:i32	no:i32	level:i32	...       the header: the record's fields in order, with types
//     106001	1	1	...                     one row a line, in table order
//
// Types: i32 (32-bit signed), i16 (16-bit signed, -32768..32767), f32 (a finite float) and text.
// A text cell is the text itself (no tabs; backslashes and quotes are kept as written), or
// $kName, a text of a vocabulary header (GAME_ROW_TEXT(kName, ...) lines), shared with other
// tables. A record's texts start as the empty text.
//
// For the table T (the source's file name) it writes four files into OUT_DIR:
//   T.h          the record class (its fields, with the #doc lines as comments, and their
//                registration) and the table class (Init and AddRow, whose arguments are the
//                fields in order). With "#extras", the class is a macro instead, GAME_ROWS_<class>,
//                that the area's header expands through GAME_TABLE_EXTRAS or GAME_RECORD_EXTRAS
//                (Game/Data/Master/MasterRecordMacros.h) with its hand-written members;
//   TRows.h      the plain row struct Game::Rows::TRow (a text is an index into T's text list)
//                and the declaration of the array Game::Rows::kTRows; it includes only <cstdint>;
//   TRows.cpp    the constexpr array of rows in table order: the table's one translation unit,
//                which compiles in milliseconds since it includes nothing of the engine;
//   TMembers.inc T::Init (one loop over the array), T::AddRow (a record filled field by field,
//                added under (id, 0, number)) and the record's constructor, with T's texts as
//                constinit literals, one per distinct text. The build includes every table's file
//                into one unit, so the table declarations are compiled once, not once per table.
// A file whose text is unchanged is left untouched, so that a changed row recompiles the rows and
// the members unit alone.
//
// A source that does not parse (a wrong cell count, a number that is not one or does not fit its
// field, an unknown type, vocabulary name or directive, a field named twice, a #doc naming nothing
// of the table, a missing header) stops with "FILE:LINE: field NAME: ..." on stderr and exit
// status 1, and leaves none of the four files.
#include <algorithm>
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

struct Doc
{
    std::string name;
    std::string text;
    int line = 0;
};

struct Failure
{
    std::string message;
};

// Names a field may not take: the language's keywords, the members that the record's and the
// table's classes and their generated bodies use, and the managed runtime's own prefix.
const std::set<std::string>& ReservedNames()
{
    static const std::set<std::string> names = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
        "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
        "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
        "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
        "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
        "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq", "Add",
        "AddRow", "Init", "GetId", "GetSubKey", "GetNumber", "GetClass", "StaticClass"};
    return names;
}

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

// The items joined by ", ", broken into lines of at most `width` characters after the first
// line's `lead` characters, the later lines indented by `indent`.
std::string Wrap(const std::vector<std::string>& items, size_t lead, const std::string& indent, size_t width = 116)
{
    std::string out;
    size_t column = lead;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const std::string piece = items[i] + (i + 1 < items.size() ? "," : "");
        if (i > 0 && column + 1 + piece.size() > width)
        {
            out += "\n" + indent;
            column = indent.size();
        }
        else if (i > 0)
        {
            out += ' ';
            ++column;
        }
        out += piece;
        column += piece.size();
    }
    return out;
}

// A class written as lines: as they are, or as the body of a macro definition whose lines end in
// a backslash (comments become block comments, since a line comment would swallow the rest).
class ClassText
{
public:
    void Comment(const std::string& indent, const std::string& text) { m_Lines.push_back({indent, text, true}); }
    void Line(const std::string& indent, const std::string& text)
    {
        // A wrapped line keeps its continuation lines' own indent.
        std::istringstream parts(text);
        std::string part;
        bool first = true;
        while (std::getline(parts, part))
        {
            m_Lines.push_back({first ? indent : "", part, false});
            first = false;
        }
    }

    void Append(const ClassText& other) { m_Lines.insert(m_Lines.end(), other.m_Lines.begin(), other.m_Lines.end()); }

    std::string Plain() const
    {
        std::string out;
        for (const Piece& piece : m_Lines)
            out += piece.indent + (piece.comment ? "// " : "") + piece.text + "\n";
        return out;
    }

    std::string Macro(const std::string& head) const
    {
        std::vector<std::string> lines{head};
        for (const Piece& piece : m_Lines)
            lines.push_back("    " + piece.indent + (piece.comment ? "/* " + piece.text + " */" : piece.text));
        size_t width = 0;
        for (const std::string& line : lines)
            width = std::max(width, line.size());
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i)
            out += i + 1 < lines.size() ? lines[i] + std::string(width + 1 - lines[i].size(), ' ') + "\\\n" : lines[i] + "\n";
        return out;
    }

private:
    struct Piece
    {
        std::string indent;
        std::string text;
        bool comment = false;
    };
    std::vector<Piece> m_Lines;
};

class Generator
{
public:
    Generator(std::string source, std::string table, std::vector<std::pair<std::string, std::string>> vocabularies)
        : m_Source(std::move(source)), m_Table(std::move(table))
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
            {
                if (line.size() > 1 && std::isalpha(static_cast<unsigned char>(line[1])))
                    Directive(line);
            }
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
    [[noreturn]] void Fail(const std::string& field, const std::string& message) const { FailAt(m_Line, field, message); }
    [[noreturn]] void FailAt(int line, const std::string& field, const std::string& message) const
    {
        std::ostringstream out;
        out << m_Source << ':' << line << ": ";
        if (!field.empty())
            out << "field " << field << ": ";
        out << message;
        throw Failure{out.str()};
    }

    void Directive(const std::string& line)
    {
        std::istringstream words(line.substr(1));
        std::string word, value;
        words >> word;
        if (!m_Fields.empty())
            Fail("", "#" + word + " comes after the header; directives come before it");
        if (word == "record" || word == "number")
        {
            words >> value;
            if (!IsIdentifier(value))
                Fail("", "#" + word + " needs a name");
            if (word == "record")
                m_Record = value;
            else if (value == "none")
                m_NoNumber = true;
            else
                m_NumberField = value;
        }
        else if (word == "plain" || word == "constructor")
            (word == "plain" ? m_Plain : m_Constructor) = true;
        else if (word == "extras")
        {
            while (words >> value)
            {
                if (value != "record" && value != "table")
                    Fail("", "#extras takes record and/or table, not '" + value + "'");
                (value == "record" ? m_RecordExtras : m_TableExtras) = true;
            }
            if (!m_RecordExtras && !m_TableExtras)
                Fail("", "#extras takes record and/or table");
        }
        else if (word == "doc")
        {
            Doc doc;
            doc.line = m_Line;
            words >> doc.name;
            std::getline(words >> std::ws, doc.text);
            if (doc.name.empty() || doc.text.empty())
                Fail("", "#doc needs a name and a text");
            // The text becomes a comment: one that ends in a backslash would swallow the next line.
            if (doc.text.back() == '\\' || doc.text.find("*/") != std::string::npos)
                Fail("", "a #doc text may not end in a backslash or hold */");
            m_Docs.push_back(doc);
        }
        else
            Fail("", "unknown directive #" + word);
    }

    void Header(const std::string& line)
    {
        std::set<std::string> seen;
        for (const std::string& cell : SplitTabs(line))
        {
            const size_t colon = cell.find(':');
            Field field;
            field.name = cell.substr(0, colon);
            const std::string type = colon == std::string::npos ? "" : cell.substr(colon + 1);
            if (!IsIdentifier(field.name) || ReservedNames().count(field.name) ||
                field.name.compare(0, 2, "cv") == 0 || field.name.compare(0, 2, "Cv") == 0)
                Fail(cell, "not a field name");
            if (!seen.insert(field.name).second)
                Fail(field.name, "named twice in the header");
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
        if (!m_NoNumber && (m_Number < 0 || m_Fields[m_Number].type == Type::Text || m_Fields[m_Number].type == Type::Float))
            Fail(m_NumberField, "the number field must be an integer field of the header");
        for (const Doc& doc : m_Docs)
            if (doc.name != m_Record && doc.name != m_Table && !seen.count(doc.name))
                FailAt(doc.line, "", "#doc names " + doc.name + ", neither a field nor " + m_Record + " nor " + m_Table);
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

    void Comments(ClassText& text, const std::string& indent, const std::string& name) const
    {
        for (const Doc& doc : m_Docs)
            if (doc.name == name)
                text.Comment(indent, doc.text);
    }

    std::vector<std::string> FieldNames() const
    {
        std::vector<std::string> names;
        for (const Field& field : m_Fields)
            names.push_back(field.name);
        return names;
    }

    // "int32_t id, cv::Str name, ...": the fields as the parameters of AddRow and the constructor.
    std::vector<std::string> Parameters() const
    {
        std::vector<std::string> parameters;
        for (const Field& field : m_Fields)
            parameters.push_back(std::string(CType(field.type)) + ' ' + field.name);
        return parameters;
    }

    std::string NumberExpression() const { return m_NoNumber ? "0" : m_Fields[m_Number].name; }

    // The class's lines, closed by `close` ("};", or "}" where the macro's user adds the semicolon).
    ClassText RecordClass(const std::string& close) const
    {
        ClassText text;
        text.Line("", "class " + m_Record + " final : public System::Object" + (m_Plain ? "" : ", public IMasterRecord"));
        text.Line("", "{");
        text.Line("", "public:");
        for (const Field& field : m_Fields)
        {
            Comments(text, "    ", field.name);
            text.Line("    ", std::string(CType(field.type)) + ' ' + field.name +
                                  (field.type == Type::Text ? " = cv::EmptyString();" : " = 0;"));
        }
        if (m_Constructor)
        {
            text.Line("    ", m_Record + "() = default;");
            text.Comment("    ", "Stores every field as given (null texts stay null).");
            const std::string head = m_Record + "(";
            text.Line("    ", head + Wrap(Parameters(), 4 + head.size(), std::string(4 + head.size(), ' ')) + ");");
        }
        if (m_RecordExtras)
            text.Line("    ", "__VA_ARGS__");
        if (m_Plain)
        {
            const std::string head = "CV_CLASS(" + m_Record + ", System::Object, CV_SERIALIZED(";
            text.Line("    ", head + Wrap(FieldNames(), 4 + head.size(), "             ") + "));");
        }
        else
        {
            const std::string head = "GAME_MASTER_RECORD(" + m_Record + ", " + NumberExpression() + ", ";
            text.Line("    ", head + Wrap(FieldNames(), 4 + head.size(), "                       ") + ")");
        }
        text.Line("", close);
        return text;
    }

    ClassText TableClass(const std::string& close) const
    {
        const std::string base = "MasterTable<" + m_Record + ">";
        ClassText text;
        text.Line("", "class " + m_Table + " final : public " + base + (m_Plain ? "" : ", public IMasterTableJson"));
        text.Line("", "{");
        text.Line("", "public:");
        text.Line("    ", "void Init() override;");
        text.Line("    ", "bool AddRow(" + Wrap(Parameters(), 16, "                ") + ");");
        if (m_TableExtras)
            text.Line("    ", "__VA_ARGS__");
        // The registration items of the hand-written members' managed fields follow the table's own.
        const std::string items = m_TableExtras ? " GAME_DETAIL_CV_ITEMS cvItems" : "";
        if (m_Plain)
            text.Line("    ", "CV_CLASS(" + m_Table + ", " + base + (m_TableExtras ? ", void()" + items : "") + ");");
        else
        {
            text.Line("    ", "GAME_MASTER_TABLE_JSON()");
            text.Line("    ", "CV_CLASS(" + m_Table + ", " + base + ", CV_INTERFACES(IMasterTableJson)" + items + ");");
        }
        text.Line("", close);
        return text;
    }

    std::string DocComment(const std::string& name) const
    {
        std::string out;
        for (const Doc& doc : m_Docs)
            if (doc.name == name)
                out += "// " + doc.text + "\n";
        return out;
    }

public:
    // The declarations: the record class and the table class, each a macro of its own when
    // hand-written members join it. A record with members of its own carries its table's class
    // in its macro (unless that is a macro too), so that the table follows its complete record.
    std::string Declarations(const std::string& sourceName) const
    {
        std::ostringstream out;
        out << "// Generated from " << sourceName << " by vexra-masterdata-rows: edit the source, not this file.\n";
        out << "#pragma once\n#include \"Game/Data/Master/MasterRecordMacros.h\"\n\nnamespace Game\n{\n";
        if (m_RecordExtras)
        {
            ClassText text = RecordClass(m_TableExtras ? "}" : "};");
            if (!m_TableExtras)
            {
                Comments(text, "", m_Table);
                text.Append(TableClass("}"));
            }
            out << DocComment(m_Record) << "// Expanded by GAME_RECORD_EXTRAS(" << m_Record
                << ", ...) with the record's own members" << (m_TableExtras ? "" : ", then the table's class") << ".\n"
                << text.Macro("#define GAME_ROWS_" + m_Record + "(...)");
        }
        else
            out << DocComment(m_Record) << RecordClass("};").Plain();
        if (m_TableExtras)
            out << DocComment(m_Table) << "// Expanded by GAME_TABLE_EXTRAS(" << m_Table
                << ", ...) with the table's own members.\n"
                << TableClass("}").Macro("#define GAME_ROWS_" + m_Table + "(cvItems, ...)");
        else if (!m_RecordExtras)
            out << DocComment(m_Table) << TableClass("};").Plain();
        out << "}  // namespace Game\n";
        return out.str();
    }

    // The row header: the plain row struct (a text is an index into the table's text list) and
    // the array's declaration. It includes nothing of the engine.
    std::string RowHeader(const std::string& sourceName) const
    {
        std::ostringstream out;
        out << "// Generated from " << sourceName << " by vexra-masterdata-rows: edit the source, not this file.\n";
        out << "#pragma once\n#include <cstdint>\n\nnamespace Game::Rows\n{\nstruct " << m_Table << "Row\n{\n";
        for (const Field& field : m_Fields)
            out << "    " << (field.type == Type::Text ? "int32_t" : CType(field.type)) << ' ' << field.name << ";\n";
        out << "};\n";
        if (!m_Rows.empty())
            out << "extern const " << m_Table << "Row k" << m_Table << "Rows[" << m_Rows.size() << "];\n";
        out << "}  // namespace Game::Rows\n";
        return out.str();
    }

    // The row unit: the constexpr array of plain rows, in table order.
    std::string Rows(const std::string& sourceName) const
    {
        std::ostringstream out;
        out << "// Generated from " << sourceName << " by vexra-masterdata-rows: edit the source, not this file.\n";
        out << "#include \"" << m_Table << "Rows.h\"\n\nnamespace Game::Rows\n{\n";
        if (!m_Rows.empty())
        {
            out << "extern constexpr " << m_Table << "Row k" << m_Table << "Rows[" << m_Rows.size() << "] = {\n";
            for (const std::string& row : m_Rows)
                out << row << '\n';
            out << "};\n";
        }
        out << "}  // namespace Game::Rows\n";
        return out.str();
    }

    // The table's members, included by the one unit that declares every table: the constinit
    // literals of its texts, Init (one loop over the rows), AddRow, which fills a record field by
    // field and adds it under (id, 0, number), and the record's constructor.
    std::string Members(const std::string& sourceName) const
    {
        std::ostringstream out;
        out << "// Generated from " << sourceName << " by vexra-masterdata-rows: edit the source, not this file.\n";
        out << "#include \"" << m_Table << "Rows.h\"\n\nnamespace Game\n{\n";
        const std::string texts = "Rows::" + m_Table + "Texts";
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
        out << "void " << m_Table << "::Init()\n{\n";
        if (!m_Rows.empty())
        {
            out << "    for (const Rows::" << m_Table << "Row& row : Rows::k" << m_Table << "Rows)\n        AddRow(";
            for (size_t i = 0; i < m_Fields.size(); ++i)
                out << (i ? ", " : "")
                    << (m_Fields[i].type == Type::Text ? "RowText(" + texts + "::kAll[row." + m_Fields[i].name + "])"
                                                       : "row." + m_Fields[i].name);
            out << ");\n";
        }
        const std::string head = "bool " + m_Table + "::AddRow(";
        out << "}\n\n" << head << Wrap(Parameters(), head.size(), std::string(head.size(), ' ')) << ")\n{\n";
        out << "    auto* cvRecord = cv::New<" << m_Record << ">();\n";
        for (const Field& field : m_Fields)
            out << "    cvRecord->" << field.name << " = " << field.name << ";\n";
        out << "    return Add(id, 0, " << NumberExpression() << ", cvRecord);\n}\n";
        if (m_Constructor)
        {
            const std::string name = m_Record + "::" + m_Record + "(";
            std::vector<std::string> initializers;
            for (const Field& field : m_Fields)
                initializers.push_back(field.name + "(" + field.name + ")");
            out << '\n' << name << Wrap(Parameters(), name.size(), std::string(name.size(), ' ')) << ")\n    : "
                << Wrap(initializers, 6, "      ") << "\n{\n}\n";
        }
        out << "}  // namespace Game\n";
        return out.str();
    }

private:
    std::string m_Source;
    std::string m_Table;
    std::string m_Record;
    std::string m_NumberField = "no";
    bool m_NoNumber = false;
    bool m_Plain = false;
    bool m_Constructor = false;
    bool m_RecordExtras = false;
    bool m_TableExtras = false;
    int m_Number = -1;
    int m_Line = 0;
    std::vector<Field> m_Fields;
    std::vector<Doc> m_Docs;
    std::vector<std::string> m_Rows;
    std::map<std::string, size_t> m_Literals;
    std::map<std::string, size_t> m_TextIndex;
    std::vector<std::string> m_Texts;
    std::map<std::string, std::string> m_Vocabulary;
};

// Writes every changed output beside itself first, then renames them all: a failure leaves none.
// An output whose text is unchanged keeps its time, so nothing that includes it is rebuilt.
void WriteAll(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<std::string> changed;
    for (const auto& [path, text] : files)
    {
        std::ifstream existing(path, std::ios::binary);
        std::ostringstream before;
        before << existing.rdbuf();
        if (existing && before.str() == text)
            continue;
        std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            throw Failure{path + ": cannot write"};
        changed.push_back(path);
    }
    for (const std::string& path : changed)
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
    const char* const suffixes[] = {".h", "Rows.h", "Rows.cpp", "Members.inc"};
    try
    {
        if (!IsIdentifier(table))
            throw Failure{source + ": the file name must be the table's class name"};
        Generator generator(source, table, vocabularies);
        const size_t root = source.rfind("/Game/");
        const std::string sourceName = root == std::string::npos ? source : source.substr(root + 1);
        generator.Run();
        WriteAll({{base + suffixes[0], generator.Declarations(sourceName)},
                  {base + suffixes[1], generator.RowHeader(sourceName)},
                  {base + suffixes[2], generator.Rows(sourceName)},
                  {base + suffixes[3], generator.Members(sourceName)}});
    }
    catch (const Failure& failure)
    {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        for (const char* suffix : suffixes)
        {
            std::remove((base + suffix).c_str());
            std::remove((base + suffix + ".tmp").c_str());
        }
        return 1;
    }
    return 0;
}
