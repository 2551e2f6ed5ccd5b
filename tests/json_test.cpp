// The page's module answers every call in JSON, quoting what a player typed in its
// refusals: whatever the bytes, the answer must parse, and give back the text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "json.h"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Long texts are compared by where they first differ.
::testing::AssertionResult SameText(const std::string& read, const std::string& expected)
{
    if (read == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < read.size() && at < expected.size() && read[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << "byte " << at << " differs (" << read.size() << " bytes read, "
                                         << expected.size() << " expected): read '" << read.substr(at, 16)
                                         << "', expected '" << expected.substr(at, 16) << "'";
}

// An answer holding the text as a key, a value and an item of a list.
std::string Answer(const std::string& text)
{
    Json json;
    json.BeginObject().Key(text).String(text).Key("list").BeginArray();
    json.String(text).Number(-1).Null().Bool(true).EndArray().EndObject();
    return json.Text();
}

struct Case {
    const char* name;
    std::string given;
    std::string read;  // what the page reads back
};

// Every control byte, NUL included.
std::string Controls()
{
    std::string out;
    for (int byte = 0; byte < 0x20; ++byte)
        out += static_cast<char>(byte);
    return out + '\x7f';
}

const std::string kAwkward = "\"\\ \\u0000 \\\" </script> " + Controls() + " 数字を変える \xF0\x9F\x8E\xB2";

const Case kCases[] = {
    {"empty", "", ""},
    {"quote", "\"", "\""},
    {"backslash", "\\", "\\"},
    {"escapes written out", "\\u0000\\n\\\"", "\\u0000\\n\\\""},
    {"control bytes", Controls(), Controls()},
    {"Japanese", "数字を変える、１２", "数字を変える、１２"},
    {"four bytes", "\xF0\x9F\x8E\xB2", "\xF0\x9F\x8E\xB2"},
    {"lone continuation byte", "a\x80z", "a" + kReplacement + "z"},
    {"bytes no character starts with", "\xC0\xC1\xF5\xFF", Repeat(kReplacement, 4)},
    {"overlong two bytes", "\xC0\xAF", Repeat(kReplacement, 2)},
    {"overlong three bytes", "\xE0\x80\xAF", Repeat(kReplacement, 3)},
    {"surrogate", "\xED\xA0\x80", Repeat(kReplacement, 3)},
    {"past U+10FFFF", "\xF4\x90\x80\x80", Repeat(kReplacement, 4)},
    {"cut short", "\xE6\x95z", kReplacement + "z"},
    {"cut at the end", "a\xF0\x9F\x8E", "a" + kReplacement},
    {"megabytes", Repeat(kAwkward, 12000), Repeat(kAwkward, 12000)},
};

TEST(Json, EveryAnswerParsesAndGivesTheTextBack)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        nlohmann::json parsed;
        ASSERT_NO_THROW(parsed = nlohmann::json::parse(Answer(c.given)));
        ASSERT_TRUE(parsed.is_object());
        ASSERT_EQ(parsed.size(), 2U);
        std::string key;
        for (const auto& item : parsed.items()) {
            if (item.key() != "list")
                key = item.key();
        }
        EXPECT_TRUE(SameText(key, c.read)) << "the key";
        ASSERT_TRUE(parsed[key].is_string());
        EXPECT_TRUE(SameText(parsed[key], c.read)) << "the value";
        const nlohmann::json& list = parsed["list"];
        ASSERT_TRUE(list.is_array() && list.size() == 4 && list[0].is_string());
        EXPECT_TRUE(SameText(list[0], c.read)) << "the item of the list";
        EXPECT_EQ(list[1], -1);
        EXPECT_TRUE(list[2].is_null());
        EXPECT_EQ(list[3], true);
    }
}

TEST(Json, RandomBytesParseAndKeepWhatIsUtf8)
{
    std::mt19937 random(2001);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same bytes every run
    std::string bytes(1 << 20, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    nlohmann::json parsed;
    ASSERT_NO_THROW(parsed = nlohmann::json::parse(Answer(bytes)));
    const std::string read = parsed["list"][0];
    EXPECT_GT(read.size(), bytes.size() / 2);
    // Once read, the text is UTF-8, and goes through unchanged.
    EXPECT_TRUE(SameText(nlohmann::json::parse(Answer(read))["list"][0], read));
}

}  // namespace
