/*
 * Turns text into a flat vector of nodes linked by index, by recursive descent, then gives read
 * access to it. Parse and ParseEnclosed fill the tree's source text and hand over to ParseSource,
 * which clears the old result and lets a FormatParser append nodes as it meets values. Node texts
 * and keys are spans into the source, or into a second buffer for quoted text that contained an
 * escaped quote. Malformed text is never rejected: what is missing becomes a None node or ends
 * early. FormatNode walks the links through its tree pointer, so parsing again makes nodes and
 * views obtained earlier stale.
 */
#include "data/format_tree.h"

#include "data/formatter.h"
#include "data/scalar_text.h"

namespace {
using Token = Formatter::Token;
}

// Reads values into a tree: one instance per Parse call.
class FormatParser {
public:
    // `text_` views the tree's own source, so the source must be filled before the parser is made
    // and stay unchanged until it is done.
    FormatParser(FormatTree& tree) : tree_(tree), text_(tree.source_) {}

    // Reads the value at `pos` and the separator after it; returns the new node.
    std::size_t Value(std::size_t& pos, int depth) {
        pos = scalar_text::SkipWhiteSpace(text_, pos);
        std::size_t node = kNone;
        if (pos < text_.size()) {
            const char c = text_[pos];
            if (c == Token::stringScope) {
                // Each reader called here leaves `pos` just past what it consumed.
                node = QuotedText(pos);
            } else if ((c == Token::listStart || c == Token::dictionaryStart) &&
                       depth >= FormatTree::kMaxDepth) {
                // This bounds the recursion. With `pos` at the end, every enclosing list or
                // dictionary stops after storing the None node that results.
                pos = text_.size();  // too deep: read as if the text ended here
            } else if (c == Token::listStart) {
                node = List(pos, depth);
            } else if (c == Token::dictionaryStart) {
                node = Dictionary(pos, depth);
            } else {
                node = BareText(pos);
            }
        }
        if (node == kNone) {
            node = NewNode(FormatKind::None);
        }
        pos = scalar_text::SkipWhiteSpace(text_, pos);
        // One separator is taken here for every kind of value, so List and Dictionary never look
        // for it: `[a,]` has one item, and items with no `,` between them, as in `["a" "b"]`, are
        // still read as two.
        if (pos < text_.size() && text_[pos] == Token::fragmentSeparator) {
            ++pos;
        }
        return node;
    }

private:
    static constexpr std::size_t kNone = FormatTree::kNoNode;

    // Nodes are named by index because push_back may move the vector; a reference from At must not
    // be held across a call that can create a node.
    std::size_t NewNode(FormatKind kind) {
        tree_.nodes_.push_back({});
        tree_.nodes_.back().kind = kind;
        return tree_.nodes_.size() - 1;
    }
    FormatTree::Node& At(std::size_t node) { return tree_.nodes_[node]; }

    void Append(std::size_t parent, std::size_t child) {
        FormatTree::Node& p = At(parent);
        if (p.lastChild == kNone) {
            p.firstChild = child;
        } else {
            At(p.lastChild).next = child;
        }
        p.lastChild = child;
        ++p.count;
    }

    // A dictionary entry: replaces the value of an existing entry with the same key in place.
    void Store(std::size_t dictionary, std::size_t child) {
        // Keys are compared against every earlier entry, so building a dictionary takes time
        // quadratic in its entries. `{a=1,b=2,a=3}` ends as a=3, b=2 with a count of 2: the new
        // node takes the old one's place in the chain, and the old node stays in the vector,
        // unlinked.
        const std::string_view key = tree_.View(At(child).key);
        std::size_t previous = kNone;
        for (std::size_t entry = At(dictionary).firstChild; entry != kNone;
             previous = entry, entry = At(entry).next) {
            if (tree_.View(At(entry).key) != key) {
                continue;
            }
            At(child).next = At(entry).next;
            if (previous == kNone) {
                At(dictionary).firstChild = child;
            } else {
                At(previous).next = child;
            }
            // Without this, the next Append would hang its entry on the unlinked node and lose it.
            if (At(dictionary).lastChild == entry) {
                At(dictionary).lastChild = child;
            }
            return;
        }
        Append(dictionary, child);
    }

    // Quoted text: \" is a quote; a backslash before anything else stays, as does a final one.
    // Without a closing quote the text runs to the end.
    std::size_t QuotedText(std::size_t& pos) {
        const std::size_t begin = ++pos;
        bool escapedQuote = false;
        std::size_t end = text_.size();
        while (pos < text_.size()) {
            const char c = text_[pos];
            if (c == Token::stringEscape && pos + 1 < text_.size()) {
                escapedQuote = escapedQuote || text_[pos + 1] == Token::stringScope;
                // Both characters are passed together, so an escaped quote cannot close the text.
                pos += 2;
            } else if (c == Token::stringScope) {
                end = pos++;
                break;
            } else {
                ++pos;
            }
        }
        const std::size_t node = NewNode(FormatKind::Text);
        if (!escapedQuote) {
            At(node).text = {begin, end - begin, false};
            return node;
        }
        // Only \" changes the characters, so only then is the text copied.
        FormatTree::Span span{tree_.unescaped_.size(), 0, true};
        // Copies `a\"b` as `a"b` but keeps `a\nb` as its four characters. The span records an
        // offset rather than a pointer, since later texts may make the buffer grow and move.
        for (std::size_t i = begin; i < end; ++i) {
            if (text_[i] == Token::stringEscape && i + 1 < end) {
                if (text_[i + 1] != Token::stringScope) {
                    tree_.unescaped_ += text_[i];
                }
                ++i;
            }
            tree_.unescaped_ += text_[i];
        }
        span.length = tree_.unescaped_.size() - span.begin;
        At(node).text = span;
        return node;
    }

    // Bare text: the first character always, then up to the next `,`, `]` or `}`.
    std::size_t BareText(std::size_t& pos) {
        // Taking the first character unconditionally guarantees progress, so the loops in List and
        // Dictionary end even on a stray closer: `[a}b]` gives the items `a` and `}b`.
        const std::size_t begin = pos;
        std::size_t end = begin + 1;
        while (end < text_.size() && text_[end] != Token::fragmentSeparator &&
               text_[end] != Token::listEnd && text_[end] != Token::dictionaryEnd) {
            ++end;
        }
        pos = end;
        const std::size_t node = NewNode(FormatKind::Text);
        // White space before the text was skipped by Value, but any before the separator stays in
        // it: `[a ,b]` gives `a ` and `b`.
        At(node).text = {begin, end - begin, false};
        return node;
    }

    std::size_t List(std::size_t& pos, int depth) {
        const std::size_t list = NewNode(FormatKind::List);
        pos = scalar_text::SkipWhiteSpace(text_, pos + 1);
        if (pos < text_.size() && text_[pos] == Token::listEnd) {
            ++pos;  // [] and [ ]: the empty list
            return list;
        }
        // A lone `[` gets here too and yields a list holding one None item.
        while (true) {
            const std::size_t item = Value(pos, depth + 1);
            Append(list, item);
            pos = scalar_text::SkipWhiteSpace(text_, pos);
            if (pos >= text_.size()) {
                break;
            }
            if (text_[pos] == Token::listEnd) {
                ++pos;
                break;
            }
        }
        return list;
    }

    // Entries are `key = value`; the key is everything up to the next `=`, trimmed.
    std::size_t Dictionary(std::size_t& pos, int depth) {
        const std::size_t dictionary = NewNode(FormatKind::Dictionary);
        pos = scalar_text::SkipWhiteSpace(text_, pos + 1);
        if (pos < text_.size() && text_[pos] == Token::dictionaryEnd) {
            ++pos;  // {} and { }: the empty dictionary
            return dictionary;
        }
        while (true) {
            const std::size_t separator = text_.find(Token::dictionarySeparator, pos);
            if (separator == std::string_view::npos) {
                // With no `=` left there can be no further entry, so the remaining text is dropped
                // and the entries so far are kept.
                pos = text_.size();
                break;
            }
            const std::string_view rawKey = text_.substr(pos, separator - pos);
            const std::string_view key = scalar_text::Trim(rawKey);
            // Trim returns a view into the same source, so the pointer difference is the key's
            // offset there.
            const FormatTree::Span keySpan{static_cast<std::size_t>(key.data() - text_.data()),
                                           key.size(), false};
            pos = separator + 1;
            const std::size_t value = Value(pos, depth + 1);
            // The key must be set before Store, which finds duplicates by it.
            At(value).key = keySpan;
            Store(dictionary, value);
            pos = scalar_text::SkipWhiteSpace(text_, pos);
            if (pos >= text_.size()) {
                break;
            }
            if (text_[pos] == Token::dictionaryEnd) {
                ++pos;
                break;
            }
        }
        return dictionary;
    }

    FormatTree& tree_;
    std::string_view text_;
};

// Returns the position after the value and its separator, from which a caller can go on reading.
std::size_t FormatTree::Parse(std::string_view text, std::size_t begin) {
    source_.assign(text);
    return ParseSource(begin);
}

// Lets a bare cell be read as a container: `[`, `1,2` and `]` parse as `[1,2]`. `text` must not
// view this tree's source, which is cleared first.
void FormatTree::ParseEnclosed(char open, std::string_view text, char close) {
    source_.clear();
    source_ += open;
    source_ += text;
    source_ += close;
    ParseSource(0);
}

std::size_t FormatTree::ParseSource(std::size_t begin) {
    unescaped_.clear();
    nodes_.clear();
    // A start beyond the text is clamped to its end and gives a None root.
    std::size_t pos = begin < source_.size() ? begin : source_.size();
    FormatParser parser(*this);
    root_ = parser.Value(pos, 0);
    return pos;
}

std::string_view FormatNode::text() const {
    return kind() == FormatKind::Text ? tree_->View(tree_->nodes_[index_].text)
                                      : std::string_view();
}

std::string_view FormatNode::key() const {
    // Unlike the other accessors, this one does not go through kind(), so it checks for an empty
    // node itself.
    if (!tree_ || index_ == FormatTree::kNoNode) {
        return {};
    }
    return tree_->View(tree_->nodes_[index_].key);
}

std::size_t FormatNode::size() const {
    const FormatKind k = kind();
    return k == FormatKind::List || k == FormatKind::Dictionary ? tree_->nodes_[index_].count : 0;
}

// A missing name and a node that is no dictionary both give an empty node. Store keeps keys
// unique, so the first match is the only one.
FormatNode FormatNode::Find(std::string_view name) const {
    if (kind() != FormatKind::Dictionary) {
        return {};
    }
    for (FormatNode entry : *this) {
        if (entry.key() == name) {
            return entry;
        }
    }
    return {};
}

FormatNode::Iterator FormatNode::begin() const {
    // Texts and None nodes have size 0, so looping over them does nothing.
    return size() == 0 ? end() : Iterator(tree_, tree_->nodes_[index_].firstChild);
}

FormatNode::Iterator FormatNode::end() const {
    return Iterator(tree_, FormatTree::kNoNode);
}

FormatNode::Iterator& FormatNode::Iterator::operator++() {
    index_ = tree_->nodes_[index_].next;
    return *this;
}

namespace {

// `[a,{b=1}]` comes out as `["a",{"b"="1"}]`. None is written without quotes, which tells it apart
// from a text reading `none`. The recursion goes no deeper than the parser's depth limit.
void Render(std::string& out, const FormatNode& node) {
    switch (node.kind()) {
        case FormatKind::None:
            out += "none";
            return;
        case FormatKind::Text:
            out += FormatNode::Quote(node.text());
            return;
        case FormatKind::List:
        case FormatKind::Dictionary: {
            const bool list = node.kind() == FormatKind::List;
            out += list ? '[' : '{';
            bool first = true;
            for (FormatNode item : node) {
                if (!first) {
                    out += ',';
                }
                first = false;
                if (!list) {
                    out += FormatNode::Quote(item.key());
                    out += '=';
                }
                Render(out, item);
            }
            out += list ? ']' : '}';
            return;
        }
    }
}

}  // namespace

std::string FormatNode::Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string FormatNode::ToString() const {
    std::string out;
    Render(out, *this);
    return out;
}
