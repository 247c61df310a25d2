#pragma once

#include "storage/PageSearch.h"

// The upper-case mapping of the files' code page, for the search.
namespace wrenfold {

// Each byte's upper-case byte in the files' code page: the character the byte stands for,
// upper-cased by Qt's simple (one character to one character) mapping, when the code page holds
// the result as a single byte; otherwise the byte itself. Built once.
const search::CaseTable& codePageCaseTable();

} // namespace wrenfold
