// SPDX-License-Identifier: GPL-3.0-or-later
#include "comapartment.h"

#include <windows.h>

#include <objbase.h>

namespace velmor::win32 {

ComApartment::ComApartment() {
    // S_FALSE (already initialised the same way) still needs its matching uninitialise.
    initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

ComApartment::~ComApartment() {
    if (initialised_) CoUninitialize();
}

} // namespace velmor::win32
