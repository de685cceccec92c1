#pragma once

// StorageError lives with the other error types, where friendlyError words it.
#include "errors.h"
