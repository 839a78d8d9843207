#include "ui/ui_view_registry.h"

#include <map>
#include <utility>

namespace {

std::map<std::string, UIViewRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, UIViewRegistry::Factory, std::less<>> factories;
    return factories;
}

}  // namespace

void UIViewRegistry::Add(const std::string& className, Factory factory) {
    Factories()[className] = std::move(factory);
}

void UIViewRegistry::Remove(const std::string& className) {
    Factories().erase(className);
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
