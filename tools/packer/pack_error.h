// The packer's one failure: bad content (or an output it cannot write), with a message that
// names the file and the fault. main() prints it and exits non-zero, which fails the build.
#pragma once

#include <stdexcept>
#include <string>

namespace packer {

class PackError : public std::runtime_error {
public:
    PackError(const std::string& file, const std::string& fault)
        : std::runtime_error(file + ": " + fault) {}
};

}  // namespace packer
