// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The password for a panel account: VELMOR_PASSWORD when set, else one line read from standard
// input, without echo when that is a terminal. Never taken from the command line, where other
// users of the machine could read it.
QString readPassword();
