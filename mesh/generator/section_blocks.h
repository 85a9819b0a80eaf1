#pragma once

#include <string_view>
#include <vector>

#include "framework/core/file_section.h"

// Helpers of the mesh's text blocks in the project file, which read a whole
// section before they change anything.
namespace section_blocks {

// Every number n of a "<prefix>n" block that starts among the section's
// lines, with n from 0 to below count, ascending and once each. A forged
// count then costs no search for blocks that are not there.
std::vector<int> NumberedBlocks(const GKT_FileSection& section, std::string_view prefix, int count);

// True when a block of the name starts among the section's lines.
bool HasBlock(const GKT_FileSection& section, std::string_view name);

// The same failure, its section named inside the enclosing one, so that the
// message says where in the file it happened.
GKT_FileSectionException Nested(const GKT_FileSectionException& error, const GKT_FileSection& outer);

// Shows the failure to the user: the section first, then what failed and
// the lines around it.
void ShowError(const GKT_FileSectionException& error, bool reading);

}  // namespace section_blocks
