// SPDX-License-Identifier: GPL-3.0-or-later
#include "library.h"

#include "movie.h"
#include "series.h"

namespace velmor {

template class Library<Movie>;
template class Library<Series>;

} // namespace velmor
