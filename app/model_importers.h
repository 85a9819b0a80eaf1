#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

class CPointList;
class CQuarvelDoc;
class CStageMesh;
class GKT_ViewMapper;

// The importers of the sibling programs' models, which the exchange
// library provides and the program installs (CModelImporters). The
// document drives them in a fixed order and does the meshing itself; what
// they create goes to the document's entity manager at once and is not
// theirs to delete.

// The importer over one opened Kessa model, for one import.
class CKessaImporterLink {
public:
    virtual ~CKessaImporterLink();
    // The model converted into the document's settings, boundaries,
    // materials, supports, loads and water data; the mesh (a temporary one
    // of the document) takes the file's mesh sections. False, after saying
    // why where there is a reason to say, when the model cannot be taken.
    virtual bool Import(CStageMesh& mesh) = 0;
    virtual bool HasLoads() const = 0;
    // The load end points made boundary vertices; true when that changed
    // the boundaries. mesh_imported: a groundwater mesh is in place.
    virtual bool AddLoadVertices(bool mesh_imported) = 0;
    // The exterior's upper stretch (the ground surface) and the rest of it;
    // false, the points untouched, when the model gave none.
    virtual bool GetGroundSurfacePoints(CPointList& points) const = 0;
    virtual bool GetLowerBoundaryPoints(CPointList& points) const = 0;
    // The loads and the ponded water, on the mesh when there is one; what
    // needs no mesh goes onto the boundaries without one.
    virtual void ApplyLoads(CStageMesh* mesh) = 0;
    // The one closing message: what has no counterpart here, then what
    // waits for a mesh (restraints_wait: the restraints asked for, for
    // want of one); nothing when there is neither.
    virtual void ShowUnsupportedWarning(bool restraints_wait) = 0;
};

// The reader of a Kessa groundwater mesh file into one mesh.
class CKessaGwMeshReaderLink {
public:
    virtual ~CKessaGwMeshReaderLink();
    // The file's nodes, elements and conditions; false after the reader
    // said why.
    virtual bool Read(const std::filesystem::path& path) = 0;
    // The conditions read put on the mesh (midside nodes added to a linear
    // mesh first when the reader was asked to).
    virtual void ApplyToMesh() = 0;
};

// The Kessa import's entry.
class CKessaImportLink {
public:
    virtual ~CKessaImportLink();
    // The water method code of the file's header (5 finite-element
    // groundwater); -1 when the header cannot be read.
    virtual int ReadWaterMethod(const std::filesystem::path& path) = 0;
    // The file opened for an import into the document; null, nothing said,
    // when it cannot be opened.
    virtual std::unique_ptr<CKessaImporterLink> Open(const std::filesystem::path& path, CQuarvelDoc& document) = 0;
    virtual std::unique_ptr<CKessaGwMeshReaderLink> MakeGwMeshReader(CStageMesh& mesh, bool add_midside_nodes) = 0;
};

// The importer over one opened Vantle2D file, for one import.
class CVantleImporterLink {
public:
    virtual ~CVantleImporterLink();
    // The file converted into the document it was opened for, views
    // updated; false when the import ended early.
    virtual bool Import() = 0;
};

// The Vantle2D import's entry.
class CVantleImportLink {
public:
    virtual ~CVantleImportLink();
    // The file opened and read for an import into the document; null with
    // the file's error text when it cannot be read.
    virtual std::unique_ptr<CVantleImporterLink> Open(const std::filesystem::path& path, CQuarvelDoc& document,
                                                      std::string& error) = 0;
};

// The kinds of model object a DXF file exchanges.
struct CDxfKinds {
    bool excavations = false;
    bool external = false;
    bool materials = false;
    bool stages = false;
    bool joints = false;
    bool structural_interfaces = false;
    bool bolts = false;
    bool piezometric_lines = false;
};

// The DXF exchange of the model's geometry, which the exchange library
// provides and the program installs (CModelImporters).
class CDxfExchangeLink {
public:
    virtual ~CDxfExchangeLink();
    struct Options {
        CDxfKinds kinds;
        // Chains on layers of no known name are taken as the one kind chosen.
        bool single_kind = false;
        // The stage imported bolts are installed at, 0-based.
        int install_stage = 0;
        // The equal steps of an arc and the relative tolerance of meeting ends.
        int arc_segments = 16;
        double epsilon = 1e-8;
    };
    // The open file's chains into the document by their layers, each checked
    // as it comes. False when nothing was imported (after saying why) or the
    // user stopped: the caller puts the model back as it was.
    virtual bool Import(std::FILE* file, CQuarvelDoc& document, const Options& options) = 0;
    // The chosen kinds written to the path, which a complete file replaces;
    // the view's mapper gives the extents. False with the errno value when
    // the file cannot be written.
    virtual bool Export(const std::filesystem::path& path, CQuarvelDoc& document, GKT_ViewMapper& mapper,
                        const Options& options, int& error) = 0;
};
