/*
 * Serves a drop target: it tells the text and file-list types apart among those offered, picks the
 * one to accept, turns a text/uri-list into local paths, and converts text between UTF-8 and
 * Latin-1. chooseDropType builds on isTextType and isFileListType, and filesOfUriList uses
 * percentDecode to turn each path's escapes back into bytes.
 */
#include "toolkit/x11/UriList.h"

#include <cstdint>

bool isTextType(const std::string& type)
{
    return type == "UTF8_STRING" || type == "text/plain;charset=utf-8" || type == "text/plain" ||
           type == "STRING" || type == "TEXT";
}

bool isFileListType(const std::string& type) { return type == "text/uri-list"; }

// Returns an index into types, or -1 when none is text or a file list. The file list wins only
// when it stands before every text type: for {"STRING", "text/uri-list", "UTF8_STRING"} the list
// at 1 follows STRING at 0, so the text order picks UTF8_STRING and the result is 2.
int chooseDropType(const std::vector<std::string>& types)
{
    // Among the text types the most exact one wins, wherever it stands.
    static const char* const kTextOrder[] = {"UTF8_STRING", "text/plain;charset=utf-8",
                                             "text/plain", "STRING", "TEXT"};
    int firstText = -1, files = -1;
    for (size_t i = 0; i < types.size(); ++i) {
        if (firstText < 0 && isTextType(types[i]))
            firstText = static_cast<int>(i);
        if (files < 0 && isFileListType(types[i]))
            files = static_cast<int>(i);
    }
    if (files >= 0 && (firstText < 0 || files < firstText))
        return files;
    for (const char* wanted : kTextOrder) {
        for (size_t i = 0; i < types.size(); ++i) {
            if (types[i] == wanted)
                return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// False for an escape that is cut short or not hexadecimal, or one that
// stands for a NUL: such a name cannot be a path.
bool percentDecode(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.push_back(in[i]);
            continue;
        }
        // Both hex digits must lie inside the string: a trailing "%4" makes i + 2 reach the size.
        if (i + 2 >= in.size())
            return false;
        const int high = hexValue(in[i + 1]), low = hexValue(in[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // "%20", for example, gives 2 * 16 + 0 = 32, a space.
        const char c = static_cast<char>(high * 16 + low);
        if (c == 0)
            return false;
        out.push_back(c);
        // With the loop's own increment this steps over all three characters of the escape.
        i += 2;
    }
    return true;
}

}  // namespace

std::vector<std::string> filesOfUriList(const std::string& list, const std::string& host)
{
    std::vector<std::string> files;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(at, end - at);
        // Past the newline; on the last line this runs beyond the size and ends the loop.
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == 0))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::string scheme = "file://";
        if (line.size() < scheme.size() || line.compare(0, scheme.size(), scheme) != 0)
            continue;
        std::string rest = line.substr(scheme.size());
        // file:///path, file://localhost/path or file://<this host>/path.
        const size_t slash = rest.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string authority = rest.substr(0, slash);
        if (!authority.empty() && authority != "localhost" && authority != host)
            continue;
        std::string path;
        // The decoded path keeps its leading slash. A bad escape drops only this entry.
        if (!percentDecode(rest.substr(slash), path))
            continue;
        files.push_back(path);
    }
    return files;
}

// Each character above U+00FF becomes one '?', and so does each unknown lead byte or sequence cut
// short. Only the lead byte of a bad sequence is consumed, so the bytes after it are read again.
// C3 A9 gives 3 << 6 | 0x29 = 0xE9.
std::string utf8ToLatin1(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        int length = 0;
        uint32_t code = 0;
        if ((c & 0xe0) == 0xc0) {
            length = 2;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4;
            code = c & 0x07;
        } else {
            out.push_back('?');
            ++i;
            continue;
        }
        // The whole sequence must fit before its continuation bytes are read.
        bool whole = i + length <= text.size();
        for (int k = 1; whole && k < length; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xc0) != 0x80)
                whole = false;
            else
                code = (code << 6) | (n & 0x3f);
        }
        if (!whole) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(code <= 0xff ? static_cast<char>(code) : '?');
        i += length;
    }
    return out;
}

std::string latin1ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            // 0xE9 becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}
