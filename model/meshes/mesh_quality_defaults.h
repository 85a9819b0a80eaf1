#pragma once

#include <string>

class QXMesh;
namespace plat {
class RegistryStore;
}

// The sub-key of the application's registry key that keeps the user's
// mesh-quality defaults.
inline constexpr const char* kMeshQualityKey = "MeshQuality";

// Where the user's settings live: the store and the application's registry
// key with its trailing backslash. Not owned.
struct CUserSettingsKey {
    const plat::RegistryStore* store = nullptr;
    std::string app_key;
};

// Stores the mesh's quality settings as the user's defaults, or reads the
// defaults into the mesh: "m_hilight", "m_num_stats_divisions",
// "m_max_element_ratio", "m_min_angle" and "m_max_angle", in this order; the
// limits are those of the mesh's kind (triangles or quadrilaterals). A value
// that is missing, of another type or not finite, and a number of divisions
// outside 2 to 1000000 other than 0, leave the mesh's setting as it was.
// False, nothing changed, when the key cannot be opened (created when storing).
bool ExchangeMeshQualityDefaults(bool storing, QXMesh& mesh, const CUserSettingsKey& key);
