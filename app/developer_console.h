#pragma once

#include <string>

class GKT_EntityManager;

// The developer console's commands that work on the entities alone.

// The number after the keyword: when the text begins with it (ignoring case)
// and is at least two characters longer, what follows the keyword and one
// more character, read as a number. The largest double when the keyword
// does not match, the text is too short, or no finite number can be read.
double ParseKeywordNumber(const std::string& text, const std::string& keyword);
// "ShorterThan [LENGTH]": the selected polylines' short segments listed;
// false (not a command of its) when the text does not begin with the word
// or the length cannot be read.
bool RunShorterThanCommand(GKT_EntityManager& manager, const std::string& text);
// The usage text for the limit -100 or an empty selection.
void ListSegmentsShorterThan(GKT_EntityManager& manager, double limit);
