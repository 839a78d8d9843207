// DataFolderLock: one game per data folder. The game takes an exclusive lock (flock) on the file
// brickhop.lock in its data folder before it opens the store there, and holds it for its whole
// run; the system drops the lock when the process ends, however it ends (a kill included), so a
// lock is never left behind. A second copy started on the same folder finds it taken, says so in
// one line and does not start (the app's boot fails: exit status 1).
//
// A folder where the lock file can neither be made nor opened (a read-only folder without one)
// is not locked: nothing can be written there, so two copies cannot overwrite each other.
//
// Limits: advisory: only copies of the game honour it. Main thread only.
#pragma once

#include <string>

namespace app {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "brickhop.lock";

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Locks `dataDir` (made when missing). False when another process holds its lock (logged
    // as an error naming the folder); true otherwise, also when the folder cannot be locked
    // (logged). A second Acquire releases the first lock.
    bool Acquire(const std::string& dataDir);
    // Gives the lock back (the destructor does too).
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace app
