// UIMgr and UIInstance: registration, the single-instance path with its loading marks, the
// show steps in their order, hiding and reuse, the exclusive queue, layers and every error.
#include "ui/ui_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui_text.h"
#include "ui/xui_text.h"
#include "ui_shell_fixture.h"

namespace ui_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using Strings = std::vector<std::string>;

// Exercises UIMgr through small views that write each hook they receive to a shared journal, so a
// test can compare the exact order of calls. A view is registered under a name with a prefab, a
// layer and its flags; Show then either loads it over some frames or reuses the kept instance
// within the call. Tests therefore register first, show, pump frames, and only then look at the
// instance, its layer and the journal. The journal is cleared before the step under test so that
// earlier hooks do not count.
class UIMgrTest : public UiShellFixture {
protected:
    void SetUp() override { StartShell(); }

    // Registers T at ui/prefabs/<file> on `layer`.
    template <class T>
    void Register(const std::string& file, UILayer layer = UILayer::Main,
                  UILoadType loadType = UILoadType::Single, bool exclusion = false,
                  bool showZoom = false, bool noTouch = false) {
        UIMgr::RegisterUI<T>(file, layer, loadType, exclusion, showZoom, noTouch);
    }

    // Shows T and runs frames until the load is done; the instance, or null.
    template <class T>
    T* ShowNow() {
        // The callback writes to this local, so it has to run before the function returns: inside
        // Show for a view already loaded, or during the frames pumped below. If it does not run,
        // the result stays null, which is why callers assert on it.
        T* shown = nullptr;
        UIMgr::Show<T>([&shown](T* view) { shown = view; });
        RunUntilLoadsDone();
        Frames(2);
        return shown;
    }
};

// A view that names itself, with every setting away from the defaults.
class EntryView : public RecordingViewBase<EntryView> {
public:
    // Each setting differs from what a registration with only name, prefab and layer gets, so a
    // field lost on the way from here to the UI info would show up.
    static constexpr ViewEntry kEntry{.className = "EntryView",
                                      .prefab = "Entry.prefab",
                                      .layer = UILayer::Tips,
                                      .loadType = UILoadType::Multi,
                                      .exclusion = true,
                                      .showZoom = true,
                                      .noTouch = true};
};

TEST_F(UIMgrTest, InitRegistersEveryEntryOfTheViewRegistryAndTheFirstRegistrationWins) {
    // The registry is filled before Init because Init is what copies its entries into the table
    // that GetUiInfo reads.
    UIViewRegistry::Add<EntryView>();
    // Only name, prefab and layer are given. The checks further down pin what the rest falls back
    // to: a single instance with all three flags off.
    UIViewRegistry::AddScreenToCome({"uiViewOfLaterWork", "Later.prefab", UILayer::Dialog});
    UIMgr::Init(bind);

    auto entry = UIMgr::GetUiInfo<EntryView>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Type, "EntryView");
    EXPECT_EQ(entry->ViewPath, "ui/prefabs/Entry.prefab");
    EXPECT_EQ(entry->Layer, UILayer::Tips);
    EXPECT_EQ(entry->LoadType, UILoadType::Multi);
    EXPECT_TRUE(entry->Exclusion && entry->ShowZoom && entry->NeedNoTouch);
    EXPECT_TRUE(UIViewRegistry::Contains("EntryView"));

    auto later = UIMgr::GetUiInfo("uiViewOfLaterWork");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->ViewPath, "ui/prefabs/Later.prefab");
    EXPECT_EQ(later->Layer, UILayer::Dialog);
    EXPECT_EQ(later->LoadType, UILoadType::Single);
    EXPECT_FALSE(later->Exclusion || later->ShowZoom || later->NeedNoTouch);
    EXPECT_FALSE(UIViewRegistry::Contains("uiViewOfLaterWork")) << "no class to make";

    // A screen to come whose class has landed keeps its class and the class's entry.
    UIViewRegistry::AddScreenToCome({"EntryView", "Stale.prefab", UILayer::Dialog});
    EXPECT_TRUE(UIViewRegistry::Contains("EntryView"));
    // Init reads the registry afresh, so a stale entry that had replaced the class's own would
    // surface here as Stale.prefab.
    UIMgr::Init(bind);
    EXPECT_EQ(UIMgr::GetUiInfo<EntryView>()->ViewPath, "ui/prefabs/Entry.prefab");

    // After Init a class's own entry stands; a name registered twice keeps the first.
    Register<EntryView>("Other.prefab", UILayer::Main);
    EXPECT_EQ(UIMgr::GetUiInfo<EntryView>()->ViewPath, "ui/prefabs/Entry.prefab");
    // RecordingView is not in the registry, so the first of these two calls creates its entry and
    // the second must change neither path nor layer.
    Register<RecordingView>("A.prefab", UILayer::Dialog);
    Register<RecordingView>("B.prefab", UILayer::Tips);
    auto info = UIMgr::GetUiInfo<RecordingView>();
    EXPECT_EQ(info->ViewPath, "ui/prefabs/A.prefab");
    EXPECT_EQ(info->Layer, UILayer::Dialog);

    // Forgotten, they are not registered by the next Init.
    UIViewRegistry::Remove("EntryView");
    UIViewRegistry::Remove("uiViewOfLaterWork");
    // Removing an entry from the registry is not enough by itself for this check; Init rebuilds
    // the table without the two names, and the lookups then give null.
    UIMgr::Init(bind);
    LogCapture log;
    EXPECT_EQ(UIMgr::GetUiInfo<EntryView>(), nullptr);
    EXPECT_EQ(UIMgr::GetUiInfo("uiViewOfLaterWork"), nullptr);
}

TEST_F(UIMgrTest, FirstShowLoadsThenRunsLoadFinishEnableNotifyAndShowInThatOrder) {
    Register<RecordingView>("A.prefab", UILayer::Dialog);
    RecordingView* notified = nullptr;
    // The callback adds its own line to the journal, which places it between the view's hooks:
    // after Enable, before OnShow.
    UIMgr::Show<RecordingView>([&](RecordingView* view) {
        notified = view;
        Journal().push_back("notify");
        // On its layer, in front and visible before the caller hears of it.
        EXPECT_EQ(view->GetNode().Parent(), LayerRoot(UILayer::Dialog));
        EXPECT_TRUE(view->IsActive());
    });
    // Show has returned but nothing is loaded yet: the path carries its loading mark and no
    // instance can be found. Both turn round once the load is done.
    EXPECT_TRUE(UIMgr::IsLoading("ui/prefabs/A.prefab"));
    EXPECT_EQ(UIMgr::TryGetInstance<RecordingView>(), nullptr);
    RunUntilLoadsDone();
    Frames(2);

    ASSERT_NE(notified, nullptr);
    EXPECT_EQ(Journal(), (Strings{"RecordingView.OnLoadFinish", "RecordingView.Enable", "notify",
                                  "RecordingView.OnShow"}));
    // UiInfo is assigned only after OnLoadFinish, so a view must not rely on it in that hook. By
    // the time loading is over it is the same entry GetUiInfo returns.
    EXPECT_FALSE(notified->infoSetAtLoadFinish);
    EXPECT_EQ(notified->UiInfo, UIMgr::GetUiInfo<RecordingView>());
    EXPECT_FALSE(UIMgr::IsLoading("ui/prefabs/A.prefab"));
    EXPECT_EQ(UIMgr::TryGetInstance<RecordingView>(), notified);
    // The node takes the prefab's file name without its extension: A.prefab gives A.
    EXPECT_EQ(notified->GetNode().Name(), "A");
    EXPECT_EQ(notified->GetCanvasGroup()->Alpha(), 1);
}

TEST_F(UIMgrTest, ShowingAgainReusesTheInstanceAndPutsItInFrontWithoutLoading) {
    Register<RecordingView>("A.prefab");
    Register<OtherView>("B.prefab");
    RecordingView* view = ShowNow<RecordingView>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(ShowNow<OtherView>(), nullptr);
    engine::Node* root = LayerRoot(UILayer::Main);
    // The view shown last is the last child of its layer, which is the front place. A is therefore
    // behind B when the loop starts.
    EXPECT_EQ(root->GetChild(1)->Name(), "B");

    // The first pass shows a view that is still visible, the second one that was closed. Both must
    // give the same hooks and bring the same instance to the front.
    for (bool hideFirst : {false, true}) {
        if (hideFirst) {
            view->OnClose();
        }
        // Cleared after the close, so the Disable and OnClose of the second pass do not mix with
        // the hooks of the show.
        Journal().clear();
        int notified = 0;
        UIMgr::Show<RecordingView>([&](RecordingView* again) {
            EXPECT_EQ(again, view);
            ++notified;
        });
        EXPECT_FALSE(UIMgr::IsLoading("ui/prefabs/A.prefab")) << "nothing is loaded";
        // No frame has run since Show, so a count of 1 proves that the callback came within the
        // call.
        EXPECT_EQ(notified, 1) << "a loaded view is shown within the call";
        EXPECT_EQ(Journal(), (Strings{"RecordingView.Enable", "RecordingView.OnShow"}));
        EXPECT_EQ(root->GetChild(root->ChildCount() - 1), &view->GetNode());
        EXPECT_TRUE(view->IsActive());
        // Puts B in front again, so the next pass has to move A once more. It also shows that a
        // null callback is accepted.
        UIMgr::Show<OtherView>(nullptr);
    }
}

TEST_F(UIMgrTest, ASecondShowWhileLoadingIsDroppedWithTheLoadingMessage) {
    Register<RecordingView>("A.prefab");
    LogCapture log;
    int first = 0, second = 0;
    UIMgr::Show<RecordingView>([&](RecordingView*) { ++first; });
    // The path is still marked as loading, so this request is refused on the spot. Its callback is
    // not kept for when the load ends: only the first caller is told, and one node is made.
    UIMgr::Show<RecordingView>([&](RecordingView*) { ++second; });
    EXPECT_TRUE(log.Contains(LogLevel::Error, "单例RecordingView正在加载中."));
    RunUntilLoadsDone();
    Frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(LayerRoot(UILayer::Main)->ChildCount(), 1);
}

TEST_F(UIMgrTest, AnUnregisteredViewLogsBothMessagesAndShowsNothing) {
    LogCapture log;
    bool called = false;
    UIMgr::Show<ThirdView>([&](ThirdView*) { called = true; });
    RunUntilLoadsDone();
    EXPECT_FALSE(called);
    // An assert, because the entries are read by index next. The two messages are compared whole
    // and in the order they were logged.
    ASSERT_EQ(log.CountOf(LogLevel::Error), 2u);
    EXPECT_EQ(log.Entries()[0].message, "UI未注册，请在RegisterUI()中注册:ThirdView");
    EXPECT_EQ(log.Entries()[1].message, "UI未注册，请在XUI_LIST中注册:ThirdView");
}

TEST_F(UIMgrTest, AMissingClassOrTemplateNeverDeliversAndLeavesThePathMarkedLoading) {
    struct Case {
        const char* view;  // registered by name; its class may not exist
        const char* file;
        const char* firstError;  // "" when the load itself fails quietly for the shell
    };
    // The first case has a template but no class, the second a class but no template. Each case
    // uses its own file, so the loading mark one leaves behind cannot block the next.
    const Case cases[] = {
        {"uiViewOfLaterWork", "A.prefab", "Load UI fail ui == null resourceui/prefabs/A.prefab"},
        {"RecordingView", "Missing.prefab", ""},
        {"uiMainView", "UIMainView.prefab", ""},  // of the game's table, not in the fixture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // Init rebuilds the table from the registry, which drops the names registered by hand in
        // the case before.
        UIMgr::Init(bind);
        UIMgr::RegisterUI(c.view, c.file, UILayer::Main, UILoadType::Single, false, false, false);
        LogCapture log;
        bool called = false;
        UIMgr::Show(c.view, [&](UIInstance*) { called = true; });
        RunUntilLoadsDone();
        Frames(3);
        EXPECT_FALSE(called);
        if (*c.firstError) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.firstError));
        }
        EXPECT_EQ(LayerRoot(UILayer::Main)->ChildCount(), 0);
        const std::string path = std::string("ui/prefabs/") + c.file;
        // The mark is cleared by a successful load only. After a failed one the path stays marked,
        // which decides what the second Show below does.
        EXPECT_TRUE(UIMgr::IsLoading(path));

        log.Clear();
        UIMgr::Show(c.view, [&](UIInstance*) { called = true; });
        RunUntilLoadsDone();
        EXPECT_FALSE(called);
        // Exactly one message: the second Show stops at the loading mark and starts no new load,
        // so the errors of the first attempt do not repeat.
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("单例") + c.view + "正在加载中."));
    }
    // The copy a missing class was given to does not linger in the scene.
    Frame();
    // The template's copy was made before the class was found missing. It has to be gone from the
    // whole scene, not just absent from the layer.
    EXPECT_EQ(engine::Scene::Current().FindNode("A"), nullptr);
}

TEST_F(UIMgrTest, HidingKeepsTheNodeActiveAndUpdatingButTurnsTheGroupOff) {
    Register<RecordingView>("A.prefab");
    RecordingView* view = ShowNow<RecordingView>();
    ASSERT_NE(view, nullptr);
    Journal().clear();
    view->OnClose();
    // Closing a single view hides it and keeps the instance: Disable comes first, then OnClose,
    // and there is no Destroy.
    EXPECT_EQ(Journal(), (Strings{"RecordingView.Disable", "RecordingView.OnClose"}));
    engine::CanvasGroup* group = view->GetCanvasGroup();
    // Hiding works through the canvas group alone: invisible, letting taps through and not
    // interactable. The node stays active, and that is what keeps its updates running.
    EXPECT_EQ(group->Alpha(), 0);
    EXPECT_FALSE(group->BlocksRaycasts());
    EXPECT_FALSE(group->Interactable());
    EXPECT_TRUE(view->GetNode().ActiveSelf());
    EXPECT_FALSE(view->IsActive());
    const int before = view->updates;
    Frames(5);
    EXPECT_EQ(view->updates, before + 5) << "hidden views keep their per-frame update";

    // Showing an already visible view leaves its group as it is but still runs Enable.
    view->SetViewActive(true);
    group->SetInteractable(false);  // a view's own choice, kept by a repeated show
    Journal().clear();
    view->SetViewActive(true);
    // Enable runs on every SetViewActive(true), even when nothing changes, so a view's Enable must
    // bear being called repeatedly. The group is only set when the view was hidden.
    EXPECT_EQ(Journal(), (Strings{"RecordingView.Enable"}));
    EXPECT_FALSE(group->Interactable());
    EXPECT_EQ(group->Alpha(), 1);
}

TEST_F(UIMgrTest, ADestroyedViewIsForgottenAndLoadedAgainOnTheNextShow) {
    Register<RecordingView>("A.prefab");
    RecordingView* view = ShowNow<RecordingView>();
    ASSERT_NE(view, nullptr);
    Journal().clear();
    view->GetNode().Destroy();
    Frame();
    EXPECT_EQ(Journal(), (Strings{"RecordingView.Destroy"}))
        << "the engine's disable hook is not the view's Disable";
    // Destroying the node behind the manager's back must not leave a dangling instance: the lookup
    // gives null, and the next Show takes the loading path again.
    EXPECT_EQ(UIMgr::TryGetInstance<RecordingView>(), nullptr);

    Journal().clear();
    RecordingView* again = ShowNow<RecordingView>();
    ASSERT_NE(again, nullptr);
    // OnLoadFinish shows that a new view was loaded. The address alone would not prove it, since
    // freed memory can be handed out again.
    EXPECT_EQ(Journal().front(), "RecordingView.OnLoadFinish");
    EXPECT_EQ(UIMgr::TryGetInstance<RecordingView>(), again);
}

TEST_F(UIMgrTest, ExclusiveViewsShowOneAtATimeInTheOrderTheyCame) {
    Register<RecordingView>("A.prefab", UILayer::Dialog, UILoadType::Single, true);
    Register<OtherView>("B.prefab", UILayer::Dialog, UILoadType::Single, true);
    Register<ThirdView>("C.prefab", UILayer::Dialog, UILoadType::Single, true);
    // All three get an instance, because loading and the callback do not wait for the queue. Only
    // A becomes visible; B and C are loaded, hidden and waiting.
    RecordingView* a = ShowNow<RecordingView>();
    OtherView* b = ShowNow<OtherView>();
    ThirdView* c = ShowNow<ThirdView>();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(UIMgr::CurrentExclusionView(), a);
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(UIMgr::WaitingExclusionCount(), 2u);

    // B is waiting, not current, so its close does not move the queue on. It also keeps its place:
    // when A closes next, B is the one shown.
    UIMgr::OnCloseView(b, nullptr);  // not the current one: only its own close
    EXPECT_EQ(UIMgr::CurrentExclusionView(), a);

    // Closing the current view hides it and takes the next from the queue, so the waiting count
    // goes from 2 to 1 with only C left.
    UIMgr::OnCloseView(a, nullptr);
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(UIMgr::CurrentExclusionView(), b);
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(UIMgr::WaitingExclusionCount(), 1u);

    // A waiting view whose node was destroyed is passed over.
    c->GetNode().Destroy();
    Frame();
    // C is still counted as waiting although its node is gone. Closing B takes C out, finds it
    // dead and goes on to an empty queue, so there is no current view and the count is 0.
    UIMgr::OnCloseView(b, nullptr);
    EXPECT_EQ(UIMgr::CurrentExclusionView(), nullptr);
    EXPECT_EQ(UIMgr::WaitingExclusionCount(), 0u);

    Journal().clear();
    // A null view is accepted and touches no view's hooks.
    UIMgr::OnCloseView(nullptr, nullptr);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(UIMgrTest, LayersRefuseANullViewOrAMissingRootAndChangeLayerKeepsVisibility) {
    Register<RecordingView>("A.prefab", UILayer::Dialog);
    Register<OtherView>("B.prefab", UILayer::Dialog);
    RecordingView* a = ShowNow<RecordingView>();
    OtherView* b = ShowNow<OtherView>();
    ASSERT_TRUE(a && b);
    // Hidden first, so the moves below can show that changing layer does not make a view visible,
    // as showing it would.
    a->OnClose();

    UIMgr::ChangeInstanceLayer(a, UILayer::Effect);
    EXPECT_EQ(a->GetNode().Parent(), LayerRoot(UILayer::Effect));
    EXPECT_FALSE(a->IsActive()) << "visibility is left as it was";
    UIMgr::ChangeInstanceLayer(b, UILayer::Effect);
    UIMgr::ChangeInstanceLayer(a, UILayer::Dialog);
    // Both views went to Effect and only A came back, so one child here means that the move takes
    // the node along and leaves nothing behind.
    EXPECT_EQ(LayerRoot(UILayer::Dialog)->ChildCount(), 1);

    LogCapture log;
    UIMgr::ShowUiView(nullptr, UILayer::Tips);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ShowUiView View Is null, layer:Tips"));
    // The layer's node is destroyed and the canvas list refreshed, so Loading is still a valid
    // layer value but has no root.
    bind->Loading->Destroy();
    Frame();
    bind->RefreshCanvasList();
    UIMgr::ShowUiView(a, UILayer::Loading);
    // 9 matches no named layer, so the message carries the bare number where the other one has the
    // name Loading.
    UIMgr::ChangeInstanceLayer(a, static_cast<UILayer>(9));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "ShowUIView 层级错误，使用了存在不存在的层：Loading"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ShowUIView 层级错误，使用了存在不存在的层：9"));
    // Both calls were refused before the view was touched: its parent and its hidden state are
    // those it had before them.
    EXPECT_EQ(a->GetNode().Parent(), LayerRoot(UILayer::Dialog)) << "the view stays where it was";
    EXPECT_FALSE(a->IsActive());
}

TEST_F(UIMgrTest, ZoomedViewsRestartTheirZoomFromTheCurrentScale) {
    Register<RecordingView>("A.prefab", UILayer::Main, UILoadType::Single, false, true);
    RecordingView* view = ShowNow<RecordingView>();
    ASSERT_NE(view, nullptr);
    engine::Ref<engine::Sequence> first = view->ShowAniSequence();
    ASSERT_TRUE(first);
    // Stops part way through the zoom, while the scale is still above 1, so the second show has
    // something to interrupt.
    Frames(3);
    const float midScale = view->GetNode().LocalScale().x;
    EXPECT_GT(midScale, 1.0f);
    UIMgr::Show<RecordingView>(nullptr);
    engine::Ref<engine::Sequence> second = view->ShowAniSequence();
    // A killed sequence may already be freed, which empties the Ref, or still exist but be
    // inactive. Either counts as stopped.
    EXPECT_FALSE(first && first->IsActive()) << "the first zoom was killed";
    ASSERT_TRUE(second && second->IsActive());
    // Two frames are fewer than the first zoom had to reach midScale, so one restarted from scale
    // 1 would still be below it.
    Frames(2);
    // The new zoom starts where the killed one stood and heads for 1.2 again.
    EXPECT_GT(view->GetNode().LocalScale().x, midScale);
    // Half a second is enough for the zoom to finish, and it must settle at exactly 1, not at the
    // 1.2 peak or at the scale where it was interrupted.
    Frames(30);
    EXPECT_FLOAT_EQ(view->GetNode().LocalScale().x, 1.0f);
}

TEST_F(UIMgrTest, MultiViewsAreNewOnEveryShowAndDestroyedOnClose) {
    Register<RecordingView>("A.prefab", UILayer::Effect, UILoadType::Multi, false, false, true);
    RecordingView* first = ShowNow<RecordingView>();
    RecordingView* second = ShowNow<RecordingView>();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Multi views have no kept instance to look up, so a caller that needs one again has to hold
    // on to what the callback gave it.
    EXPECT_EQ(UIMgr::TryGetInstance<RecordingView>(), nullptr) << "multi views are not kept";
    EXPECT_EQ(UIMgr::GetInstanceCount(), 2) << "NeedNoTouch counts visible views";
    // The Ref is taken before the close, because closing a multi view destroys its node and first
    // must not be used after that. One frame later the Ref is empty.
    engine::Ref<engine::Node> node = &first->GetNode();
    first->OnClose();
    Frame();
    EXPECT_FALSE(node);
    EXPECT_EQ(LayerRoot(UILayer::Effect)->ChildCount(), 1);
    second->SetViewActive(false);
    EXPECT_EQ(UIMgr::GetInstanceCount(), 1);
}

TEST_F(UIMgrTest, ChangingLanguageRefreshesTheTextsOfLoadedViews) {
    Register<RecordingView>("A.prefab");
    RecordingView* view = ShowNow<RecordingView>();
    ASSERT_NE(view, nullptr);
    auto* text = view->GetNode().Find("Label")->GetComponent<XUI_Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "hello");
    // SetText changes what is displayed but not the remembered first text, so the language change
    // below undoes it.
    text->SetText("changed");
    UIMgr::OnChangeLanguage();
    EXPECT_EQ(text->text(), "hello") << "the first-frame text comes back";
    EXPECT_TRUE(text->TextControl()->Enabled());

    // With the flag off the refresh passes this text over, so a text set by code survives a
    // language change.
    text->needLocalization = false;
    text->SetText("kept");
    UIMgr::OnChangeLanguage();
    EXPECT_EQ(text->text(), "kept");
}

}  // namespace
}  // namespace ui_test
