/*
 * Moves a mesh's quality settings to or from the user's registry key through one list of exchange
 * calls, whose direction set_storing picks. The settings are copied out of the mesh first, so that
 * storing writes them and reading starts from them. After reading, unusable values are replaced
 * from that copy before the mesh is set.
 */
#include "model/meshes/mesh_quality_defaults.h"

#include <cmath>

#include "framework/core/registry.h"
#include "mesh/generator/mesh.h"

namespace {

// The dialog's range of divisions; 0 leaves the statistics lists alone.
constexpr int kFewestDivisions = 2;
constexpr int kMostDivisions = 1000000;

struct QualitySettings {
    bool highlight = true;
    int divisions = 10;
    double ratio = 0.0, min_angle = 0.0, max_angle = 0.0;
};

// The limits come from the set that belongs to the mesh's kind, so the writing back below must
// branch the same way.
QualitySettings SettingsOf(const QXMesh& mesh) {
    QualitySettings s;
    s.highlight = mesh.GetQualityHighlight();
    s.divisions = mesh.GetQualityStatDivisions();
    if (mesh.IsTriangular()) {
        mesh.GetTriangleQualityLimits(s.ratio, s.min_angle, s.max_angle);
    } else {
        mesh.GetQuadQualityLimits(s.ratio, s.min_angle, s.max_angle);
    }
    return s;
}

}  // namespace

bool ExchangeMeshQualityDefaults(bool storing, QXMesh& mesh, const CUserSettingsKey& key) {
    if (key.store == nullptr) return false;
    GKT_Registry registry(*key.store);
    if (!registry.open_key(key.app_key + kMeshQualityKey, storing, plat::KEY_ALL_ACCESS)) return false;
    registry.set_storing(storing);
    const QualitySettings current = SettingsOf(mesh);
    // Reading overwrites s value by value, while current keeps the mesh's own settings to fall
    // back on.
    QualitySettings s = current;
    registry.exchange_bool("m_hilight", s.highlight);
    registry.exchange_long("m_num_stats_divisions", s.divisions);
    registry.exchange_double("m_max_element_ratio", s.ratio);
    registry.exchange_double("m_min_angle", s.min_angle);
    registry.exchange_double("m_max_angle", s.max_angle);
    if (storing) return true;
    // A stored 0 passes; 1 or 1000001 gives way to the mesh's present count.
    if (s.divisions != 0 && (s.divisions < kFewestDivisions || s.divisions > kMostDivisions)) {
        s.divisions = current.divisions;
    }
    // Each limit falls back alone, so one NaN or infinity does not discard the other two.
    if (!std::isfinite(s.ratio)) s.ratio = current.ratio;
    if (!std::isfinite(s.min_angle)) s.min_angle = current.min_angle;
    if (!std::isfinite(s.max_angle)) s.max_angle = current.max_angle;
    mesh.SetQualityStatDivisions(s.divisions);
    if (mesh.IsTriangular()) {
        mesh.SetTriangleQualityLimits(s.ratio, s.min_angle, s.max_angle);
    } else {
        mesh.SetQuadQualityLimits(s.ratio, s.min_angle, s.max_angle);
    }
    mesh.SetQualityHighlight(s.highlight);
    return true;
}
