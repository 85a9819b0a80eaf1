#pragma once

#include <string>

class CEnt_Discretization;
class CModelData;
class GKT_EntityManager;

// The discretize command's own steps, for the document to run between its
// reset of mesh and discretizations and its commit.

// Replaces the entity's regions by the default ones of the mesh set-up: one
// per excavation with the excavations' total perimeter over the excavation
// node count (75 when below 1), else one from the first external boundary
// with its perimeter over the external node count (60 when below 1); the
// gradation of these regions and the entity's default is 1 / gradation
// factor. False with the reason in error when a region is refused (a
// gradation factor that is not above zero, for one); the entity then has no
// region.
bool SetAutomaticDiscretization(CEnt_Discretization& entity, const CModelData& setup, std::string& error);

// Discretizes every boundary of the manager: with the advanced setting the
// document's entity and its regions, otherwise a temporary entity; whichever
// works gets the default regions when it has none. A uniform
// mesh divides by its element count; without the advanced setting the
// store's custom divisions are re-applied. On success sets the project
// settings' discretized flag and answers true with the status text
// "Discretizations:   Excavation: %d  External: %d" and the tails of the
// other kinds that have any; on failure answers false with the reason in
// status and changes no discretization.
bool Discretize(GKT_EntityManager& manager, CEnt_Discretization& document_entity, CEnt_Discretization& custom_store,
                const CModelData& setup, std::string& status);

// The status text of the boundaries' current node counts.
std::string DiscretizationStatusText(CEnt_Discretization& entity);
