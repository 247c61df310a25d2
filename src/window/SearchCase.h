#pragma once

#include "storage/PageSearch.h"

// The case folding of the search.
namespace wrenfold {

// Unicode's simple case folding (one code point to one code point) as Qt has it
// (QChar::toCaseFolded), for every code point. Built once.
const search::CaseFolding& unicodeCaseFolding();

} // namespace wrenfold
