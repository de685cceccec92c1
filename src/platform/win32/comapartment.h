// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmor::win32 {

// COM for the calling thread as a single-threaded apartment, for as long as the object lives.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // False when the thread already runs COM in another apartment kind (nothing to undo then).
    bool initialised() const { return initialised_; }

private:
    bool initialised_ = false;
};

} // namespace velmor::win32
