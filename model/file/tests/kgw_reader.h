#pragma once

// A reader of the groundwater input written apart from the writer, as a
// solver or an importer reads the layout: a section starts at a line whose
// text before the first colon is the section word and ends at the first
// line without the section's required field; a value is the text between
// its field name and the next blank. Nodes are keyed by their written
// numbers, never by the order of the lines.

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kgw_test {

struct Element {
    std::string type;
    std::vector<int> nodes;  // as written
};

struct Traction {
    int element = 0;
    int side = 0;
    double qx = 0.0, qy = 0.0, qn = 0.0;  // of the first node
    int elevation_check = 0;
};

struct Crossing {
    int group = 0, discharge = 0, n = 0, element = 0;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct Stage {
    std::map<int, int> materials;  // element number -> material number
    std::map<int, double> heads;   // node -> "tx:"
    std::set<int> unknown;         // "f: 0"
    std::map<int, std::pair<double, int>> flows;  // node -> value, elevation check
    std::vector<Traction> tractions;
};

struct Model {
    int stage_count = 0;
    std::set<int> defined_materials;  // "waterN = " of the material types
    std::map<int, std::pair<double, double>> nodes;
    std::map<int, Element> elements;
    std::vector<Crossing> crossings;
    std::vector<Stage> stages;
};

inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The text after the field (a name with its colon, at the start or after a
// blank) up to the next blank; nothing when the line has no such field.
inline std::optional<std::string> Field(std::string_view line, std::string_view name) {
    for (std::size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
        if (at > 0 && line[at - 1] != ' ' && line[at - 1] != '[') continue;
        std::string_view rest = line.substr(at + name.size());
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        const std::size_t end = rest.find(' ');
        return std::string(rest.substr(0, end));
    }
    return std::nullopt;
}

inline double Number(const std::optional<std::string>& text) { return text ? std::strtod(text->c_str(), nullptr) : 0.0; }
inline int Integer(const std::optional<std::string>& text) { return text ? std::atoi(text->c_str()) : 0; }
// "water12" -> 12.
inline int MaterialNumber(const std::optional<std::string>& text) {
    return text && text->rfind("water", 0) == 0 ? std::atoi(text->c_str() + 5) : 0;
}

inline std::vector<int> NodeList(const std::string& text) {
    std::vector<int> nodes;
    std::string inner = text;
    if (!inner.empty() && inner.front() == '[') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == ']') inner.pop_back();
    std::stringstream parts(inner);
    std::string part;
    while (std::getline(parts, part, ',')) nodes.push_back(std::atoi(part.c_str()));
    return nodes;
}

// False with the reason when the text does not follow the layout.
inline bool Read(const std::string& text, Model& model, std::string& error) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    const auto word = [&](std::size_t i) {
        const std::size_t colon = lines[i].find(':');
        return colon == std::string::npos ? std::string() : std::string(Trim(std::string_view(lines[i]).substr(0, colon)));
    };
    if (lines.empty() || word(0) != "model description") {
        error = "the file does not start with its model description";
        return false;
    }
    std::size_t i = 1;
    for (; i < lines.size() && word(i) != "material types"; ++i) {
        if (auto stages = Field(lines[i], "stages:")) model.stage_count = Integer(stages);
    }
    // The material definitions: "  waterN = ..." lines until the next section.
    for (++i; i < lines.size() && word(i) != "element types"; ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.rfind("water", 0) == 0 && line.find(" = ") != std::string_view::npos) {
            model.defined_materials.insert(std::atoi(std::string(line.substr(5)).c_str()));
        }
    }
    Stage* stage = nullptr;
    while (i < lines.size()) {
        const std::string section = word(i++);
        // Each line of the section while it carries the field.
        const auto each = [&](const char* required, auto&& take) {
            for (; i < lines.size() && Field(lines[i], required); ++i) take(lines[i]);
        };
        if (section == "nodes") {
            each("y:", [&](const std::string& line) {
                const int number = std::atoi(line.c_str());
                model.nodes[number] = {Number(Field(line, "x:")), Number(Field(line, "y:"))};
            });
        } else if (section == "dischargeSections") {
            if (i < lines.size() && Field(lines[i], "num:")) ++i;
            each("group:", [&](const std::string& line) {
                model.crossings.push_back({Integer(Field(line, "group:")), Integer(Field(line, "discharge:")),
                                           Integer(Field(line, "n:")), Integer(Field(line, "element:")),
                                           Number(Field(line, "x1:")), Number(Field(line, "y1:")),
                                           Number(Field(line, "x2:")), Number(Field(line, "y2:"))});
            });
        } else if (section == "groundwaters") {
            // Every stage starts with its added elements, from the stage before.
            model.stages.push_back(model.stages.empty() ? Stage{} : Stage{model.stages.back().materials, {}, {}, {}, {}});
            stage = &model.stages.back();
            each("nodes:", [&](const std::string& line) {
                const int number = std::atoi(line.c_str());
                const Element element{*Field(line, "type:"), NodeList(*Field(line, "nodes:"))};
                auto [it, added] = model.elements.emplace(number, element);
                if (!added && (it->second.type != element.type || it->second.nodes != element.nodes)) {
                    error = "element " + std::to_string(number) + " comes back with other nodes";
                }
                stage->materials[number] = MaterialNumber(Field(line, "material:"));
            });
        } else if (section == "delete" && stage != nullptr) {
            each("element:", [&](const std::string& line) { stage->materials.erase(Integer(Field(line, "element:"))); });
        } else if (section == "set" && stage != nullptr) {
            each("element:", [&](const std::string& line) {
                stage->materials[Integer(Field(line, "element:"))] = MaterialNumber(Field(line, "material:"));
            });
        } else if (section == "restraints" && stage != nullptr) {
            each("n:", [&](const std::string& line) {
                const int node = Integer(Field(line, "n:"));
                if (auto head = Field(line, "tx:")) {
                    stage->heads[node] = Number(head);
                } else if (Field(line, "f:")) {
                    stage->unknown.insert(node);
                }
            });
        } else if (section == "forces" && stage != nullptr) {
            for (; i < lines.size() && Field(lines[i], "n:") && Field(lines[i], "fx:"); ++i) {
                stage->flows[Integer(Field(lines[i], "n:"))] = {Number(Field(lines[i], "fx:")),
                                                                Integer(Field(lines[i], "elevCheck:"))};
            }
        } else if (section == "tractions" && stage != nullptr) {
            each("e:", [&](const std::string& line) {
                stage->tractions.push_back({Integer(Field(line, "e:")), Integer(Field(line, "side:")),
                                            Number(Field(line, "qx1:")), Number(Field(line, "qy1:")),
                                            Number(Field(line, "qn1:")), Integer(Field(line, "elevCheck:"))});
            });
        }
    }
    if (error.empty() && int(model.stages.size()) != model.stage_count) {
        error = "the file has " + std::to_string(model.stages.size()) + " stages of " +
                std::to_string(model.stage_count);
    }
    return error.empty();
}

}  // namespace kgw_test
