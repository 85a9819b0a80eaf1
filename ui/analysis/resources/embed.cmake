# Writes OUT: a source whose functions answer the bytes of PICTURE and TEXT.
function(bytes_of file var)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," list "${hex}")
  set(${var} "${list}" PARENT_SCOPE)
endfunction()
bytes_of(${PICTURE} picture)
bytes_of(${TEXT} text)
file(WRITE ${OUT} "// Made by embed.cmake from the files of ui/analysis/resources.
#include \"ui/analysis/welcome_resource_data.h\"

namespace {
const unsigned char kPicture[] = {${picture}};
const unsigned char kText[] = {${text}};
}  // namespace

std::string WelcomePictureBytes() { return std::string(reinterpret_cast<const char*>(kPicture), sizeof kPicture); }
std::string WelcomeTextBytes() { return std::string(reinterpret_cast<const char*>(kText), sizeof kText); }
")
