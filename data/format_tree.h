// FormatTree: the untyped result of reading the value syntax of table cells, before the values
// are converted to any type. A parsed value is text (numbers stay text here), a list of values,
// a dictionary from text keys to values (in order of first insertion; a repeated key replaces
// the value in place) or none.
//
// The syntax: `[a,b]` is a list, `{k=v,k2=v2}` a dictionary, `"..."` quoted text in which \" is
// a quote, anything else bare text up to the next `,`, `]` or `}`. Reading never fails:
// unclosed quotes, brackets and braces end at the end of the text, and text after the first
// value is ignored. Positions are byte offsets into UTF-8 text.
//
// Limits: nesting deeper than kMaxDepth lists and dictionaries is cut off as if the text ended
// there, so no input can exhaust the stack.
//
// All nodes live in one vector linked by index and texts are offsets into a copy of the
// source, so a tree that is parsed into again reuses its storage and reading a cell allocates
// nothing once the tree has grown to the size of the largest cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class FormatKind : std::uint8_t { None, Text, List, Dictionary };

class FormatTree;

// A view of one value inside a FormatTree; valid while the tree is not parsed into again.
class FormatNode {
public:
    FormatNode() = default;

    FormatKind kind() const;
    bool IsNone() const { return kind() == FormatKind::None; }
    // The text of a text value; empty otherwise.
    std::string_view text() const;
    // The key this value is stored under in its dictionary; empty otherwise.
    std::string_view key() const;
    // Items of a list or entries of a dictionary.
    std::size_t size() const;
    // The value stored under exactly `name` in a dictionary; a none node when there is none.
    FormatNode Find(std::string_view name) const;

    // A readable rendering, for messages and tests: texts quoted, none as `none`, e.g.
    // ["1",{"Id"="3"},none].
    std::string ToString() const;
    // Text as ToString shows it: in quotes, with \ before every quote and backslash.
    static std::string Quote(std::string_view text);

    class Iterator {
    public:
        Iterator(const FormatTree* tree, std::size_t index) : tree_(tree), index_(index) {}
        FormatNode operator*() const { return FormatNode(tree_, index_); }
        Iterator& operator++();
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const FormatTree* tree_;
        std::size_t index_;
    };
    // Items of a list or entry values of a dictionary, in order.
    Iterator begin() const;
    Iterator end() const;

private:
    friend class FormatTree;
    FormatNode(const FormatTree* tree, std::size_t index) : tree_(tree), index_(index) {}

    const FormatTree* tree_ = nullptr;
    std::size_t index_ = 0;
};

class FormatTree {
public:
    static constexpr int kMaxDepth = 200;

    // Reads one value of `text` starting at `begin`. Returns the position just after the value
    // and after one following `,`, if any.
    std::size_t Parse(std::string_view text, std::size_t begin = 0);
    // Reads `open` + `text` + `close` as one value, as a table cell that must be a list or a
    // dictionary is read, without building that text first.
    void ParseEnclosed(char open, std::string_view text, char close);
    FormatNode Root() const { return FormatNode(this, root_); }

private:
    friend class FormatNode;
    friend class FormatParser;

    static constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);

    // A stretch of source_ (or, for quoted text that held \", of unescaped_).
    struct Span {
        std::size_t begin = 0;
        std::size_t length = 0;
        bool unescaped = false;
    };
    struct Node {
        FormatKind kind = FormatKind::None;
        Span text;
        Span key;
        std::size_t count = 0;
        std::size_t firstChild = kNoNode;
        std::size_t lastChild = kNoNode;
        std::size_t next = kNoNode;
    };

    std::string_view View(const Span& span) const {
        return std::string_view(span.unescaped ? unescaped_ : source_)
            .substr(span.begin, span.length);
    }

    std::size_t ParseSource(std::size_t begin);

    std::string source_;
    std::string unescaped_;
    std::vector<Node> nodes_;
    std::size_t root_ = kNoNode;
};

inline FormatKind FormatNode::kind() const {
    return tree_ && index_ != FormatTree::kNoNode ? tree_->nodes_[index_].kind : FormatKind::None;
}
