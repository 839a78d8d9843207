// A folder made read-only for this thread while the object lives: its mode loses every write
// bit, and since root writes anywhere regardless of modes, the thread's effective capabilities
// lose the override of file permissions too (given back, with the modes, at the end). The
// game's file work is on the main thread, so a store or a whole game run on that thread sees
// the folder as a player sees a read-only one.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace testing_support {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string dir) : dir_(std::move(dir)) {
        struct stat st {};
        stat(dir_.c_str(), &st);
        mode_ = st.st_mode & 07777;
        chmod(dir_.c_str(), mode_ & ~0222u);
        if (syscall(SYS_capget, &header_, saved_) == 0) {
            __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
            lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            lowered[0].effective &= ~(1u << CAP_FOWNER);
            capsLowered_ = syscall(SYS_capset, &header_, lowered) == 0;
        }
    }
    ~ReadOnlyFolder() {
        if (capsLowered_) {
            syscall(SYS_capset, &header_, saved_);
        }
        chmod(dir_.c_str(), mode_);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether a write into the folder really fails now (a test can say so when it does not).
    bool Holds() const { return !Writable(); }

private:
    bool Writable() const {
        const std::string probe = dir_ + "/.write-probe";
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            return false;
        }
        close(fd);
        unlink(probe.c_str());
        return true;
    }

    std::string dir_;
    mode_t mode_ = 0755;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool capsLowered_ = false;
};

}  // namespace testing_support
