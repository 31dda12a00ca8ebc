// UriList: the pieces of dropped data that need no display, as plain
// functions over strings: choosing between the source's types, file names
// out of a text/uri-list, and UTF-8 text in the ANSI code page the widgets
// take (Latin-1 here).
#pragma once

#include <string>
#include <vector>

// Which of the source's types a drop takes, by the source's own order of
// preference: a file list when a file list comes before any text, text
// otherwise, as the Windows target takes text first where a source offers
// both as equals. Answers the index into `types`, or -1 when none can be had.
// `types` are the type names in the source's order.
int chooseDropType(const std::vector<std::string>& types);
bool isTextType(const std::string& type);
bool isFileListType(const std::string& type);

// The local file names of a text/uri-list: comment lines and URIs that are
// not local files are left out, percent escapes decoded. `host` is this
// machine's name, which a file URI may carry.
std::vector<std::string> filesOfUriList(const std::string& list, const std::string& host);

// UTF-8 in Latin-1: characters beyond it become '?', and so does a broken
// sequence, byte by byte.
std::string utf8ToLatin1(const std::string& text);
// And back, for text we hand out.
std::string latin1ToUtf8(const std::string& text);
