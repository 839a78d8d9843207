/*
 * Keeps four process-wide tables keyed by view class name: factories, bind names, close-button
 * lookups and an ordered list of entries. Adding a class fills the factory table and, when it has
 * an entry, the list; a screen to come fills only the list. Create and Contains consult the
 * factories alone, so a listed name may still yield no component. Nothing here locks, so calls
 * must not overlap across threads.
 */
#include "ui/ui_view_registry.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Built on first call, so registration during static initialisation works; std::less<> lets a
// string_view be looked up without building a string.
std::map<std::string, UIViewRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, UIViewRegistry::Factory, std::less<>> factories;
    return factories;
}

std::map<std::string, std::string, std::less<>>& BindNames() {
    static std::map<std::string, std::string, std::less<>> names;
    return names;
}

std::map<std::string, UIViewRegistry::CloseButtonOf, std::less<>>& CloseButtons() {
    static std::map<std::string, UIViewRegistry::CloseButtonOf, std::less<>> buttons;
    return buttons;
}

std::vector<ViewEntry>& EntryList() {
    static std::vector<ViewEntry> entries;
    return entries;
}

// Compares text, not pointers. The iterator is invalid once the list grows or loses an entry.
std::vector<ViewEntry>::iterator FindEntry(std::string_view className) {
    std::vector<ViewEntry>& entries = EntryList();
    return std::find_if(entries.begin(), entries.end(), [className](const ViewEntry& entry) {
        return entry.className == className;
    });
}

// A name added again keeps its place in the list.
void PutEntry(const ViewEntry& entry) {
    if (auto it = FindEntry(entry.className); it != EntryList().end()) {
        *it = entry;
    } else {
        EntryList().push_back(entry);
    }
}

}  // namespace

void UIViewRegistry::Add(const ViewEntry& entry, Factory factory) {
    PutEntry(entry);
    Factories()[entry.className] = std::move(factory);
}

// Leaves the entry list alone, so Entries() does not report a class added only this way.
void UIViewRegistry::Add(const std::string& className, Factory factory) {
    Factories()[className] = std::move(factory);
}

void UIViewRegistry::SetBindName(const std::string& className, const std::string& bindName) {
    BindNames()[className] = bindName;
}

std::string UIViewRegistry::BindName(std::string_view className) {
    auto it = BindNames().find(className);
    // With nothing recorded, "uiResurgenceView" gives "uiResurgenceViewBind".
    return it != BindNames().end() ? it->second : std::string(className) + "Bind";
}

void UIViewRegistry::SetCloseButton(const std::string& className, CloseButtonOf closeButton) {
    CloseButtons()[className] = std::move(closeButton);
}

engine::Button* UIViewRegistry::CloseButton(UIInstance& view, std::string_view className) {
    auto it = CloseButtons().find(className);
    // Calling an empty std::function would throw, hence the second test.
    return it != CloseButtons().end() && it->second ? it->second(view) : nullptr;
}

void UIViewRegistry::AddScreenToCome(const ViewEntry& entry) {
    // A screen whose class has landed keeps it, and its own entry.
    if (!Contains(entry.className)) {
        PutEntry(entry);
    }
}

void UIViewRegistry::Remove(const std::string& className) {
    Factories().erase(className);
    BindNames().erase(className);
    CloseButtons().erase(className);
    if (auto it = FindEntry(className); it != EntryList().end()) {
        // Later entries move up; the same name added again goes to the end.
        EntryList().erase(it);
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

std::vector<ViewEntry> UIViewRegistry::Entries() {
    // Returns a copy, so callers can register or remove views while looping over it.
    return EntryList();
}
