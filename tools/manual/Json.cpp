/*
 * Writes a Json tree as indented text. dump starts the recursive write at depth 0 and adds the
 * final newline. write walks each value and nests arrays and objects two spaces deeper per level.
 * quote escapes every string and object key.
 */
#include "tools/manual/Json.h"

#include <cstdio>
#include <iterator>

namespace {

void quote(std::string& out, const std::string& s)
{
    out += '"';
    // Reading bytes as unsigned keeps UTF-8 bytes of 0x80 and above out of the control-character
    // test, so they pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);   // UTF-8 passes as it is
            }
        }
    }
    out += '"';
}

// Two spaces per level: depth 3 gives six spaces.
void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

}  // namespace

std::string Json::dump() const
{
    std::string out;
    write(out, 0);
    out += '\n';
    return out;
}

void Json::write(std::string& out, int depth) const
{
    switch (type) {
    case Type::Null:
        out += "null";
        break;
    case Type::Number:
        // Numbers are always whole, so to_string prints them without a decimal point.
        out += std::to_string(number);
        break;
    case Type::String:
        quote(out, text);
        break;
    case Type::Array:
        if (items.empty()) {
            out += "[]";
            break;
        }
        out += "[\n";
        for (size_t i = 0; i < items.size(); ++i) {
            indent(out, depth + 1);
            items[i].write(out, depth + 1);
            // Every item but the last is followed by a comma; the closing bracket then goes back
            // to the parent's indent.
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        indent(out, depth);
        out += ']';
        break;
    case Type::Object:
        if (members.empty()) {
            out += "{}";
            break;
        }
        out += "{\n";
        // Keys come out in std::map order. {"a": 1} at depth 0 becomes an opening brace, a line
        // with two spaces, "a": 1, and a closing brace on its own line.
        for (auto m = members.begin(); m != members.end(); ++m) {
            indent(out, depth + 1);
            quote(out, m->first);
            out += ": ";
            m->second.write(out, depth + 1);
            out += std::next(m) != members.end() ? ",\n" : "\n";
        }
        indent(out, depth);
        out += '}';
        break;
    }
}
