#pragma once

// Mesh type codes of the generator.
enum : int {
    kMeshTypeNone = -1,  // no interior nodes
    kMeshTypeUniform = 0,
    kMeshTypeGraded = 1,
    kMeshTypeRadial = 2,
};

// The project settings number the same choices otherwise.
enum : int {
    kSettingsMeshGraded = 0,
    kSettingsMeshUniform = 1,
    kSettingsMeshRadial = 2,
    kSettingsMeshNone = 3,
};

enum : int {
    kSettingsElementT3 = 0,
    kSettingsElementT6 = 1,
    kSettingsElementQ4 = 2,
    kSettingsElementQ8 = 3,
};

// The arguments of QXMesh::GenerateMesh that a mesh setting stands for.
struct CMeshGenerationOptions {
    int mesh_type = kMeshTypeGraded;
    int quadrilateral = 0;
    bool midside = false;
};

// The one translation of the project settings' mesh and element types into
// the generator's codes; false (options untouched) for a code outside 0 to 3.
bool MeshOptionsFromSettings(int settings_mesh_type, int settings_element_type, CMeshGenerationOptions& options);

// The settings' element type of a mesh's element type (QXMesh's codes 0 T3,
// 1 Q4, 2 T6, 3 Q8); false (the setting untouched) for another code.
bool SettingsElementTypeFromMesh(int mesh_element_type, int& settings_element_type);
