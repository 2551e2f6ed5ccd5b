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

    // Any bytes: what is not UTF-8 becomes U+FFFD, one for each longest start of a
    // sequence that goes wrong, as a browser's TextDecoder reads it. A JSON text must be
    // UTF-8, and so the answer always parses, whatever text it quotes.
    Json& String(std::string_view value)
    {
        Separate();
        text_ += '"';
        for (std::size_t at = 0; at < value.size();) {
            const auto byte = static_cast<unsigned char>(value[at]);
            if (byte == '"' || byte == '\\') {
                text_ += '\\';
                text_ += value[at++];
            } else if (byte < 0x20 || byte == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                text_ += escaped;
                ++at;
            } else {
                bool wellFormed = false;
                const std::size_t length = Sequence(value, at, wellFormed);
                if (wellFormed)
                    text_.append(value, at, length);
                else
                    text_ += "\xEF\xBF\xBD";
                at += length;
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

    // How many bytes from value[at] one character, or one U+FFFD, takes: the lead byte
    // and each byte after it in the range its place allows (Unicode's table 3-7), up to
    // the length the lead announces or the first byte out of range. The second byte's
    // range depends on the lead, so that overlong forms, surrogates and values past
    // U+10FFFF are never well formed. A lead no character starts with takes one byte.
    static std::size_t Sequence(std::string_view value, std::size_t at, bool& wellFormed)
    {
        const auto lead = static_cast<unsigned char>(value[at]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
            length = 3;
        else if (lead >= 0xf0 && lead <= 0xf4)
            length = 4;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
        else if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
        if (length == 0) {
            wellFormed = false;
            return 1;
        }
        std::size_t taken = 1;
        for (; taken < length && at + taken < value.size(); ++taken) {
            const auto next = static_cast<unsigned char>(value[at + taken]);
            if (next < low || next > high)
                break;
            low = 0x80;
            high = 0xbf;
        }
        wellFormed = taken == length;
        return taken;
    }

    std::string text_;
    bool fresh_ = true;
};

#endif
