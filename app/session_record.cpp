/*
 * Turns a running session into input-script lines, written to one or more files at once, and
 * answers clock reads from such lines in a replay. Input, focus, show and log calls only queue
 * their lines; BeginFrame stamps the queue with the frame number and flushes it, Clock and
 * EndFrame write directly, and End closes the files. The list of open files is the recorder's
 * on/off state: while it is empty, the recording calls do nothing. The free functions prepare a
 * session: the build's identity, the new record's path after pruning old ones, and the save
 * store's rows for the header.
 */
#include "app/session_record.h"

#include <elf.h>
#include <link.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "engine/digest.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The GNU build id note of the main program, as hex; empty when it has none.
int FindBuildId(struct dl_phdr_info* info, std::size_t, void* data) {
    // A nonzero return stops dl_iterate_phdr, and both returns give 1, so this runs for one object
    // only. The result goes out through `data`, which stays an empty string when no note matches.
    auto* out = static_cast<std::string*>(data);
    // The first object listed is the main program.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE) {
            continue;
        }
        // p_vaddr is relative to where the object was loaded; a position-independent program has a
        // nonzero dlpi_addr, so the sum is needed to reach mapped memory.
        const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + header.p_vaddr);
        const unsigned char* end = at + header.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const unsigned char* name = at + sizeof(ElfW(Nhdr));
            // Name and descriptor are each padded to four bytes: a name of 5 bytes takes 8, one of
            // 4 stays 4. The sizes in the header are the unpadded ones.
            const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
            // A note that would run past its segment ends the walk of this segment; the outer loop
            // still tries the next one.
            if (desc + note->n_descsz > end) {
                break;
            }
            // n_namesz counts the terminating zero, so "GNU" has size 4 while three characters are
            // compared.
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                std::string_view(reinterpret_cast<const char*>(name), 3) == "GNU") {
                static constexpr char kHex[] = "0123456789abcdef";
                for (unsigned k = 0; k < note->n_descsz; ++k) {
                    *out += kHex[desc[k] >> 4];
                    *out += kHex[desc[k] & 15];
                }
                return 1;
            }
            at = desc + ((note->n_descsz + 3) & ~3u);
        }
    }
    return 1;  // only the main program is asked
}

std::string ProgramIdentity() {
    std::string id;
    dl_iterate_phdr(FindBuildId, &id);
    if (!id.empty()) {
        // Twenty hex digits are the first ten bytes of the id; a shorter id is taken whole.
        return id.substr(0, 20);
    }
    struct stat status {};
    if (::stat("/proc/self/exe", &status) == 0) {
        return std::to_string(status.st_size) + "-" + std::to_string(status.st_mtime);
    }
    return "unknown";
}

// Each field has a fixed width with leading zeros, so comparing the texts compares the times: 0
// gives 19700101-000000.
std::string UtcStamp(std::int64_t now) {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::string Number(float value) {
    return engine::ToText(value);
}

}  // namespace

std::string BuildIdentity(const std::string& packagePath) {
    std::string package = "none";
    // A package that gives no digest leaves the word "none", so the identity keeps its form.
    if (auto digest = engine::md5::OfFile(packagePath)) {
        package = engine::md5::Hex(*digest, false, 0, 8);
    }
    return "exe-" + ProgramIdentity() + ".package-" + package;
}

std::string RecordsFolder(const std::string& dataDir) {
    return (fs::path(dataDir) / "records").string();
}

std::string StartRecordFile(const std::string& folder, std::int64_t now, int keep) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The error of create_directories is not looked at: what counts is whether a folder is there
    // now, whoever made it.
    if (!fs::is_directory(folder, ec)) {
        engine::log::Warning("Session record: cannot make the folder " + folder +
                             "; this session keeps no record");
        return {};
    }
    // Names sort as their times do, so the oldest come first.
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.starts_with("session-") &&
            name.ends_with(".record")) {
            // Paths are gathered first and removed later, so the folder does not change under the
            // iterator.
            kept.push_back(entry.path());
        }
    }
    std::sort(kept.begin(), kept.end());
    // Places left for older records once the new one is counted. With keep 5 and 7 files, room is
    // 4 and the loop removes indexes 0 to 2, leaving 4. A keep of 0 or less removes them all.
    const std::size_t room = keep > 0 ? static_cast<std::size_t>(keep - 1) : 0;
    // Written as a sum because kept.size() - room would wrap around when there are fewer files
    // than room.
    for (std::size_t i = 0; i + room < kept.size(); ++i) {
        fs::remove(kept[i], ec);
    }
    // A serial after the time, one past the highest of that second, keeps sessions of one
    // second in the order they began.
    const std::string stem = "session-" + UtcStamp(now) + "-";
    int serial = 0;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(stem) && name.ends_with(".record")) {
            // atoi stops at the dot, so "007.record" reads as 7. Taking the highest means a gap is
            // not refilled: after 002 and 005 comes 006, since 003 would sort before a session
            // that began earlier.
            serial = std::max(serial, std::atoi(name.c_str() + stem.size()));
        }
    }
    // Serials must stay at three digits, as 1000 would sort before 999.
    if (serial >= 999) {
        engine::log::Warning("Session record: a thousand records of one second in " + folder +
                             "; this session keeps no record");
        return {};
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s%03d.record", stem.c_str(), serial + 1);
    // Only the path is made here; the file itself appears when SessionRecorder::Open opens it.
    return (fs::path(folder) / name).string();
}

std::vector<StoredRow> ReadStoreRows(const std::string& path, std::string& error) {
    std::vector<StoredRow> rows;
    error.clear();
    sqlite3* db = nullptr;
    // Read-only mode does not create a missing file, so a wrong path is an error and not an empty
    // store.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails; it carries the message and must
        // still be closed. It is null only when no memory could be had for it, and closing null
        // does nothing.
        error = db ? sqlite3_errmsg(db) : "cannot be opened";
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv ORDER BY key", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        // A failed prepare leaves stmt null, which sqlite3_finalize accepts, so both paths share
        // the clean-up below.
        error = sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            StoredRow row;
            const auto* key = sqlite3_column_text(stmt, 0);
            row.key = key ? reinterpret_cast<const char*>(key) : "";
            // The type is asked before the value is read, because a read that converts the column
            // makes its type undefined.
            const int kind = sqlite3_column_type(stmt, 1);
            if (kind == SQLITE_INTEGER) {
                row.number = sqlite3_column_int64(stmt, 1);
            } else if (kind == SQLITE_TEXT) {
                row.isText = true;
                // The length comes from the byte count, so a text with a zero byte inside is kept
                // whole.
                row.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
            } else {
                continue;
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Closes what End did not. Queued lines are lost and no end line is written, so such a record does
// not count as one that ended cleanly.
SessionRecorder::~SessionRecorder() {
    for (File& f : files_) {
        std::fclose(f.file);
    }
}

bool SessionRecorder::Open(const std::vector<std::string>& paths, const std::string& build,
                           unsigned seed, const std::vector<StoredRow>& store) {
    for (const std::string& path : paths) {
        if (path.empty()) {
            continue;
        }
        // An existing file at this path is emptied. One path that fails does not keep the others
        // from being written.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            engine::log::Warning("Session record: cannot write " + path);
            continue;
        }
        files_.push_back({path, file});
    }
    if (files_.empty()) {
        return false;
    }
    Write("# brickhop session record: replay it with brickhop --replay FILE --data-dir DIR");
    Write("build " + build);
    Write("seed " + std::to_string(seed));
    for (const StoredRow& row : store) {
        std::string line = "store " + EncodeWord(row.key);
        if (row.isText) {
            line += " text";
            // An empty text is written as the bare word "text" with nothing after it, not even a
            // space.
            if (!row.text.empty()) {
                line += ' ';
                line += EncodeWord(row.text);
            }
        } else {
            line += " int " + std::to_string(row.number);
        }
        Write(line);
    }
    Flush();
    return true;
}

void SessionRecorder::Pending(std::string line) {
    // Without this check the queue would grow all session long when nothing is recorded, as only
    // BeginFrame and End empty it.
    if (IsOpen()) {
        pending_.push_back(std::move(line));
    }
}

void SessionRecorder::Input(const engine::Input::Event& event) {
    using Kind = engine::Input::EventKind;
    switch (event.kind) {
        case Kind::Pointer:
        case Kind::PointerMove:
            // The kind is tested before `down`, so a move is written as "move" whether or not the
            // pointer is pressed.
            Pending(std::string("pointer ") +
                    (event.kind == Kind::PointerMove ? "move"
                     : event.down                    ? "down"
                                                     : "up") +
                    " " + Number(event.position.x) + " " + Number(event.position.y));
            break;
        case Kind::Key: {
            // A key without a name is written by its number, for example "keycode 300 down", so
            // that no key edge is lost.
            const std::string_view name = engine::KeyName(static_cast<engine::Key>(event.code));
            Pending((name.empty() ? "keycode " + std::to_string(event.code)
                                  : "key " + std::string(name)) +
                    (event.down ? " down" : " up"));
            break;
        }
        case Kind::Button:
            Pending("pad " +
                    std::string(engine::PadButtonName(static_cast<engine::PadButton>(event.code))) +
                    (event.down ? " down" : " up"));
            break;
        case Kind::ReleaseAll:
            Pending("releaseall");
            break;
    }
}

void SessionRecorder::Focus(bool focused) {
    Pending(focused ? "focus gained" : "focus lost");
}

void SessionRecorder::Show(const std::string& viewClass) {
    Pending("show " + viewClass);
}

void SessionRecorder::Log(const engine::LogEntry& entry) {
    if (entry.level != engine::LogLevel::Info) {
        Pending(std::string("log ") +
                (entry.level == engine::LogLevel::Error ? "error " : "warning ") +
                EncodeWord(entry.message));
    }
}

void SessionRecorder::BeginFrame(int frame, float frameTime) {
    if (!IsOpen()) {
        return;
    }
    const std::string at = "at " + std::to_string(frame) + " ";
    // Empty before the first frame, so that frame always writes its time; a steady rate then adds
    // no more lines. The time goes out ahead of the frame's queued input.
    if (!frameTime_ || *frameTime_ != frameTime) {
        frameTime_ = frameTime;
        Write(at + "frametime " + Number(frameTime));
    }
    for (const std::string& line : pending_) {
        Write(at + line);
    }
    pending_.clear();
    Flush();
}

// Writes at once instead of queueing, because the reading belongs to the frame now running. The
// line reaches the disk with the next flush, normally that of EndFrame.
void SessionRecorder::Clock(int frame, ScriptEvent::ClockKind kind, std::int64_t number,
                            const std::string& text) {
    if (!IsOpen()) {
        return;
    }
    const std::string at = "at " + std::to_string(frame) + " clock ";
    switch (kind) {
        case ScriptEvent::ClockKind::BootId:
            // The flag tells "no reading yet" from an empty id: a first empty reading is still
            // written, as "clock bootid" alone.
            if (!bootIdSeen_ || text != lastBootId_) {
                bootIdSeen_ = true;
                lastBootId_ = text;
                std::string line = at + "bootid";
                if (!text.empty()) {
                    line += ' ';
                    line += EncodeWord(text);
                }
                Write(line);
            }
            break;
        case ScriptEvent::ClockKind::Boot:
        case ScriptEvent::ClockKind::Wall: {
            std::optional<std::int64_t>& last =
                kind == ScriptEvent::ClockKind::Boot ? lastBoot_ : lastWall_;
            // An empty optional differs from every number, so the first reading is written even if
            // it is 0. Readings of 100, 100, 101 give two lines.
            if (last != number) {
                last = number;
                Write(at + (kind == ScriptEvent::ClockKind::Boot ? "boot " : "wall ") +
                      std::to_string(number));
            }
            break;
        }
    }
}

void SessionRecorder::EndFrame(int frame, const std::function<std::string()>& digest) {
    if (!IsOpen()) {
        return;
    }
    // The digest is passed as a function so that its cost is paid only on due frames: it is called
    // at 300 and 600, not at 299.
    if (frame % kCheckEvery == 0 && digest) {
        Write("at " + std::to_string(frame) + " check " + digest());
    }
    Flush();
}

void SessionRecorder::End(int frames) {
    if (!IsOpen()) {
        return;
    }
    pending_.clear();
    // Frames count from 1, so a session that ran none gets no end line.
    if (frames > 0) {
        Write("at " + std::to_string(frames) + " end");
    }
    Flush();
    for (File& f : files_) {
        std::fclose(f.file);
    }
    // An emptied list makes a second End return early and keeps the destructor from closing the
    // files twice.
    files_.clear();
}

void SessionRecorder::Write(const std::string& line) {
    if (files_.empty()) {
        return;
    }
    // Counts each line once, with its line end, however many files take it, so the limit holds for
    // each file. The count goes up before writing: the line that would cross the limit is left
    // out.
    bytes_ += line.size() + 1;
    if (bytes_ > kMaxRecordBytes) {
        engine::log::Warning(engine::Format(
            "Session record: {0} MiB written, as much as a record may hold; it stops here",
            kMaxRecordBytes / 1024 / 1024));
        for (File& f : files_) {
            std::fclose(f.file);
        }
        files_.clear();
        return;
    }
    for (File& f : files_) {
        if (f.file && (std::fputs(line.c_str(), f.file) < 0 || std::fputc('\n', f.file) == EOF)) {
            engine::log::Warning("Session record: cannot write " + f.path +
                                 " any more; its record stops here");
            // The entry is only marked here and erased after the loop, so the list does not change
            // while it is walked; the other files go on.
            std::fclose(f.file);
            f.file = nullptr;
        }
    }
    std::erase_if(files_, [](const File& f) { return f.file == nullptr; });
    dirty_ = true;
}

void SessionRecorder::Flush() {
    // Frames that wrote nothing skip the flush, although BeginFrame and EndFrame both ask for one.
    if (!dirty_) {
        return;
    }
    for (File& f : files_) {
        std::fflush(f.file);
    }
    dirty_ = false;
}

RecordedClockSource::RecordedClockSource(
    std::function<void(ScriptEvent::ClockKind, std::int64_t, const std::string&)> note)
    : note_(std::move(note)) {}

// An answer holds for every read until the next line of the same kind: after wall 1000 and then
// wall 1001, reads in between give 1000. The other two kinds are untouched.
void RecordedClockSource::Answer(const ScriptEvent& event) {
    switch (event.clock) {
        case ScriptEvent::ClockKind::BootId:
            bootId_ = event.text;
            break;
        case ScriptEvent::ClockKind::Boot:
            boot_ = event.number;
            break;
        case ScriptEvent::ClockKind::Wall:
            wall_ = event.number;
            break;
    }
}

std::string RecordedClockSource::BootId() {
    // The machine is asked only while no answer is held, and the note hears whichever value is
    // returned. The same holds for the two clocks below.
    std::string id = bootId_ ? *bootId_ : machine_.BootId();
    if (note_) {
        note_(ScriptEvent::ClockKind::BootId, 0, id);
    }
    return id;
}

std::int64_t RecordedClockSource::BootClock() {
    // The optional is tested for being set, not for its value, so a recorded 0 is answered as 0.
    const std::int64_t value = boot_ ? *boot_ : machine_.BootClock();
    if (note_) {
        note_(ScriptEvent::ClockKind::Boot, value, {});
    }
    return value;
}

std::int64_t RecordedClockSource::WallClock() {
    const std::int64_t value = wall_ ? *wall_ : machine_.WallClock();
    if (note_) {
        note_(ScriptEvent::ClockKind::Wall, value, {});
    }
    return value;
}

}  // namespace app
