/*
 * Copies text into a JSON string body byte by byte, passing whole UTF-8 sequences through
 * unchanged and escaping what JSON does not allow raw. The caller writes the surrounding quotes,
 * and earlier content of the output stays.
 */
#include "core/json_text.h"

#include "core/utf8.h"

namespace {
void append_byte_escape(std::string& out, unsigned char b)
{
    constexpr char HEX[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', '0', '0', HEX[b >> 4], HEX[b & 15]};
    out.append(escape, sizeof escape);
}
} // namespace

void append_json_escaped(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            std::size_t n = utf8_sequence_length(text, i);
            if (n > 0)
                out.append(text.substr(i, n));
            else
                append_byte_escape(out, b); // not UTF-8: the byte as the character of its value
            // A bad byte advances by one, so the loop always moves on and a valid sequence right
            // after it is still found.
            i += n > 0 ? n : 1;
            continue;
        }
        switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (b < 0x20)
                append_byte_escape(out, b);
            else
                out += static_cast<char>(b);
        }
        i++;
    }
}
