// tools/makers.h: the three parts of the asset generator, each writing its files
// under the run directory given as `root` (ending in '/'). Single-threaded.
#pragma once

#include <string>

bool make_sounds(const std::string& root);
bool make_faces(const std::string& root);
bool make_screens(const std::string& root);
