// UIViewRegistry: the view classes UIMgr can attach to a loaded template, by class name. Views
// are registered by name in UIMgr's table before their classes exist; each view module adds
// its class here from its Register<Module>Components function:
//
//     UIViewRegistry::Add<uiMainView>();
//
// Showing a view whose class was never added fails as a view whose class is not a UIInstance
// ("Load UI fail ui == null resource..."), so a missing view never crashes the game.
//
// Limits: registration is start-up work on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/component.h"
#include "engine/component_registry.h"

class UIViewRegistry {
public:
    using Factory = std::function<std::unique_ptr<engine::Component>()>;

    // The full name of a class as UIMgr keys it (no namespace for the game's classes).
    template <class T>
    static std::string ClassName() {
        return engine::registry_detail::ShortTypeName(typeid(T));
    }

    // Registers T under its class name; the same name again replaces the factory.
    template <class T>
    static void Add() {
        Add(ClassName<T>(), [] { return std::unique_ptr<engine::Component>(new T()); });
    }
    static void Add(const std::string& className, Factory factory);
    static void Remove(const std::string& className);
    static bool Contains(std::string_view className);

    // A new component of the class, or null when no class of that name was added.
    static std::unique_ptr<engine::Component> Create(std::string_view className);
};
