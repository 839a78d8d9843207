#include "data/table_digest.h"

#include <utility>

#include "engine/digest.h"

TableDigest& TableDigest::operator=(std::string digest) {
    std::lock_guard lock(mutex_);
    digest_ = std::move(digest);
    pending_ = false;
    text_ = std::string();  // frees what a deferred text held
    return *this;
}

void TableDigest::DigestOnFirstRead(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
    digest_.clear();
    pending_ = true;
}

const std::string& TableDigest::str() const {
    std::lock_guard lock(mutex_);
    if (pending_) {
        digest_ = Of(text_);
        text_ = std::string();
        pending_ = false;
    }
    // Settled from here on: the loader writes a digest only before it shares the table.
    return digest_;
}

std::string TableDigest::Of(std::string_view text) {
    return engine::md5::Hex(engine::md5::OfBytes(text), /*upperCase=*/true);
}
