/*
 * Turns a RunReport into indented JSON text and writes that text to a file, replacing what was
 * there. Building and writing are separate, so the text can be had without touching the disk.
 */
#include "app/run_report.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace app {

std::string ReportJson(const RunReport& r) {
    // ordered_json keeps insertion order, so the assignments below fix the order of the members;
    // plain json would sort them by name.
    nlohmann::ordered_json json;
    json["frames"] = r.frames;
    json["score"] = r.score;
    json["best"] = r.best;
    json["coins"] = r.coins;
    json["gold"] = r.gold;
    json["runs"] = r.runs;
    json["steps"] = r.steps;
    json["falls"] = r.falls;
    json["revives"] = r.revives;
    json["views_visible"] = r.viewsVisible;
    json["log_errors"] = r.logErrors;
    json["log_warnings"] = r.logWarnings;
    // Without this a session that played no sound would lack the member instead of showing {}.
    json["sounds"] = nlohmann::ordered_json::object();
    for (const auto& [name, count] : r.sounds) {
        json["sounds"][name] = count;
    }
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    for (const RunStats::Run& run : r.runLog) {
        nlohmann::ordered_json falls = nlohmann::ordered_json::array();
        for (const RunStats::Fall& fall : run.falls) {
            falls.push_back({{"score", fall.score}, {"cause", FallCauseName(fall.cause)}});
        }
        nlohmann::ordered_json entry;
        entry["falls"] = std::move(falls);
        entry["coins"] = run.coins;
        entry["revives"] = run.revives;
        runs.push_back(std::move(entry));
    }
    json["run_log"] = std::move(runs);
    return json.dump(2) + "\n";
}

bool WriteReport(const RunReport& report, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out << ReportJson(report);
        // Flushing here makes a failed buffered write show in the stream state tested below.
        out.flush();
    }
    if (!out) {
        engine::log::Error("cannot write the run report to " + path);
        return false;
    }
    return true;
}

}  // namespace app
