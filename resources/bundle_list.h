// BundleList: the list of every packed bundle and the bundles each one depends on, as the
// content packer writes it into the entry "BundleList" of "streamingassets.assetbundle":
// UTF-8 text, one line per bundle, the bundle's name followed by a tab and the name of each
// bundle it depends on (directly or through others), every line ended by LF.
//
// Reading is lenient, so one damaged line costs only that bundle's dependencies: a CR before
// the LF and a last line without LF are accepted, empty lines are skipped, and a line without a
// name, with an empty dependency field or with a control character (a stray CR) is skipped with
// a logged error. A bundle listed as its own dependency loses that entry; a bundle listed twice
// keeps the dependencies of both lines (each name once, in order of first appearance). Names
// are not checked here: opening refuses a name that would reach outside the folder of packed
// files.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

class BundleList {
public:
    // Reads a list; `source` names it in messages.
    static BundleList Parse(std::string_view text, std::string_view source);

    bool Contains(const std::string& bundle) const { return bundles_.count(bundle) != 0; }
    // Every bundle `bundle` depends on (empty for one that needs none or is not listed).
    const std::vector<std::string>& DependenciesOf(const std::string& bundle) const;
    std::size_t Size() const { return bundles_.size(); }
    const std::map<std::string, std::vector<std::string>>& All() const { return bundles_; }

private:
    std::map<std::string, std::vector<std::string>> bundles_;
};
