#include "ui/ui_view_registry.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

std::map<std::string, UIViewRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, UIViewRegistry::Factory, std::less<>> factories;
    return factories;
}

std::vector<ViewSpec>& SpecList() {
    static std::vector<ViewSpec> specs;
    return specs;
}

std::vector<ViewSpec>::iterator FindSpec(std::string_view className) {
    std::vector<ViewSpec>& specs = SpecList();
    return std::find_if(specs.begin(), specs.end(),
                        [className](const ViewSpec& spec) { return spec.className == className; });
}

// A name added again keeps its place in the list.
void PutSpec(const ViewSpec& spec) {
    if (auto it = FindSpec(spec.className); it != SpecList().end()) {
        *it = spec;
    } else {
        SpecList().push_back(spec);
    }
}

}  // namespace

void UIViewRegistry::Add(const ViewSpec& spec, Factory factory) {
    PutSpec(spec);
    Factories()[spec.className] = std::move(factory);
}

void UIViewRegistry::Add(const std::string& className, Factory factory) {
    Factories()[className] = std::move(factory);
}

void UIViewRegistry::AddScreenToCome(const ViewSpec& spec) {
    // A screen whose class has landed keeps it, and its own spec.
    if (!Contains(spec.className)) {
        PutSpec(spec);
    }
}

void UIViewRegistry::Remove(const std::string& className) {
    Factories().erase(className);
    if (auto it = FindSpec(className); it != SpecList().end()) {
        SpecList().erase(it);
    }
}

bool UIViewRegistry::Contains(std::string_view className) {
    return Factories().find(className) != Factories().end();
}

std::unique_ptr<engine::Component> UIViewRegistry::Create(std::string_view className) {
    auto it = Factories().find(className);
    if (it == Factories().end() || !it->second) {
        return nullptr;
    }
    return it->second();
}

std::vector<ViewSpec> UIViewRegistry::Specs() {
    return SpecList();
}
