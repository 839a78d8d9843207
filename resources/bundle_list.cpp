/*
 * Turns the packer's text into a sorted map from bundle name to dependencies and answers lookups
 * from that map. Parse takes one line at a time off the front of the text, and NextField takes one
 * field at a time off the front of the line. The map is touched only after a line has passed its
 * checks, so a rejected line leaves nothing behind. The map holds its own strings, so the text may
 * go away once Parse returns.
 */
#include "resources/bundle_list.h"

#include <algorithm>
#include <set>

#include "engine/log.h"

namespace {

// The next field of a line, up to a tab or the end.
std::string_view NextField(std::string_view& rest, bool& more) {
    // `more` tells an empty last field from the end of the line: "a<tab>" yields "a" with `more`
    // true, then "" with `more` false.
    const std::size_t tab = rest.find('\t');
    std::string_view field = rest.substr(0, tab);
    more = tab != std::string_view::npos;
    rest = more ? rest.substr(tab + 1) : std::string_view();
    return field;
}

}  // namespace

BundleList BundleList::Parse(std::string_view text, std::string_view source) {
    BundleList list;
    int lineNumber = 0;
    while (!text.empty()) {
        // Without an LF `end` is npos, so substr takes all that is left and the text becomes
        // empty, which ends the loop.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        // Bundle names are file names: a control character (a stray CR) means a damaged line.
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; })) {
            engine::log::Error(engine::Format(
                "Bundle list {0}: line {1} holds a control character; the line is skipped", source,
                lineNumber));
            continue;
        }
        bool more = false;
        const std::string_view name = NextField(line, more);
        if (name.empty()) {
            engine::log::Error(
                engine::Format("Bundle list {0}: line {1} names no bundle; the line is skipped",
                               source, lineNumber));
            continue;
        }
        std::vector<std::string> dependencies;
        bool emptyField = false;
        while (more) {
            const std::string_view dependency = NextField(line, more);
            emptyField = emptyField || dependency.empty();
            if (!dependency.empty() && dependency != name) {
                dependencies.emplace_back(dependency);
            }
        }
        // Tested only after the whole line is read and before the map is touched, so a damaged
        // line adds no key.
        if (emptyField) {
            engine::log::Error(engine::Format(
                "Bundle list {0}: line {1} ({2}) has an empty dependency; the line is skipped",
                source, lineNumber, name));
            continue;
        }
        // operator[] creates the entry, so a bundle without dependencies still counts as listed.
        // For a repeated name it returns the earlier list, and `seen` starts from that.
        std::vector<std::string>& known = list.bundles_[std::string(name)];
        std::set<std::string> seen(known.begin(), known.end());
        for (std::string& dependency : dependencies) {
            if (seen.insert(dependency).second) {
                known.push_back(std::move(dependency));
            }
        }
    }
    return list;
}

const std::vector<std::string>& BundleList::DependenciesOf(const std::string& bundle) const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::vector<std::string> none;
    const auto it = bundles_.find(bundle);
    return it == bundles_.end() ? none : it->second;
}
