#pragma once

#include "errors.h"

namespace velmor {

// A local file could not be read or written (secure store, preferences). Technical text, never shown.
// Kind::write: a file of the data folder could not be created, written or renamed into place (the
// folder, not a keyring, is at fault).
class StorageError : public VelmorError {
public:
    enum class Kind { other, write };
    explicit StorageError(QString message, Kind kind = Kind::other)
        : VelmorError(std::move(message))
        , kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace velmor
