// Session records: every session writes down what it needs to be played again, as input-script
// lines (app/input_script.h) that the script runner plays back through the same input path.
//
// A record holds, in this order of appearance:
//   build TEXT / seed N                 the build's identity and the random seed
//   store KEY int N | text TEXT         the save store as the session found it (a replay starts
//                                       from it, in a data folder of its own)
//   at F frametime S                    the frame time, whenever it changes (a window's vary)
//   at F pointer|key|keycode|pad|releaseall ...   every input event as the input queue took
//                                       it (design coordinates), before frame F
//   at F focus lost|gained, at F show VIEW        focus changes, views a script showed
//   at F log warning|error TEXT         what the session's own input sources logged (the
//                                       script's tap errors, the bot's), and a window's start-up
//                                       messages of the platform, so a replay's log counts match
//   at F clock bootid|boot|wall V       readings of the reward box's clock, when they change
//   at F check DIGEST                   every kCheckEvery frames: the game state's digest after F
//   at F end                            the last frame of a session that ended cleanly
//
// The lines of a frame are flushed to the file before that frame runs, so a crash (or a kill)
// leaves a record that replays up to its last whole line: the reader drops a last line cut off
// mid-way.
//
// Every session keeps its record in the data folder, RecordsFolder(): session-<UTC time>-N.record,
// the newest kRecordsKept of them (older ones are removed when a new session starts).
// `--record FILE` writes the same lines to FILE too.
//
// Failing safe: a record that cannot be made is logged as a warning and the game goes on
// without it; a write that fails stops that file (logged once), and so does reaching
// kMaxRecordBytes (the record then replays up to its last frame).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "engine/input.h"
#include "engine/log.h"
#include "game/collection/box_clock.h"

namespace app {

inline constexpr int kRecordsKept = 5;
// Frames between two state checks. A digest dumps the whole scene, some five frames' work
// (7.5 million instructions), so one every 300 frames costs under 2% of a headless run; a
// replay that has left its record stays off it, so sparse checks still catch it.
inline constexpr int kCheckEvery = 300;

// The build's identity in one word: the game binary's GNU build id (its file's size and time
// when it has none) and the MD5 of the application package, which both decide how a record
// plays.
std::string BuildIdentity(const std::string& packagePath);

// The folder of kept records in a data folder.
std::string RecordsFolder(const std::string& dataDir);
// A new record's path in `folder` (made if missing), named by the UTC time `now` (seconds since
// 1970) and a serial within that second (session-20270104-110202-001.record, so names sort as
// sessions began), after removing the oldest records so that, with the new one, `keep` remain.
// Empty (logged) when the folder cannot be made.
std::string StartRecordFile(const std::string& folder, std::int64_t now, int keep = kRecordsKept);

// The rows of the store file at `path` (ints and texts; values of other kinds, which only a
// hand edit makes, are left out), read through a read-only connection beside the game's own.
// Empty `error` when it could be read.
std::vector<StoredRow> ReadStoreRows(const std::string& path, std::string& error);

class SessionRecorder {
public:
    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Opens the files (any of them may be empty: not written) and writes the header. False when
    // none could be opened (logged).
    bool Open(const std::vector<std::string>& paths, const std::string& build, unsigned seed,
              const std::vector<StoredRow>& store = {});
    bool IsOpen() const { return !files_.empty(); }

    // Lines of the next frame to run, kept until it starts.
    void Input(const engine::Input::Event& event);
    void Focus(bool focused);
    void Show(const std::string& viewClass);
    void Log(const engine::LogEntry& entry);
    // Frame `frame` starts with this frame time: its lines go out, flushed.
    void BeginFrame(int frame, float frameTime);
    // A clock reading during frame `frame` (noted when it changed since the last one).
    void Clock(int frame, ScriptEvent::ClockKind kind, std::int64_t number,
               const std::string& text = {});
    // After frame `frame` ran: its digest when one is due (see kCheckEvery); flushed.
    void EndFrame(int frame, const std::function<std::string()>& digest);
    // The session ended after `frames` frames: lines of a frame that never ran are dropped.
    void End(int frames);

private:
    void Pending(std::string line);
    void Write(const std::string& line);
    void Flush();

    struct File {
        std::string path;
        std::FILE* file = nullptr;
    };
    std::vector<File> files_;
    std::vector<std::string> pending_;
    std::size_t bytes_ = 0;  // written so far, against kMaxRecordBytes
    std::optional<float> frameTime_;
    std::string lastBootId_;
    std::optional<std::int64_t> lastBoot_, lastWall_;
    bool bootIdSeen_ = false;
    bool dirty_ = false;
};

// The reward box's clock seen through a record: each reading of the machine's sources is
// noted (Recording), or answered from what a record noted (Replaying, the latest reading noted
// at or before the current frame; the machine's when the record has none yet).
class RecordedClockSource final : public BoxClockSource {
public:
    // `note` hears every reading (recording), or is empty.
    explicit RecordedClockSource(
        std::function<void(ScriptEvent::ClockKind, std::int64_t, const std::string&)> note);
    // Replaying: a clock line of the record.
    void Answer(const ScriptEvent& event);

    std::string BootId() override;
    std::int64_t BootClock() override;
    std::int64_t WallClock() override;

private:
    std::function<void(ScriptEvent::ClockKind, std::int64_t, const std::string&)> note_;
    SystemBoxClockSource machine_;
    std::optional<std::string> bootId_;
    std::optional<std::int64_t> boot_, wall_;
};

}  // namespace app
