/*
 * Starts the game, owns its managers and runs the scrolling background. Awake enters the
 * controller in the current Services, where Instance finds it, and sets up the asset layer and the
 * preview texture; Start then runs StartGame, which makes the managers through InitMgrs in a fixed
 * order. BInited is set only after the last of them is ready, and the saving done at a loss of
 * focus depends on it. The background consists of two images, each moved by a tween sequence that
 * starts itself again on completion.
 */
#include "game/game_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/time.h"
#include "engine/ui_rect.h"
#include "engine/ui_tween.h"
#include "game/analytics.h"
#include "game/coin_mgr.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/novice_guide_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/collection/set_mgr.h"
#include "game/collection/shop_mgr.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/pass_mgr.h"
#include "game/run_pause.h"
#include "game/screen_links.h"
#include "game/user_mgr.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/resources_database.h"
#include "ui/tips_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/ui_mgr_bind.h"
#include "ui/ui_utility.h"

namespace {

// The slot belongs to the current Services, not to a static of this file, so it changes when
// another Services becomes current. Callers get a reference, through which Awake fills the slot
// and OnDestroy empties it.
engine::Ref<GameController>& TheController() {
    return engine::Services::Current().HandleOf<GameController>();
}

constexpr int kTargetFrameRate = 60;
constexpr int kDesignWidth = 720;

// One line per start-up step, so a run's log shows the order the managers came up in.
void LogStartupStep(std::string_view step) {
    engine::log::Info(engine::Format("StartGame: {0}", step));
}

}  // namespace

// Defined here, where the manager headers are included, because destroying the unique_ptr members
// needs the complete manager types. The same holds for the destructor.
GameController::GameController() = default;

// Copies the scene references alone. The managers, the preview texture, the scale rate, BInited
// and the running loops are left out, so a copy begins uninitialised and makes its own in Awake
// and StartGame. A new scene reference must be added to this list or copies will lack it.
GameController::GameController(const GameController& other)
    : Cloneable(other),
      UiMgrBind(other.UiMgrBind),
      Bg(other.Bg),
      GameBg(other.GameBg),
      Maps(other.Maps),
      Player(other.Player),
      PlayerShow(other.PlayerShow),
      UICamera(other.UICamera),
      PlayerShowCamer(other.PlayerShowCamer),
      RolePreFab(other.RolePreFab),
      Numtext(other.Numtext) {}

GameController::~GameController() = default;

GameController* GameController::Instance() {
    return TheController().Get();
}

void GameController::Awake() {
    // Compared with this as well, so a controller that is already in the slot does not report
    // itself.
    if (GameController* previous = Instance(); previous && previous != this) {
        engine::log::Error("GameController: a second controller was created; it takes over");
    }
    TheController() = this;
    UIMgr::RegisterTable();
    AssetBundleMgr::Initialize();
    ResourcesDatabase::InitInstance();
    engine::time::SetTargetFrameRate(kTargetFrameRate);
    SetGameResolutions(kDesignWidth);

    // The preview camera draws the current role into this texture; the role views show it.
    renderTexture = engine::RenderTexture::Create(kPreviewTextureSize, kPreviewTextureSize);
    if (engine::Camera* camera = PlayerShowCamer.Get()) {
        camera->SetTargetTexture(renderTexture);
    } else {
        engine::log::Warning("GameController: no preview camera; the role preview stays blank");
    }
}

void GameController::Start() {
    StartGame();
}

void GameController::OnDestroy() {
    // A controller that was replaced by a later one must not empty the slot, which by then refers
    // to its successor.
    if (TheController().Get() == this) {
        TheController().Reset();
    }
}

float GameController::ComputeScaleRate(int width, int height) {
    if (height <= 0) {
        return 1.0f;
    }
    // Starting from a rate of 1, one decimal place cut toward zero; float arithmetic, as the
    // game has always computed it.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // For a 720x1280 screen the aspect is 0.5625, so 0.4375 is scaled to 4.375, cut to 4 and
    // returned as 0.4.
    return std::min(1.0f, std::trunc((1.0f - std::fabs(aspect)) * 10.0f) / 10.0f);
}

void GameController::SetGameResolutions(int /*designWidth*/) {
    // Set before the early return below, so a screen without a height leaves 1 and not the rate of
    // an earlier call.
    _scaleRate = 1.0f;
    const int width = engine::device::ScreenWidth();
    const int height = engine::device::ScreenHeight();
    engine::log::Info(engine::Format("@@@@@currentResolution: {0}x{1} dpi:{2}", width, height,
                                     engine::device::Dpi()));
    if (height <= 0) {
        engine::log::Warning("GameController: the screen reports no height; scale stays 1");
        return;
    }
    _scaleRate = ComputeScaleRate(width, height);
}

void GameController::StartGame() {
    // Hides Maps and Player, so that neither is active while the managers and the first screen
    // come up.
    GameSate(false);
    UIUtility::PreloadExternalIcon();
    // Made before InitMgrs, which calls Init on it. The leading :: names the class, since inside
    // this class the plain name means the member.
    UserMgr = std::make_unique<::UserMgr>();
    InitMgrs();
    LogStartupStep("AudiosMgr.PlayBGM");
    AudiosMgr::Instance()->PlayBGM(BgmName::Bgm);
    LogStartupStep("Analytics");
    // The sign-in is attempted only when Start reports success.
    if (Analytics::Start()) {
        Analytics::SignIn(Analytics::kDefaultUserId);
    }
}

// The order matters. Each manager made here is stored in its member before its Init runs, so code
// reached from that Init already finds it through the controller, while managers further down are
// still null.
void GameController::InitMgrs() {
    LogStartupStep("UIMgr.Init");
    UIMgrBind* bind = engine::Scene::Current().FindFirst<UIMgrBind>();
    UiMgrBind = bind;
    // A scene without the binding is logged, and start-up goes on, so the managers below are made
    // even though no view can be shown.
    if (bind) {
        UIMgr::Init(bind);
    } else {
        engine::log::Error("GameController: no UIMgrBind in the scene; no view can be shown");
    }
    LogStartupStep("UserMgr.Init");
    UserMgr->Init();
    LogStartupStep("uiLoadView.Show");
    // The first screen is told to show before MapsMgr and the managers after it exist. Code that
    // runs from here has to cope with null for them, as game_access::Find allows.
    Tell(ScreenLinks::Current().ShowFirstScreen);
    LogStartupStep("TipsMgr.Init");
    TipsMgr::Instance()->Init();
    LogStartupStep("MapsMgr.Init");
    MapsMgr = std::make_unique<::MapsMgr>();
    MapsMgr->Init();
    LogStartupStep("SetMgr.Init");
    SetMgr = std::make_unique<::SetMgr>();
    SetMgr->Init();
    LogStartupStep("PassMgr.Init");
    PassMgr = std::make_unique<::PassMgr>();
    PassMgr->Init();
    LogStartupStep("CoinMgr.Init");
    CoinMgr = std::make_unique<::CoinMgr>();
    CoinMgr->Init();
    LogStartupStep("ShopMgr.Init");
    ShopMgr = std::make_unique<::ShopMgr>();
    // RoleMgr does not exist yet, so the shop receives a function that looks it up at each call.
    // It answers null until RoleMgr is made below; a pointer taken here would stay null.
    ShopMgr->Init([] {
        GameController* controller = Instance();
        return controller ? controller->RoleMgr.get() : nullptr;
    });
    LogStartupStep("RoleMgr.Init");
    RoleMgr = std::make_unique<::RoleMgr>();
    RoleMgr->Init(RoleMgrScene{
        .RolePreFab = RolePreFab,
        .Player = Player,
        .PlayerShow = PlayerShow,
        // The brick template's arrival brings step control to the character.
        .AttachStepControl = [](engine::Node& player) { player.AddComponent<Handle>(); },
        .BoxRewardMgr =
            [] {
                GameController* controller = Instance();
                return controller ? controller->BoxRewardMgr.get() : nullptr;
            },
    });
    LogStartupStep("BoxRewardMgr.Init");
    BoxRewardMgr = std::make_unique<::BoxRewardMgr>();
    // Without a controller or a role manager the answer is false, so the role counts as not owned.
    BoxRewardMgr->Init([](int roleId) {
        GameController* controller = Instance();
        return controller && controller->RoleMgr && controller->RoleMgr->IsOwnRole(roleId);
    });
    LogStartupStep("NoviceGuideMgr.Init");
    NoviceGuideMgr = std::make_unique<::NoviceGuideMgr>();
    NoviceGuideMgr->Init();
    // Has to stay last: OnApplicationFocus takes it as proof that RoleMgr, ShopMgr and
    // BoxRewardMgr exist.
    BInited = true;
}

void GameController::OnApplicationFocus(bool focused) {
    // The pause comes before the BInited test, so it is also requested when focus is lost during
    // start-up; only the saving waits for the managers.
    if (!focused) {
        RunPause::Pause();  // a run does not go on while the player looks elsewhere
    }
    if (focused || !BInited) {
        return;
    }
    engine::log::Info("保存数据");
    // The three managers are used without null checks, relying on the BInited test above. A
    // manager added to this list must be made in InitMgrs before the flag is set.
    RoleMgr->SaveRoleInfo();
    ShopMgr->SaveInfo();
    BoxRewardMgr->SaveInfo();
}

void GameController::SetPreviewCamera(bool on) {
    if (engine::Camera* camera = PlayerShowCamer.Get()) {
        camera->SetEnabled(on);
    }
}

void GameController::GameSate(bool value) {
    UIUtility::Setactive(Maps.Get(), value);
    UIUtility::Setactive(Player.Get(), value);
}

// Passing true selects Bg, not GameBg, and exactly one of the two is asked to be active. Selecting
// Bg does not stop the image loops; the next call with false replaces them. Both loops are started
// in the same call, which keeps the two images in step.
void GameController::SetGameBg(bool value) {
    if (value) {
        UIUtility::Setactive(Bg.Get(), true);
        UIUtility::Setactive(GameBg.Get(), false);
        return;
    }
    UIUtility::Setactive(Bg.Get(), false);
    UIUtility::Setactive(GameBg.Get(), true);
    GameBg1Ani();
    GameBg2Ani();
}

bool GameController::IsPad() {
    return IsPad(engine::device::Model());
}

// Compares only the first three characters, ignoring case and surrounding blanks: " iPad13,4" is
// reduced to "ipad13,4" and matches, while "iPhone14,2" begins with "iph" and does not.
bool GameController::IsPad(const std::string& model) {
    std::string name = model;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto first = name.find_first_not_of(" \t\r\n\v\f");
    const auto last = name.find_last_not_of(" \t\r\n\v\f");
    // A name of nothing but blanks has no first character to keep, so it becomes empty here
    // instead of passing npos to substr, which would throw.
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.size() < 3) {
        return false;
    }
    // "iph" (a phone) is not a tablet; "ipa" is.
    return name.compare(0, 3, "ipa") == 0;
}

// The images are children of GameBg's first child, not of GameBg itself. A missing level or too
// few images gives null, which both loop methods answer with a warning and no animation.
engine::Node* GameController::BgImage(int index) const {
    engine::Node* bg = GameBg.Get();
    if (!bg || bg->ChildCount() < 1) {
        return nullptr;
    }
    engine::Node* images = bg->GetChild(0);
    return images && images->ChildCount() > index ? images->GetChild(index) : nullptr;
}

void GameController::ReturnOrPos(engine::Node& image, float x) {
    // Chooses between anchored and local position by the same test as MoveImageX, so the reset and
    // the following tween act on the same coordinate.
    if (auto* rect = image.GetComponent<engine::RectTransform>()) {
        rect->SetAnchoredPosition3D(engine::Vec3{x, image.LocalPosition().y, 0});
    } else {
        image.SetLocalPosition(engine::Vec3{x, image.LocalPosition().y, 0});
    }
}

namespace {

// A move of an image's anchored x (its local x when it is no UI rect).
engine::Tween MoveImageX(engine::Node& image, float to, float duration) {
    if (auto* rect = image.GetComponent<engine::RectTransform>()) {
        return engine::tween::AnchorPosX(*rect, to, duration);
    }
    return engine::tween::LocalMoveX(image, to, duration);
}

}  // namespace

void GameController::GameBg1Ani() {
    engine::Node* image = BgImage(0);
    if (!image) {
        engine::log::Warning("GameController: GameBg lacks its first image; no background loop");
        return;
    }
    // A new start replaces the loop already running, so two loops never fight over an image.
    if (engine::Sequence* running = _bg1Loop.Get(); running && running->IsActive()) {
        running->Kill();
    }
    ReturnOrPos(*image, 0);
    // The callbacks run later, when the image or the controller may be gone, so they capture Refs
    // and test them instead of keeping raw pointers.
    engine::Ref<engine::Node> imageRef(image);
    engine::Ref<GameController> self(this);
    // With width W and half loop H, the image slides from 0 to -W until H, jumps to W, and from H
    // + 0.1 slides back to 0, arriving at 2H. The gap of 0.1 puts the jump ahead of the second
    // move, and the shorter duration makes up for it, so the sequence ends together with that of
    // the second image.
    _bg1Loop = &engine::tween::NewSequence()
                    .Append(MoveImageX(*image, -kGameBgWidth, kGameBgHalfLoop))
                    .InsertCallback(kGameBgHalfLoop,
                                    [imageRef] {
                                        if (engine::Node* i = imageRef.Get()) {
                                            ReturnOrPos(*i, kGameBgWidth);
                                        }
                                    })
                    .Insert(kGameBgHalfLoop + 0.1f, MoveImageX(*image, 0, kGameBgHalfLoop - 0.1f))
                    .OnComplete([self] {
                        // The loop is a chain of single sequences: each completion calls the
                        // method again, which resets the image and builds the next. The chain ends
                        // when the controller is gone or the image can no longer be found.
                        if (GameController* c = self.Get()) {
                            c->GameBg1Ani();
                        }
                    });
}

void GameController::GameBg2Ani() {
    engine::Node* image = BgImage(1);
    if (!image) {
        engine::log::Warning("GameController: GameBg lacks its second image; no background loop");
        return;
    }
    if (engine::Sequence* running = _bg2Loop.Get(); running && running->IsActive()) {
        running->Kill();
    }
    // Starts one width to the right of the first image, so the pair covers the view side by side.
    ReturnOrPos(*image, kGameBgWidth);
    engine::Ref<GameController> self(this);
    // Runs from W through 0 to -W in 2H, one width behind the first image in the first half and
    // ahead of it in the second. Its jump back to W is the reset at the next start, so no callback
    // is needed in the middle. A change to either sequence's length must be made in both, or the
    // images drift apart.
    _bg2Loop = &engine::tween::NewSequence()
                    .Append(MoveImageX(*image, 0, kGameBgHalfLoop))
                    .Append(MoveImageX(*image, -kGameBgWidth, kGameBgHalfLoop))
                    .OnComplete([self] {
                        if (GameController* c = self.Get()) {
                            c->GameBg2Ani();
                        }
                    });
}
