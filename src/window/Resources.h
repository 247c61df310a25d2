#pragma once

// Registers the program's pictures (":/pictures/..."), which live in a static library and
// would otherwise be dropped at link time. Safe to call more than once.
void wrenfoldInitResources();
