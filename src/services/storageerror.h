// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// StorageError lives with the other error types, where friendlyError words it.
#include "errors.h"
