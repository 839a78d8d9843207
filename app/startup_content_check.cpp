#include "app/startup_content_check.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/game_app.h"
#include "data/table_database.h"
#include "data/type_of.h"
#include "engine/device.h"
#include "engine/log.h"
#include "game/brick_time_config.h"
#include "game/coin_config.h"
#include "game/collection/box_reward_config.h"
#include "game/collection/music_config.h"
#include "game/collection/role_config.h"
#include "game/collection/role_gift_bage_cofig.h"
#include "game/game_controller.h"
#include "game/gate_level_config.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/package_reader.h"
#include "resources/path_utility.h"
#include "ui/ui_mgr.h"
#include "ui/ui_mgr_bind.h"
#include "ui/ui_view_registry.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"

namespace app {
namespace {

// A fault that stops the game: the file it is in and what is wrong.
struct Fault {
    std::string file;
    std::string cause;
};
using Outcome = std::optional<Fault>;

// Holds back what the readers log while one piece is checked (it still reaches the log file
// and the counts) and keeps it, so the check can give the cause in its own one line.
class HeldErrors {
public:
    HeldErrors() : echo_(engine::log::Echoing()) { engine::log::SetEcho(false); }
    ~HeldErrors() { engine::log::SetEcho(echo_); }
    HeldErrors(const HeldErrors&) = delete;
    HeldErrors& operator=(const HeldErrors&) = delete;

    // The first error logged, without the "Bundle <name>: " a bundle's messages start with
    // (the line names the file already); `otherwise` when there was none.
    std::string First(std::string_view bundle, std::string otherwise) const {
        for (const engine::LogEntry& entry : capture_.Entries()) {
            if (entry.level != engine::LogLevel::Error) {
                continue;
            }
            std::string_view message = entry.message;
            const std::string prefix = "Bundle " + std::string(bundle) + ": ";
            if (!bundle.empty() && message.starts_with(prefix)) {
                message.remove_prefix(prefix.size());
            }
            return std::string(message);
        }
        return otherwise;
    }

private:
    bool echo_;
    engine::LogCapture capture_;
};

// The tables the game's managers load at start-up.
struct NeededTable {
    const char* name;
    const ValueType& (*type)();
};
const NeededTable kTables[] = {
    {"RoleConfig", &TypeOf<RoleConfig>},
    {"RoleGiftBagConfig", &TypeOf<RoleGiftBageCofig>},
    {"BoxRewardConfig", &TypeOf<BoxRewardConfig>},
    {"MusicConfig", &TypeOf<MusicConfig>},
    {"CoinConfig", &TypeOf<CoinConfig>},
    {"BrickTimeConfig", &TypeOf<BrickTimeConfig>},
    {"GateLevelConfig", &TypeOf<GateLevelConfig>},
};

// A resource of the font folder; its bundle is the font bundle.
constexpr std::string_view kFontResource = "ui/fonts/font.ttc";

Outcome CheckPackage() {
    const std::string package = PathUtility::AssetsPath();
    if (std::string error = PackageReader::OpenError(package); !error.empty()) {
        return Fault{package, "it is not a readable zip archive (" + error + ")"};
    }
    for (const NeededTable& needed : kTables) {
        const std::string resource = std::string(TableDatabase::tablesPath) + needed.name +
                                     std::string(TableDatabase::tableExtension);
        HeldErrors errors;
        // Loaded as the managers will load it; a good table stays in the cache for them.
        const std::shared_ptr<Table> table = TableDatabase::Load(needed.type(), needed.name);
        if (!table) {
            const std::string why = errors.First("", "");
            return Fault{package,
                         "the table " + resource +
                             (why.empty() ? " is missing from it" : " cannot be read: " + why)};
        }
        if (table->count() == 0) {
            return Fault{package, "the table " + resource + " holds no records"};
        }
    }
    return std::nullopt;
}

// Opens a bundle (and the bundles it depends on) as a load would; the bundle when it can be got.
const AssetBundle* OpenBundle(const std::string& bundle, Outcome& fault) {
    HeldErrors errors;
    AssetBundleMgr::OpenAssetBundle(bundle);
    if (LoadedAssetBundle* loaded = AssetBundleMgr::GetLoadedAssetBundle(bundle)) {
        return loaded->bundle.get();
    }
    fault = Fault{PathUtility::GetAbPath(bundle), errors.First(bundle, "it does not open")};
    return nullptr;
}

Outcome CheckFonts() {
    const std::string bundleName = PathUtility::GetAbName(kFontResource);
    Outcome fault;
    const AssetBundle* bundle = OpenBundle(bundleName, fault);
    if (!bundle) {
        return fault;
    }
    int fonts = 0;
    for (const auto& [name, info] : bundle->Assets()) {
        if (info.kind != BundleAssetKind::Font) {
            continue;
        }
        ++fonts;
        HeldErrors errors;
        if (!AssetBundleMgr::LoadAssetNow(*bundle, name).AsFont()) {
            return Fault{PathUtility::GetAbPath(bundleName),
                         "the font " + info.path +
                             " does not open: " + errors.First(bundleName, "no font in its bytes")};
        }
    }
    if (fonts == 0) {
        return Fault{PathUtility::GetAbPath(bundleName), "it holds no font"};
    }
    return std::nullopt;
}

// What a first screen's template must be to be of any use, as a reason it is not ("" when it
// is).
using ShapeCheck = std::string (*)(const engine::Node& root);

std::string IsMainScene(const engine::Node& root) {
    std::vector<GameController*> controllers;
    root.GetComponentsInChildren(controllers, true);
    std::vector<UIMgrBind*> binds;
    root.GetComponentsInChildren(binds, true);
    if (controllers.empty()) {
        return "it carries no GameController";
    }
    if (binds.empty()) {
        return "it carries no UIMgrBind";
    }
    return "";
}

// The root of a view's template carries the view's bind.
template <class View>
std::string IsView(const engine::Node& root) {
    const std::string bind = UIViewRegistry::BindName(View::kEntry.className);
    for (const auto& component : root.Components()) {
        if (component->TypeName() == bind) {
            return "";
        }
    }
    return engine::Format("it is not a {0}: its root carries no {1}", View::kEntry.className, bind);
}

Outcome CheckTemplate(const std::string& resource, ShapeCheck shape) {
    const std::string bundleName = PathUtility::GetAbName(resource);
    const std::string file = PathUtility::GetAbPath(bundleName);
    Outcome fault;
    const AssetBundle* bundle = OpenBundle(bundleName, fault);
    if (!bundle) {
        return fault;
    }
    const BundleAssetInfo* info = bundle->Find(PathUtility::GetAssetName(resource));
    if (!info) {
        return Fault{file, "the template " + resource + " is missing from it"};
    }
    if (info->kind != BundleAssetKind::Template) {
        return Fault{file, engine::Format("{0} is a {1}, not a template", resource,
                                          BundleAssetKindName(info->kind))};
    }
    HeldErrors errors;
    // Read as the scene load and the UI manager will read it: it stays in the bundle cache.
    const engine::Node* root = AssetBundleMgr::LoadAssetNow(*bundle, info->name).AsNode();
    if (!root) {
        return Fault{file, "the template " + resource + " cannot be read: " +
                               errors.First(bundleName, "it gives no node tree")};
    }
    if (std::string wrong = shape(*root); !wrong.empty()) {
        return Fault{file, "the template " + resource + " is of the wrong shape: " + wrong};
    }
    return std::nullopt;
}

Outcome CheckAll() {
    if (Outcome fault = CheckPackage()) {
        return fault;
    }
    // The folder of packed files' own list: read now as the scene load would read it.
    AssetBundleMgr::Initialize();
    if (Outcome fault = CheckFonts()) {
        return fault;
    }
    const std::string uiBundle =
        PathUtility::GetAbName(UIMgr::FormatUiPath(uiLoadView::kEntry.prefab));
    Outcome fault;
    if (!OpenBundle(uiBundle, fault)) {
        return fault;
    }
    if (Outcome bad = CheckTemplate(GameApp::kMainScene, &IsMainScene)) {
        return bad;
    }
    return CheckTemplate(UIMgr::FormatUiPath(uiLoadView::kEntry.prefab), &IsView<uiLoadView>);
}

std::string Line(const Outcome& fault) {
    return fault ? engine::Format("The game cannot start: {0}: {1}", fault->file, fault->cause)
                 : std::string();
}

}  // namespace

std::string CheckStartupContent() {
    return Line(CheckAll());
}

std::string CheckMainMenuContent() {
    return Line(CheckTemplate(UIMgr::FormatUiPath(uiMainView::kEntry.prefab), &IsView<uiMainView>));
}

void ReportStartupFailure(const std::string& line, bool windowed) {
    engine::log::Error(line);
    if (windowed) {
        engine::device::ShowErrorBox("brickhop", line);
    }
}

}  // namespace app
