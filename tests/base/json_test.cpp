#include "base/json_record.h"

#include "support/results.h"

#include <array>

namespace {

using namespace std::string_view_literals;
using support::message_of;
using support::must;
using testing::HasSubstr;

enum class Colour { Red, Green };
constexpr std::array<std::string_view, 2> json_names(Colour) {
    return {"red", "green"};
}

struct Block {
    std::uint8_t size = 0;
    std::optional<std::string> label;
    Colour colour = Colour::Green;
    std::vector<int> marks;

    static constexpr json::Record json_record{"Block", json::UnknownKeys::Refuse, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("size", self.size);
        field("label", self.label);
        field("colour", self.colour, json::Presence::Defaulted);
        field("marks", self.marks, json::Presence::OmittedWhenEmpty);
    }
};

struct Box {
    Block block;
    json::Value extra;

    static constexpr json::Record json_record{"Box"};
    static void json_fields(auto& self, auto& field) {
        field("extra", self.extra);
        field("block", self.block);
    }
};

TEST(Json, RefusesWhatALenientReaderWouldTake) {
    const std::pair<std::string_view, const char*> cases[] = {
        {R"({"size":1,"size":2})", "duplicate field `size`"},
        {R"({"size":21.0})", "expected u8"},
        {R"({"size":-1})", "expected u8"},
        {R"({"size":256})", "expected u8"},
        {R"({"size":"1"})", "expected u8"},
        {R"({"size":1,"colour":null})", "variant identifier"},
        {R"({"size":1,"colour":"Red"})", "unknown variant"},
        {R"({"size":1,"other":0})", "unknown field `other`"},
        {R"({"label":"x"})", "missing field `size`"},
        {"[1]", "missing field `label`"},
        {R"([1,null,"red",[],0])", "with 4 elements"},
        {"7", "expected struct Block"},
        {"{\"size\":1}\n x", "trailing characters at line 2 column 2"},
        {"{\"size\":1}\0x"sv, "control character"},
        {"{\"label\":\"\xff\"}", "syntax error"},
        {"", "unexpected end"},
    };
    for (const auto& [text, reason] : cases)
        EXPECT_THAT(message_of(json::from_text<Block>(text)), HasSubstr(reason)) << text;
    EXPECT_THAT(message_of(json::parse(std::string(100'000, '['))), HasSubstr("too deep"));
    EXPECT_THAT(message_of(json::from_text<Box>("[0,[1,null]]")), HasSubstr("expected struct Box"));
}

TEST(Json, WritesRecordsInDeclaredOrderAndOtherObjectsSorted) {
    const auto box = must(json::from_text<Box>(R"({"block":[3,"имя"],"ignored":1,"extra":{"b":-1,"a":[]}})"));
    EXPECT_EQ(json::compact(json::to_value(box)),
              R"({"extra":{"a":[],"b":-1},"block":{"size":3,"label":"имя","colour":"green"}})");
    EXPECT_EQ(json::pretty(json::Object{{"b", true}, {"a", 1}}), "{\n  \"a\": 1,\n  \"b\": true\n}");
}

TEST(Json, KeepsTheLastRepeatedKeyOnlyWhenAsked) {
    EXPECT_EQ(must(json::parse(R"({"a":1,"a":2})", json::RepeatedKeys::KeepLast))["a"].as_unsigned(), 2u);
}

} // namespace
