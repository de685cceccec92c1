// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "errors.h"

namespace velmor {

// A local file could not be read or written (secure store, preferences). Technical text, never shown.
class StorageError : public VelmorError {
public:
    using VelmorError::VelmorError;
};

} // namespace velmor
