// Whether a module of the package is loaded in the calling process.
#pragma once

// The package's module names, in the order they are asked about.
extern const char* const kQuorvexModules[7];

// 1 when a module of one of the names is loaded in this process, else 0.
int IsQuorvexLoaded();
