// GameController: the root component of the game's one scene. It exists once for the life of
// the application and is reached from everywhere through GameController::Instance(). It holds
// the scene nodes a run works on (the path, the character, the preview character, the
// backgrounds, the cameras and the preview texture, the two object templates), creates and owns
// every game manager in a fixed order on its first frame, starts the background music and the
// analytics service, computes the screen scale, drives the two in-run background loops, and has
// the managers with unsaved state save it when the application loses focus.
//
// The scene references are authored in content/scenes/Main.prefab (see content/scenes/README.md)
// and set through the template fields registered in game/run_components.cpp. The two object
// templates (`RolePreFab`, `Numtext`) are inactive nodes of that scene: their components never
// wake, and pools copy them with Asset::FromNode("", node) or Node::Clone.
//
// Limits: one controller at a time (a second one logs an error and takes over); main thread
// only. The managers are created once, never replaced, and live as long as the controller.
#pragma once

#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/texture.h"
#include "engine/tween.h"

class UIMgrBind;
class UserMgr;
class MapsMgr;
class SetMgr;
class PassMgr;
class CoinMgr;
class ShopMgr;
class RoleMgr;
class BoxRewardMgr;
class NoviceGuideMgr;

class GameController final : public engine::Cloneable<GameController> {
public:
    // Pixel size of the preview texture the preview camera draws the current role into: enough
    // for the largest place it shows (300 design pixels on the result screen), and a quarter of
    // the drawing a 512 texture cost the software renderer on every frame a role view is open.
    static constexpr int kPreviewTextureSize = 256;
    // Width of one in-run background image, and the time it takes to drift by one width.
    static constexpr float kGameBgWidth = 1976.0f;
    static constexpr float kGameBgHalfLoop = 300.0f;

    GameController();
    // A copy carries the scene references (remapped into the copied tree), never managers.
    GameController(const GameController& other);
    ~GameController() override;

    // The one controller, or null before the scene made it (or after it was destroyed).
    static GameController* Instance();

    // --- Scene references (authored in the scene template) ---
    engine::Ref<UIMgrBind> UiMgrBind;      // found in the scene by its type at start-up
    engine::Ref<engine::Node> Bg;          // menu background; the camera keeps it centred
    engine::Ref<engine::Node> GameBg;      // in-run background: child 0 holds images A and B
    engine::Ref<engine::Node> Maps;        // parent of every brick; moved left by each step
    engine::Ref<engine::Node> Player;      // the character, named "Player", with a 2D physics body
    engine::Ref<engine::Node> PlayerShow;  // the preview character
    engine::Ref<engine::Camera> UICamera;  // camera of the UI canvases
    engine::Ref<engine::Camera> PlayerShowCamer;           // draws PlayerShow into renderTexture
    std::shared_ptr<engine::RenderTexture> renderTexture;  // made at creation
    engine::Ref<engine::Node> RolePreFab;  // template of the character model (inactive node)
    engine::Ref<engine::Node> Numtext;     // template of the floating coin-gain text

    // --- Managers (created on the first frame, in this order, owned for the game's life) ---
    std::unique_ptr<::UserMgr> UserMgr;
    std::unique_ptr<::MapsMgr> MapsMgr;
    std::unique_ptr<::SetMgr> SetMgr;
    std::unique_ptr<::PassMgr> PassMgr;
    std::unique_ptr<::CoinMgr> CoinMgr;
    std::unique_ptr<::ShopMgr> ShopMgr;
    std::unique_ptr<::RoleMgr> RoleMgr;
    std::unique_ptr<::BoxRewardMgr> BoxRewardMgr;
    std::unique_ptr<::NoviceGuideMgr> NoviceGuideMgr;

    // True once every manager exists; gates the save on focus loss.
    bool BInited = false;

    // Shows (true) or hides (false) the path and the character together.
    void GameSate(bool value);
    // true: main menu (Bg shown, GameBg hidden); false: a run (Bg hidden, GameBg shown and
    // both background loops started).
    void SetGameBg(bool value);
    float ScaleRate() const { return _scaleRate; }
    // Switches the preview camera on or off (nothing without one): the role views turn it off
    // and on around a change of role, so the preview draws the new role at once.
    void SetPreviewCamera(bool on);

    // Device queries nothing in the game calls.
    static bool IsPad();
    static bool IsPad(const std::string& model);
    static int GetOsType() { return 1; }

    // The screen scale: min(1, trunc((1 - width / height) * 10) / 10). The design width does
    // not enter the result.
    void SetGameResolutions(int designWidth);
    static float ComputeScaleRate(int width, int height);

    // First-frame start-up and the manager creation it runs (public for tests and tools).
    void StartGame();
    void InitMgrs();

    // The background loops (each restarts itself when its sequence ends).
    void GameBg1Ani();
    void GameBg2Ani();
    static void ReturnOrPos(engine::Node& image, float x);

    // Component hooks.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

private:
    engine::Node* BgImage(int index) const;  // child `index` of GameBg's child 0, or null

    float _scaleRate = 1.0f;
    engine::Ref<engine::Sequence> _bg1Loop;
    engine::Ref<engine::Sequence> _bg2Loop;
};
