#ifndef TESSAVRO_PAGE_JSON_H
#define TESSAVRO_PAGE_JSON_H

// A JSON text written front to back: each call adds one piece where the last
// one ended, with the commas, quotes and escapes JSON wants. Objects and
// arrays are closed by the same writer that opened them.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class Json {
public:
    Json& BeginObject() { return Open('{'); }
    Json& EndObject() { return Close('}'); }
    Json& BeginArray() { return Open('['); }
    Json& EndArray() { return Close(']'); }

    Json& Key(std::string_view name)
    {
        String(name);
        text_ += ':';
        fresh_ = true;  // the value comes without a comma
        return *this;
    }

    Json& String(std::string_view value)
    {
        Separate();
        text_ += '"';
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (byte < 0x20 || byte == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                text_ += escaped;
            } else {
                text_ += c;
            }
        }
        text_ += '"';
        return *this;
    }

    // Whole numbers only: the page reads them as doubles, exact up to 2^53.
    Json& Number(std::int64_t value)
    {
        Separate();
        text_ += std::to_string(value);
        return *this;
    }

    Json& Bool(bool value)
    {
        Separate();
        text_ += value ? "true" : "false";
        return *this;
    }

    Json& Null()
    {
        Separate();
        text_ += "null";
        return *this;
    }

    const std::string& Text() const { return text_; }

private:
    Json& Open(char bracket)
    {
        Separate();
        text_ += bracket;
        fresh_ = true;
        return *this;
    }

    Json& Close(char bracket)
    {
        text_ += bracket;
        fresh_ = false;
        return *this;
    }

    // A comma before every piece but the first of an object or array, or a key's value.
    void Separate()
    {
        if (!fresh_)
            text_ += ',';
        fresh_ = false;
    }

    std::string text_;
    bool fresh_ = true;
};

#endif
