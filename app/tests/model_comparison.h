#pragma once

// Two models compared field by field, independently of the project file:
// the settings and property tables, every model entity with its vertices and
// segment data, the analysis mesh with its nodes, elements, liners, joints,
// springs, loads, supports and groundwater conditions, and the material mesh.
// Each difference names the field and both values:
// "materials[3].youngs_modulus: 1234567.891 / 1234570".

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "framework/entities/poly_line.h"
#include "mesh/generator/staged_values.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/settings/project_settings.h"

class CMaterialMesh;
class CQuarvelDoc;

class ModelComparison {
public:
    // What the file cannot keep is left out: selections and marks, the
    // writer's working numbers, per-stage values past the model's stages.
    void Documents(CQuarvelDoc& a, CQuarvelDoc& b);
    void Settings(const CProjectSettings& a, const CProjectSettings& b);
    void Entities(GKT_EntityManager& a, GKT_EntityManager& b);
    void Meshes(CStageMesh& a, CStageMesh& b);

    bool Same() const { return differences_.empty(); }
    const std::vector<std::string>& Differences() const { return differences_; }
    // The first differences, one a line, with their count.
    std::string Report(std::size_t most = 25) const;

    // The field checks, public for the record walkers.
    template <class T>
    void Field(const std::string& path, const T& a, const T& b) {
        if (Equal(a, b)) return;
        std::ostringstream text;
        text << path << ": " << Shown(a) << " / " << Shown(b);
        differences_.push_back(text.str());
    }
    void Count(const std::string& path, std::size_t a, std::size_t b) { Field(path + ".count", a, b); }
    int stages() const { return stages_; }

private:
    template <class T>
    static bool Equal(const T& a, const T& b) {
        return a == b;
    }
    static bool Equal(const double& a, const double& b) { return a == b || (a != a && b != b); }
    template <class T>
    static std::string Shown(const T& v) {
        std::ostringstream text;
        if constexpr (std::is_same_v<T, double>) {
            text << FormatRoundTrip(v, kShownDigits);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            text << int(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
            text << '"' << v << '"';
        } else {
            text << v;
        }
        return text.str();
    }

    void Polyline(const std::string& path, const CPolyLine& a, const CPolyLine& b);
    void Entity(const std::string& path, CEntity& a, CEntity& b);
    void MaterialMeshes(const CMaterialMesh* a, const CMaterialMesh* b);

    std::vector<std::string> differences_;
    int stages_ = 1;
};
