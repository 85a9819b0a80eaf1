#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exchange/kessa/kessa_model.h"
#include "platform/testing/temp_folder.h"

// A model file written into a fresh folder and read from there.
class KessaFile {
public:
    std::filesystem::path Write(const std::string& text, const std::string& name = "model.kes") {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    bool Read(CKessaModel& model, const std::string& text, QXMesh* mesh = nullptr,
              const std::string& name = "model.kes") {
        return model.Open(Write(text, name)) && model.Read(mesh);
    }

private:
    TempFolder folder_{"kessa"};
};

// The least file that reads: a header with the given lines, one material of
// the given "material types" line, then the body.
inline std::string KessaText(const std::string& body, const std::string& header = "",
                             const std::string& material = "type: 0") {
    return "model description:\nnummaterials: 1\n" + header + "\nmaterial types:\n" + material + "\n\n" + body;
}

// The hand-written file with every section and trailing block.
inline std::string KessaFixtureText() {
    std::ifstream in(std::filesystem::path(QUARVEL_TEST_DATA) / "full.kes", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
