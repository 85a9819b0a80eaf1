#pragma once

#include <string>

// The bytes of the Getting Started screen's picture (JPEG) and text (RTF),
// built into the program from the files under resources/.
std::string WelcomePictureBytes();
std::string WelcomeTextBytes();
