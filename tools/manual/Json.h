// Json: a value for the manual's facts file, written the way Python's
// json.dumps(value, indent=2, sort_keys=True, ensure_ascii=False) writes it,
// so that a script may load and write it back without a changed byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Whole numbers only: every number the manual quotes as a number is one;
// the others travel as the texts users read.
class Json {
public:
    Json() : type(Type::Null) {}
    Json(int64_t n) : type(Type::Number), number(n) {}
    Json(int32_t n) : type(Type::Number), number(n) {}
    Json(const char* s) : type(Type::String), text(s ? s : "") {}
    Json(const std::string& s) : type(Type::String), text(s) {}
    static Json array() { return Json(Type::Array); }
    static Json object() { return Json(Type::Object); }

    Json& push(const Json& item)
    {
        items.push_back(item);
        return *this;
    }
    Json& set(const std::string& key, const Json& value)
    {
        members[key] = value;
        return *this;
    }

    // The whole text with its final newline.
    std::string dump() const;

private:
    enum class Type { Null, Number, String, Array, Object };
    explicit Json(Type t) : type(t) {}
    void write(std::string& out, int depth) const;

    Type type;
    int64_t number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;   // byte order, as Python sorts ASCII keys
};
