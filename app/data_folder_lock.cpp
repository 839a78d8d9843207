#include "app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/log.h"

namespace app {

DataFolderLock::~DataFolderLock() {
    Release();
}

void DataFolderLock::Release() {
    if (fd_ >= 0) {
        close(fd_);  // closing the last descriptor of the open file drops its flock
        fd_ = -1;
    }
}

bool DataFolderLock::Acquire(const std::string& dataDir) {
    Release();
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);  // the store says so when this failed
    const std::string path = (std::filesystem::path(dataDir) / kFileName).string();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A read-only folder may still hold the lock file of an earlier run; a read-only
        // descriptor takes a flock all the same.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        engine::log::Warning(engine::Format(
            "The data folder {0} cannot be locked ({1}): nothing can be written there either",
            dataDir, std::strerror(errno)));
        return true;
    }
    int rc = 0;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            engine::log::Error(engine::Format(
                "Another copy of the game is running on the data folder {0}; only one can use it "
                "at a time",
                dataDir));
            return false;
        }
        engine::log::Warning(engine::Format("The data folder {0} cannot be locked ({1})", dataDir,
                                            std::strerror(error)));
        return true;
    }
    fd_ = fd;
    return true;
}

}  // namespace app
