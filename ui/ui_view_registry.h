// UIViewRegistry: the view classes UIMgr can attach to a loaded template, by class name, and
// what each view says about itself. A view names its class, its template, its layer and how it
// is instanced once, on the class:
//
//     class uiResurgenceView final : public UIInstance {
//     public:
//         static constexpr ViewEntry kEntry{"uiResurgenceView", "UIResurgenceView.prefab",
//                                         UILayer::Dialog};
//
// and the screens' module adds it together with its bind component, whose template fields the
// bind lists in its own static Describe (so a copy of the template also remaps them):
//
//     UIViewRegistry::Add<uiResurgenceView, uiResurgenceViewBind>(registry);
//
// A dialog also names the button that closes it (SetCloseButton): the Escape key presses that
// button (UIMgr::CloseTopDialog), so it closes the dialog by the same path, tweens and
// callbacks, as a tap on it would.
//
// UIMgr::RegisterUI registers every entry added here. A screen whose class is still to come is
// added by its entry alone (AddScreenToCome): UIMgr knows its name and template, and showing it
// fails as a view whose class is not a UIInstance ("Load UI fail ui == null resource..."), so a
// missing view never crashes the game.
//
// Limits: registration is start-up work on the main thread; an entry's texts are string literals
// (it is a constexpr of its class). Adding a class again replaces what was added before.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/assert.h"
#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/ui_controls.h"
#include "ui/ui_layer.h"

class UIInstance;

// What UIMgr registers for one view class (see UIInfo for the flags).
struct ViewEntry {
    const char* className;  // the class's own name, as UIMgr keys it
    const char* prefab;     // its template under ui/prefabs/ ("UIResurgenceView.prefab")
    UILayer layer = UILayer::Main;
    UILoadType loadType = UILoadType::Single;
    bool exclusion = false;
    bool showZoom = false;
    bool noTouch = false;
};

class UIViewRegistry {
public:
    using Factory = std::function<std::unique_ptr<engine::Component>()>;

    // The full name of a class as UIMgr keys it (no namespace for the game's classes).
    template <class T>
    static std::string ClassName() {
        return engine::registry_detail::ShortTypeName(typeid(T));
    }

    // Adds view View by its entry (View::kEntry), and registers its bind component Bind with
    // `registry` under the bind's class name, with the fields Bind::Describe lists.
    template <class View, class Bind>
    static void Add(engine::ComponentRegistry& registry) {
        engine::ComponentType<Bind> type = registry.Add<Bind>(ClassName<Bind>());
        Bind::Describe(type);
        Add<View>();
        SetBindName(ClassName<View>(), ClassName<Bind>());
    }

    // Adds view T under its class name; with an entry (T::kEntry), UIMgr registers it as well.
    template <class T>
    static void Add() {
        Factory factory = [] { return std::unique_ptr<engine::Component>(new T()); };
        if constexpr (requires { T::kEntry; }) {
            BH_ASSERT(ClassName<T>() == T::kEntry.className, "a view's entry names another class");
            Add(T::kEntry, std::move(factory));
        } else {
            Add(ClassName<T>(), std::move(factory));
        }
    }
    static void Add(const ViewEntry& entry, Factory factory);
    static void Add(const std::string& className, Factory factory);
    // Records the bind class a view's template carries (Add<View, Bind> does).
    static void SetBindName(const std::string& className, const std::string& bindName);
    // A screen known by name and template before its class exists (no factory); a name whose
    // class was added already keeps its class and entry.
    static void AddScreenToCome(const ViewEntry& entry);
    // Forgets a class: its factory and its entry.
    static void Remove(const std::string& className);
    // Whether a class of that name was added (a screen still to come has none).
    static bool Contains(std::string_view className);
    // The class name of the bind a view's template carries: the one added with the view, else
    // the view's name followed by "Bind" (most binds are named so; uiSetview's is uiSetViewBind).
    static std::string BindName(std::string_view className);

    // The button that closes a view of class View: the field `field` of its bind (the view's
    // Bind()). A later call for the same class replaces the earlier one.
    using CloseButtonOf = std::function<engine::Button*(UIInstance&)>;
    template <class View, class Bind>
    static void SetCloseButton(engine::Ref<engine::Button> Bind::*field) {
        SetCloseButton(ClassName<View>(), [field](UIInstance& view) -> engine::Button* {
            auto* typed = dynamic_cast<View*>(&view);
            Bind* bind = typed ? typed->Bind() : nullptr;
            return bind ? (bind->*field).Get() : nullptr;
        });
    }
    static void SetCloseButton(const std::string& className, CloseButtonOf closeButton);
    // The close button of a loaded view, or null when its class names none (or it is not set).
    static engine::Button* CloseButton(UIInstance& view, std::string_view className);

    // A new component of the class, or null when no class of that name was added.
    static std::unique_ptr<engine::Component> Create(std::string_view className);

    // Every entry added, views and screens to come, in the order first added.
    static std::vector<ViewEntry> Entries();
};
