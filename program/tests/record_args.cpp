// Stands in for the solver and the results program in tests: writes the
// arguments it was given (after its own name) to the file that
// RECORD_ARGS_TO names, each ended by a NUL, so that any byte of a path
// survives. The file appears whole (written aside, then renamed). Without
// the variable it writes nothing. It ends with the status RECORD_ARGS_EXIT
// names (0 without it), as a program that failed would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* code = std::getenv("RECORD_ARGS_EXIT");
    const int status = code && *code ? std::atoi(code) : 0;
    const char* target = std::getenv("RECORD_ARGS_TO");
    if (!target || !*target) return status;
    const std::string part = std::string(target) + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) return 1;
    for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
    if (std::fclose(out) != 0) return 1;
    return std::rename(part.c_str(), target) == 0 ? status : 1;
}
