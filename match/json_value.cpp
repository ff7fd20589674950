// The JSON reader (see json_value.h): recursive descent over the text, with
// a depth bound so that no input can exhaust the stack.
#include "match/json_value.h"

#include "core/hex_digit.h"
#include "web/json_documents.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns a text into a tree of json_value, and a string back into quoted JSON. json_parse clears
// the result and runs one parser over the text; value looks at the next character and hands over
// to the method for that kind, and object and array call value again for what they hold. All of
// them share one position, which moves forward past what has been read, and one fault text, which
// goes to the caller when a method returns false. Blanks are skipped between tokens by the
// callers, so each method starts right on its first character.
constexpr int MAX_DEPTH = 64;

class parser {
public:
    // Keeps a reference, not a copy, so the text must outlive the parser.
    explicit parser(const std::string& t) : text(t) {}

    bool document(json_value& out, std::string& error)
    {
        space();
        if (!value(out, 0)) {
            error = fault;
            return false;
        }
        space();
        // One document is one value: for "1 2" the value ends after the 1, and the 2 is reported
        // here.
        if (at < text.size()) {
            error = where() + "text after the end of the document";
            return false;
        }
        return true;
    }

private:
    const std::string& text;
    size_t at = 0;
    std::string fault;

    std::string where() const
    {
        int line = 1, column = 1;
        for (size_t i = 0; i < at && i < text.size(); i++) {
            if (text[i] == '\n') {
                line++;
                column = 1;
            } else {
                column++;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    }

    bool fail(const char* what)
    {
        // The first fault is kept, with the position where it arose. The result is false in every
        // case, so callers can return it directly.
        if (fault.empty())
            fault = where() + what;
        return false;
    }

    void space()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
            at++;
    }

    bool word(const char* w)
    {
        const size_t n = std::strlen(w);
        // compare cuts the range off at the end of the text, so a shorter rest is simply unequal.
        // The position moves only on a match, which lets value try one word after another.
        if (text.compare(at, n, w) != 0)
            return false;
        at += n;
        return true;
    }

    bool value(json_value& out, int depth)
    {
        // The document is at depth 0 and each container adds one, so 65 arrays inside one another
        // are read and the 66th is refused.
        if (depth > MAX_DEPTH)
            return fail("nested too deeply");
        if (at >= text.size())
            return fail("the document ends where a value belongs");
        const char c = text[at];
        if (c == '{')
            return object(out, depth);
        if (c == '[')
            return array(out, depth);
        if (c == '"') {
            out.type = json_value::kind::string;
            return string(out.text);
        }
        for (const bool b : {true, false}) {
            if (word(b ? "true" : "false")) {
                out.type = json_value::kind::boolean;
                out.flag = b;
                return true;
            }
        }
        if (word("null")) {
            out.type = json_value::kind::null;
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return number(out);
        return fail("not a JSON value");
    }

    bool object(json_value& out, int depth)
    {
        out.type = json_value::kind::object;
        at++;
        space();
        if (at < text.size() && text[at] == '}') {
            at++;
            return true;
        }
        for (;;) {
            space();
            if (at >= text.size() || text[at] != '"')
                return fail("a quoted key belongs here");
            std::string key;
            if (!string(key))
                return false;
            // A repeated key is an error rather than a silent choice between two values. The check
            // needs out to start without members, which holds because every value is read into a
            // fresh json_value.
            if (out.member(key))
                return fail(("the key \"" + key + "\" is given twice").c_str());
            space();
            if (at >= text.size() || text[at] != ':')
                return fail("a colon belongs after the key");
            at++;
            space();
            json_value v;
            if (!value(v, depth + 1))
                return false;
            out.members.push_back({std::move(key), std::move(v)});
            space();
            if (at < text.size() && text[at] == ',') {
                at++;
                // After a comma the loop insists on another key, so {"a":1,} is refused at the
                // brace.
                continue;
            }
            if (at < text.size() && text[at] == '}') {
                at++;
                return true;
            }
            return fail("a comma or a closing brace belongs here");
        }
    }

    bool array(json_value& out, int depth)
    {
        out.type = json_value::kind::array;
        at++;
        space();
        if (at < text.size() && text[at] == ']') {
            at++;
            return true;
        }
        for (;;) {
            space();
            json_value v;
            // A closing bracket is no value, so a trailing comma as in [1,] fails here.
            if (!value(v, depth + 1))
                return false;
            out.items.push_back(std::move(v));
            space();
            if (at < text.size() && text[at] == ',') {
                at++;
                continue;
            }
            if (at < text.size() && text[at] == ']') {
                at++;
                return true;
            }
            return fail("a comma or a closing bracket belongs here");
        }
    }

    bool number(json_value& out)
    {
        const size_t start = at;
        if (text[at] == '-')
            at++;
        // Steps over a run of digits and tells whether there was at least one, so "-", "1." and
        // "1e" are all refused.
        auto digits = [this] {
            const size_t from = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                at++;
            return at > from;
        };
        if (!digits())
            return fail("a number needs digits");
        if (at < text.size() && text[at] == '.') {
            at++;
            if (!digits())
                return fail("a number needs digits after its point");
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            at++;
            if (at < text.size() && (text[at] == '+' || text[at] == '-'))
                at++;
            if (!digits())
                return fail("a number needs digits in its exponent");
        }
        out.type = json_value::kind::number;
        // Only the scanned piece goes to strtod, which by itself would also take forms such as
        // "inf" or hex. "1.5e3" gives 1500.
        out.number = std::strtod(text.substr(start, at - start).c_str(), nullptr);
        return true;
    }

    bool unicode_escape(unsigned& code)
    {
        // Checked before the loop, so text[at + i] stays inside the text.
        if (at + 4 > text.size())
            return fail("a \\u escape needs four hex digits");
        code = 0;
        for (int i = 0; i < 4; i++) {
            const int d = hex_digit_value(text[at + i]);
            if (d < 0)
                return fail("a \\u escape needs four hex digits");
            // Each digit shifts the earlier ones up by four bits: 0041 runs through 0, 0, 4 and
            // ends at 65.
            code = code * 16 + static_cast<unsigned>(d);
        }
        at += 4;
        return true;
    }

    // Appends the code as one to four bytes, six bits in each byte after the first: 0xE9 becomes
    // C3 A9.
    static void utf8(unsigned code, std::string& out)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Appends to out, so the caller passes an empty string; the position must be on the opening
    // quotation mark.
    bool string(std::string& out)
    {
        at++; // the opening quotation mark
        for (;;) {
            if (at >= text.size())
                return fail("a string is not closed");
            const char c = text[at++];
            if (c == '"')
                return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character stands in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= text.size())
                return fail("a string is not closed");
            const char e = text[at++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = 0;
                if (!unicode_escape(code))
                    return false;
                // Codes above 0xFFFF come as two escapes, each carrying ten bits: D83D and DE00
                // give 0x10000 + 0xF400 + 0x200 = 0x1F600, written as four bytes.
                if (code >= 0xD800 && code < 0xDC00 && text.compare(at, 2, "\\u") == 0) {
                    at += 2;
                    unsigned low = 0;
                    if (!unicode_escape(low))
                        return false;
                    if (low >= 0xDC00 && low < 0xE000)
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                utf8(code, out);
                break;
            }
            default:
                return fail("an unknown escape in a string");
            }
        }
    }
};

} // namespace

// Searches in document order and gives null when the key is absent. The pointer leads into
// members, so it holds only while that vector is unchanged.
const json_value* json_value::member(const std::string& key) const
{
    for (const auto& m : members)
        if (m.key == key)
            return &m.value;
    return nullptr;
}

bool json_parse(const std::string& text, json_value& out, std::string& error)
{
    // The parser appends to members, items and text, so leftovers of an earlier parse would mix
    // with the new document. After a failure out may hold the part read so far.
    out = json_value{};
    return parser(text).document(out, error);
}

std::string json_quote(const std::string& s)
{
    std::string out = "\"";
    // Adds to the end of out, which is why the opening quotation mark is put there first.
    append_json_escaped(out, s);
    return out + "\"";
}
