// Messages from the page are read strictly: anything but the exact envelope
// is refused, and a service call's arguments may hold only known keys.

#include "shell/message.hpp"
#include "base/json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Covers the way of a page's call into the shell and the quoting of text on its way back.
// parse_call_message() checks the envelope and yields a CallMessage, or an error that names the
// broken rule. ArgumentReader then takes the arguments key by key into variables, and finish()
// reports the result, so it has to come after all the reads. The last test checks
// append_js_string_literal(), which quotes text for a script.
TEST(CallMessage, ReadsBothKinds) {
    auto invoke = shell::parse_call_message(R"({"kind":"invoke","id":7,"name":"scan_duplicates","args":{"x":[1]}})");
    ASSERT_TRUE(invoke);
    const auto& call = *invoke;
    EXPECT_EQ(call.kind, shell::CallMessage::Kind::invoke);
    EXPECT_EQ(call.id, 7U);
    EXPECT_EQ(call.name, "scan_duplicates");
    EXPECT_EQ(call.args.dump(), R"({"x":[1]})");

    // The keys may come in any order, and 0 is a valid id.
    auto service = shell::parse_call_message(R"({"args":{},"name":"path:join","id":0,"kind":"service"})");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->kind, shell::CallMessage::Kind::service);
}

TEST(CallMessage, RefusesAnythingElse) {
    // The second text is a part of the expected message. Each input breaks one rule, and nothing
    // is converted to make it fit: 1.5 is not rounded and "1" is not read as a number. The third
    // input lacks its last brace, so it fails as JSON before its keys are looked at.
    const std::pair<const char*, const char*> cases[] = {
        {"", "not a JSON object"},
        {"[1]", "not a JSON object"},
        {R"({"kind":"invoke","id":1,"name":"a","args":{})", "not a JSON object"},
        {R"({"kind":"invoke","id":1,"name":"a","args":{},"window":"main"})", "unknown key `window`"},
        {R"({"kind":"invoke","id":1,"name":"a"})", "missing key `args`"},
        {R"({"kind":"invoke","name":"a","args":{}})", "missing key `id`"},
        {R"({"kind":"eval","id":1,"name":"a","args":{}})", "`kind` must be"},
        {R"({"kind":"invoke","id":-1,"name":"a","args":{}})", "`id` must be a non-negative integer"},
        {R"({"kind":"invoke","id":1.5,"name":"a","args":{}})", "`id` must be a non-negative integer"},
        {R"({"kind":"invoke","id":"1","name":"a","args":{}})", "`id` must be a non-negative integer"},
        {R"({"kind":"invoke","id":1,"name":"","args":{}})", "`name` must be a non-empty string"},
        {R"({"kind":"invoke","id":1,"name":3,"args":{}})", "`name` must be a non-empty string"},
        {R"({"kind":"invoke","id":1,"name":"a","args":[]})", "`args` must be an object"},
        {R"({"kind":"invoke","id":1,"name":"a","args":null})", "`args` must be an object"},
    };
    for (const auto& [text, reason] : cases) {
        auto parsed = shell::parse_call_message(text);
        ASSERT_FALSE(parsed) << text;
        // Every refusal shares this condition and prefix, whichever rule was broken; only the rest
        // of the message differs.
        EXPECT_EQ(parsed.error().condition, tws::ErrorCondition::invalid_message) << text;
        EXPECT_TRUE(parsed.error().message.starts_with("invalid message: ")) << parsed.error().message;
        EXPECT_NE(parsed.error().message.find(reason), std::string::npos) << text << " -> " << parsed.error().message;
    }
}

TEST(CallMessage, RefusesDeepNestingBeforeBuildingIt) {
    // `levels` arrays or objects inside `args`, which is itself two deep.
    const auto nested = [](std::size_t levels, bool objects, bool closed = true) {
        // For example, two levels of arrays give "args":{"x":[[1]]}, which is four deep: the
        // envelope, args and the two arrays. With closed false all closing brackets are left out,
        // those of args and the envelope too.
        std::string inner;
        for (std::size_t i = 0; i < levels; ++i) {
            inner += objects ? R"({"a":)" : "[";
        }
        inner += "1";
        for (std::size_t i = 0; closed && i < levels; ++i) {
            inner += objects ? "}" : "]";
        }
        return R"({"kind":"invoke","id":1,"name":"a","args":{"x":)" + inner + (closed ? "}}" : "");
    };
    // The envelope and args use up two levels, so this many more reach the limit exactly, and one
    // more has to be refused.
    const std::size_t deepest_allowed = shell::max_message_depth - 2;
    for (const bool objects : {false, true}) {
        EXPECT_TRUE(shell::parse_call_message(nested(deepest_allowed, objects))) << objects;
        // The unclosed text is not valid JSON either, yet it must give the depth message and not
        // "not a JSON object". This shows that the depth is checked first, before a parser could
        // recurse 100,000 levels down.
        for (const auto& text :
             {nested(deepest_allowed + 1, objects), nested(100'000, objects), nested(100'000, objects, false)}) {
            auto parsed = shell::parse_call_message(text);
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error().message, "invalid message: message nested too deeply");
        }
    }
}

TEST(CallMessage, CountsNoBracketInsideAString) {
    // A report's text may hold any number of brackets, quotes and backslashes.
    const std::string text = std::string(100'000, '[') + "\"]{\\" + std::string(100'000, '{') + "\\\"";
    tws::Json message{{"kind", "service"}, {"id", 1}, {"name", "fs:write_text_file"}, {"args", {{"contents", text}}}};
    auto parsed = shell::parse_call_message(message.dump());
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->args["contents"], text);

    // In the first text the quote after the bracket is escaped, so the string never ends. In the
    // second the backslash itself is escaped, so the string does end and one closing brace is left
    // over. Both must fail as bad JSON, not as nested too deeply.
    for (const char* broken : {R"({"kind":"invoke","id":1,"name":"a","args":{"x":"[\"}})",
                               R"({"kind":"invoke","id":1,"name":"a","args":{"x":"\\"}}})"}) {
        auto refused = shell::parse_call_message(broken);
        ASSERT_FALSE(refused) << broken;
        EXPECT_EQ(refused.error().message, "invalid message: not a JSON object") << broken;
    }
}

TEST(CallMessage, TakesSideTextsOnlyIntoNullArguments) {
    // Left open after the comma: each case adds the last argument and the two closing braces.
    const std::string envelope = R"({"kind":"service","id":3,"name":"fs:write_text_file","args":{"path":"/r.csv",)";
    // The length 5 is given because the literal contains a NUL, where the string would otherwise
    // end after "a". Side texts have to arrive unchanged, whatever bytes they hold.
    const std::string text = std::string("a\0\"b\n", 5) + std::string(70'000, 'x');
    auto filled = shell::parse_call_message(envelope + R"("contents":null}})", {{"contents", text}});
    ASSERT_TRUE(filled) << filled.error().message;
    EXPECT_EQ(filled->args["contents"], text);
    EXPECT_EQ(filled->args["path"], "/r.csv");

    // A side text fills a null and never replaces a value. In order: the key does not exist, it
    // already has a text, the first of two texts has filled it so that the second finds no null,
    // and path already has a value.
    const std::pair<const char*, std::vector<shell::SideText>> refused[] = {
        {R"("contents":null}})", {{"data", "x"}}},
        {R"("contents":"inline"}})", {{"contents", "x"}}},
        {R"("contents":null}})", {{"contents", "x"}, {"contents", "y"}}},
        {R"("contents":null}})", {{"path", "/elsewhere"}}},
    };
    for (const auto& [args, side] : refused) {
        auto parsed = shell::parse_call_message(envelope + args, side);
        ASSERT_FALSE(parsed) << args;
        // The last side text is the one refused in every case; with two for the same key, the
        // first goes in and the second fails.
        EXPECT_EQ(parsed.error().message,
                  "invalid message: text `" + side.back().key + "` has no null argument to fill")
            << args;
    }
}

TEST(ArgumentReader, AcceptsKnownKeysAndLeavesAbsentOptionalOnes) {
    const auto args = tws::Json::parse(R"({"path":"/a","recursive":true,"title":null})");
    shell::ArgumentReader reader(args, "fs:mkdir");
    // The variables start with values that can be told apart from anything read. An optional key,
    // marked by false as the last argument, leaves its variable alone when it is missing, like
    // parts, or null, like title.
    std::string path;
    bool recursive = false;
    std::string title = "default";
    std::vector<std::string> parts{"kept"};
    EXPECT_TRUE(reader.string("path", path));
    EXPECT_TRUE(reader.boolean("recursive", recursive));
    EXPECT_TRUE(reader.string("title", title, false));
    EXPECT_TRUE(reader.string_list("parts", parts, false));
    const tws::Status read = reader.finish();
    EXPECT_TRUE(read) << read.error().message;
    EXPECT_EQ(path, "/a");
    EXPECT_TRUE(recursive);
    EXPECT_EQ(title, "default");
    EXPECT_EQ(parts, std::vector<std::string>{"kept"});
}

TEST(ArgumentReader, RefusesUnknownMissingAndMistypedKeys) {
    struct Case {
        const char* args;
        const char* error;
    };
    // The unknown key shows up although both reads succeed: finish() compares the keys that are
    // there with those that were asked for. An array fails as a whole, not with a missing path.
    const Case cases[] = {
        {R"({"path":"/a","mode":"777"})", "invalid args for `fs:mkdir`: unknown key `mode`"},
        {R"({})", "invalid args for `fs:mkdir`: missing key `path`"},
        {R"({"path":5})", "invalid args for `fs:mkdir`: `path` must be a string"},
        {R"({"path":"/a","recursive":"yes"})", "invalid args for `fs:mkdir`: `recursive` must be a boolean"},
        {R"([])", "invalid args for `fs:mkdir`: the arguments are not a JSON object"},
    };
    for (const Case& c : cases) {
        const auto args = tws::Json::parse(c.args);
        shell::ArgumentReader reader(args, "fs:mkdir");
        std::string path;
        bool recursive = false;
        // The results of the reads are ignored here, as a caller may do: the reader keeps the
        // failure, and finish() returns it even if later reads succeed.
        reader.string("path", path);
        reader.boolean("recursive", recursive, false);
        const tws::Status read = reader.finish();
        ASSERT_FALSE(read) << c.args;
        EXPECT_EQ(read.error(), (tws::Error{c.error, tws::ErrorCondition::invalid_arguments})) << c.args;
    }
    const auto list = tws::Json::parse(R"({"parts":["a",1]})");
    shell::ArgumentReader list_reader(list, "path:join");
    std::vector<std::string> parts;
    // A list with one wrong element fails as a whole, both at the read and in finish().
    EXPECT_FALSE(list_reader.string_list("parts", parts));
    const tws::Status read = list_reader.finish();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "invalid args for `path:join`: `parts` must be an array of strings");
}

// Event envelopes reach the page as JSON text inside a string literal: what
// would end or bend the literal is escaped, everything else is kept as it is.
TEST(JsStringLiteral, EscapesWhatWouldEndOrBendTheLiteral) {
    // U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9. The euro sign shares their first byte
    // and the dash their first two, so all three must be compared before anything is escaped. A
    // text that ends on a lone E2 must not be read past its end. Double quotes stay as they are,
    // since the literal uses single ones.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "''"},
        {R"({"name":"plain"})", R"('{"name":"plain"}')"},
        {"it's", R"('it\'s')"},
        {R"(a\b "\"")", R"('a\\b "\\""')"},
        {"line\nbreak\r", R"('line\nbreak\r')"},
        {"\xE2\x80\xA8 and \xE2\x80\xA9", R"('\u2028 and \u2029')"},
        {"\xE2\x82\xAC \xC3\xA9 \xE2\x80\x94", "'\xE2\x82\xAC \xC3\xA9 \xE2\x80\x94'"},  // other text kept
        {"ends on \xE2", "'ends on \xE2'"},
    };
    for (const auto& [text, literal] : cases) {
        // Starts with some text to show that the function appends and leaves what is already
        // there.
        std::string out = "x=";
        tws::append_js_string_literal(out, text);
        EXPECT_EQ(out, "x=" + literal) << text;
    }
}

}  // namespace
