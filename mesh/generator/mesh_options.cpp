#include "mesh/generator/mesh_options.h"

bool MeshOptionsFromSettings(int settings_mesh_type, int settings_element_type, CMeshGenerationOptions& options) {
    static constexpr int kMeshTypes[4] = {kMeshTypeGraded, kMeshTypeUniform, kMeshTypeRadial, kMeshTypeNone};
    static constexpr int kQuadrilateral[4] = {0, 0, 1, 1};
    static constexpr bool kMidside[4] = {false, true, false, true};
    if (settings_mesh_type < 0 || settings_mesh_type > 3 || settings_element_type < 0 || settings_element_type > 3) {
        return false;
    }
    options.mesh_type = kMeshTypes[settings_mesh_type];
    options.quadrilateral = kQuadrilateral[settings_element_type];
    options.midside = kMidside[settings_element_type];
    return true;
}

bool SettingsElementTypeFromMesh(int mesh_element_type, int& settings_element_type) {
    static constexpr int kSettingsTypes[4] = {kSettingsElementT3, kSettingsElementQ4, kSettingsElementT6,
                                              kSettingsElementQ8};
    if (mesh_element_type < 0 || mesh_element_type > 3) return false;
    settings_element_type = kSettingsTypes[mesh_element_type];
    return true;
}
