// The value syntax parser: what tree each text reads as, shown through the tree's rendering
// (texts quoted, so white space that belongs to a text is visible).
#include <gtest/gtest.h>

#include <string>

#include "data/formatter.h"

namespace {

// Feeds short texts to the value parser and compares the resulting trees in their rendered form.
// One table covers what is read, a second covers where reading stops, and the remaining tests
// cover lookup, nesting depth and reuse of a tree. Malformed text does not raise an error in these
// cases: the parser keeps what it could read, and "none" stands for no value at all.
struct ParseCase {
    const char* text;
    const char* tree;
};

TEST(Format, ReadsTextListsAndDictionaries) {
    // White space is skipped before a value but kept after bare text, so "[1 ,2]" yields "1 " and
    // "2". In quoted text a backslash is dropped only in front of a quote; otherwise it stays,
    // together with the character after it. Unclosed lists and quotes end with the text. A
    // dictionary entry without '=' is dropped, and a repeated key keeps its first place but takes
    // the last value.
    const ParseCase cases[] = {
        // Nothing to read.
        {"", "none"},
        {" \t\r\n", "none"},
        {"\xC2\xA0\xE3\x80\x80", "none"},  // no-break space and ideographic space
        // Bare text: up to the next , ] or }, white space before the delimiter included.
        {"abc", R"("abc")"},
        {"  abc ", R"("abc ")"},
        {"a=b[c\"d", R"("a=b[c\"d")"},
        {"1,2", R"("1")"},
        {"]x", R"("]x")"},  // the first character is always taken
        // Quoted text.
        {R"("a,b]}")", R"("a,b]}")"},
        {R"("a\"b")", R"("a\"b")"},
        {R"("a\qb")", R"("a\\qb")"},
        {R"("a\\"b")", R"("a\\\\")"},
        {R"("ab\)", R"("ab\\")"},
        {R"("runs to the end)", R"("runs to the end")"},
        {R"("")", R"("")"},
        // Lists.
        {"[1,2,3]", R"(["1","2","3"])"},
        {"[1, 2]", R"(["1","2"])"},
        {"[1 ,2]", R"(["1 ","2"])"},
        {"[1,2,]", R"(["1","2"])"},
        {"[]", "[]"},
        {"[ ]", "[]"},
        {"[[1,2],[3]]", R"([["1","2"],["3"]])"},
        {"[1,2", R"(["1","2"])"},
        {"[", "[none]"},
        {R"(["a,b",c])", R"(["a,b","c"])"},
        {"[{Id=1},{Id=2}]", R"([{"Id"="1"},{"Id"="2"}])"},
        {"[[],1]", R"([[],"1"])"},
        // Dictionaries.
        {"{Id=3, Time=0.5}", R"({"Id"="3","Time"="0.5"})"},
        {"{ Id = 5 }", R"({"Id"="5 "})"},
        {"{a=1,a=2}", R"({"a"="2"})"},
        {"{a=1,b=2,a=3}", R"({"a"="3","b"="2"})"},
        {"{}", "{}"},
        {"{ }", "{}"},
        {"{a=1,}", R"({"a"="1"})"},
        {"{a}", "{}"},
        {"{a=1,b}", R"({"a"="1"})"},
        {"{a=[1,2],b={c=3}}", R"({"a"=["1","2"],"b"={"c"="3"}})"},
        {R"({k="x=y"})", R"({"k"="x=y"})"},
    };
    for (const ParseCase& c : cases) {
        // The tree is a temporary, so it is rendered within the same expression, while it still
        // exists.
        EXPECT_EQ(Formatter::Format(c.text).Root().ToString(), c.tree) << "text: " << c.text;
    }
}

TEST(Format, EndIsAfterTheValueAndOneSeparator) {
    struct Case {
        const char* text;
        std::size_t begin;
        const char* tree;
        std::size_t end;
    };
    // In "[1] , x" the list ends at 3, then the space and the comma are passed, giving 5. Only one
    // separator is consumed, so "a,,b" stops at 2, in front of the second comma. A start beyond
    // the text counts as its end: 10 in "abc" gives 3.
    const Case cases[] = {
        {"1,2", 0, R"("1")", 2},  {"1,2", 2, R"("2")", 3}, {"[1] , x", 0, R"(["1"])", 5},
        {"a,,b", 0, R"("a")", 2}, {"   ", 0, "none", 3},   {"abc", 10, "none", 3},
    };
    for (const Case& c : cases) {
        std::size_t end = 0;
        const FormatTree tree = Formatter::Format(c.text, c.begin, end);
        EXPECT_EQ(tree.Root().ToString(), c.tree) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

TEST(Format, DictionaryLookupIsByExactKey) {
    const FormatTree tree = Formatter::Format("{Id=1, id=2}");
    EXPECT_EQ(tree.Root().Find("Id").text(), "1");
    EXPECT_EQ(tree.Root().Find("id").text(), "2");
    // Keys are case-sensitive, and an unknown key gives a none node that can still be queried.
    EXPECT_TRUE(tree.Root().Find("ID").IsNone());
}

TEST(Format, DeepNestingIsCutOffInsteadOfOverflowingTheStack) {
    const std::string deep(100000, '[');
    const FormatTree tree = Formatter::Format(deep);
    FormatNode node = tree.Root();
    int depth = 0;
    // Walks down through lists with exactly one element and counts them. The innermost permitted
    // list holds none in place of the next level, which ends the loop.
    while (node.kind() == FormatKind::List && node.size() == 1) {
        node = *node.begin();
        ++depth;
    }
    EXPECT_EQ(depth, FormatTree::kMaxDepth);
    EXPECT_TRUE(node.IsNone());
}

TEST(Format, ATreeParsedAgainReadsTheNewText) {
    FormatTree tree;
    // The first text is longer and contains an escaped quote, so leftovers from it would show in
    // the second result.
    tree.Parse(R"([{a="x\"y"},2])");
    tree.Parse("[3]");
    EXPECT_EQ(tree.Root().ToString(), R"(["3"])");
    const FormatTree copy = tree;
    EXPECT_EQ(copy.Root().ToString(), R"(["3"])");
}

}  // namespace
