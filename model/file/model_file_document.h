#pragma once

#include <string>

class CEnt_Discretization;
class CProjectSettings;
class GKT_EntityManager;

// The model document as the project-file writer sees it. The model document
// implements it; the writer reaches the settings, the entities and the
// pore-pressure step only through it.
class CModelFileDocument {
public:
    virtual ~CModelFileDocument() = default;

    virtual GKT_EntityManager& GetEntityManager() = 0;
    virtual CProjectSettings& GetProjectSettings() = 0;
    // The automatic removal of liners whose both sides are excavated.
    virtual bool GetAutoLinerRemoval() const = 0;
    // The pore pressures of every stage into the analysis mesh, one per
    // element as well when asked. False with the reason (the stage and the
    // cause) when a stage could not be computed; the document shows nothing,
    // the save that asked reports the failure once.
    virtual bool ComputePorePressures(bool element_values, std::string& error) = 0;
    // The program version written into the file; empty: the running program's.
    virtual std::string GetVersionText() const = 0;
    // The discretization with the model's control regions; null: a model
    // without any.
    virtual const CEnt_Discretization* GetDiscretization() const { return nullptr; }
};
