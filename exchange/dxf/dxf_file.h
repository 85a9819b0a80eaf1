#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "exchange/dxf/dxf_chains.h"
#include "exchange/dxf/dxf_line_stream.h"

// The geometry of an ASCII DXF file. Reading keeps no entities: every LINE,
// POINT, POLYLINE, LWPOLYLINE, ARC and CIRCLE of the ENTITIES section becomes
// straight segments tagged with their layer (arcs divided into equal steps,
// everything in the world's XY plane), and the segments of a layer whose
// ends meet are joined into chains. Writing makes a small DXF file of fixed
// layout: the extents, one line type, layer and text style, then LINE and
// POLYLINE entities.
//
// The caller opens the file (as text for reading, or for writing) and closes
// it after the object is gone; the file can be read more than once.
class CDxfFile {
public:
    static constexpr int kDefaultArcSegments = 16;
    static constexpr double kDefaultTolerance = 1e-8;
    // More segments than any drawing should hold once its arcs are divided.
    static constexpr std::size_t kMaxSegments = 50000000;

    explicit CDxfFile(std::FILE* file);
    virtual ~CDxfFile();
    CDxfFile(const CDxfFile&) = delete;
    CDxfFile& operator=(const CDxfFile&) = delete;

    // What a subclass reads into its model; the file alone reads nothing.
    virtual bool Import();
    // What a subclass writes to the path a save dialog chose; nothing here.
    virtual bool ExportToDialogPath(const std::filesystem::path& chosen);

    // The equal steps of an arc (at least 1).
    void SetArcSegments(int n);
    int GetArcSegments() const { return arc_segments_; }
    // The relative tolerance of matching chain ends.
    void SetTolerance(double eps) { eps_ = eps; }
    double GetToleranceFactor() const { return eps_; }

    // The chains of the file, one per call; false at the end. The first call
    // with build set reads the file and joins its chains; the call that
    // reaches the end goes back to the first chain, and releases the chains
    // when its build flag is set. points holds segment_count + 1 points;
    // the layer name belongs to the chains and may be changed in place.
    bool ReadNextChain(const DPoint*& points, int& segment_count, std::string*& layer, bool& closed, bool build);
    // The chains released at once, as the end of a pass with build set does.
    void ReleaseChains();
    // Why the last build read nothing: the file is not one that can be read
    // (its line, or what it is); empty when the file was read to its end.
    const std::string& GetReadError() const { return read_error_; }
    // Whether the last build's error was a line that is not DXF.
    bool IsInvalidLineError() const { return invalid_line_; }
    // The tolerance the last build joined ends with.
    double GetJoinTolerance() const { return join_tolerance_; }

    // Writing, in this order: the header, the tables, the start of the
    // entities, any lines and polylines, the end of the file.
    //
    // Each written coordinate is (value - origin) * scale + shift of its
    // axis (0 x, 1 y, 2 z); widths are scaled by the mean of the x and y
    // scales.
    void SetAxis(int axis, double origin, double shift, double scale);
    double TransformCoordinate(double value, int axis) const;
    // A z of the largest double is written as "0.0".
    void WriteHeader(double xmin, double ymin, double xmax, double ymax, double zmin, double zmax);
    void WriteTables();
    void BeginEntities();
    // Colours are Windows RGB values. A width above 0 writes a POLYLINE of
    // that constant width; two different z make a 3D line.
    void WriteLine(const std::array<double, 3>& p1, const std::array<double, 3>& p2, double width,
                   std::uint32_t colour, const std::string& layer);
    // Nothing for fewer than two points. No closed flag is written: a closed
    // outline repeats its first point. A negative start width with an end
    // width of 0 or more makes the end width every vertex's bulge.
    void WritePolyline(const CPointList& points, std::uint32_t colour, const std::string& layer, double elevation,
                       double start_width, double end_width);
    void WriteEndOfFile();
    static int NearestAciColour(std::uint32_t colour);
    // Everything written is in the file; false after a write error.
    bool FlushWritten() { return stream_.Flush(); }

protected:
    CDxfLineStream& stream() { return stream_; }

private:
    struct Pair {
        int code = 0;
        std::string_view value;
    };
    struct Vertex {
        DPoint point;
        double bulge = 0.0;
        std::int32_t layer = -1;
    };
    enum class ReadState { idle, polyline, draining };

    // Reading.
    bool FindEntitiesSection();
    bool ReadNextSegment(CDxfSegment& segment);
    bool ReadGroupPair(Pair& pair);
    void PushBack(const Pair& pair);
    // The groups of the entity up to the next group 0, which is pushed back;
    // false when the file ends first (the entity is cut off).
    template <class Take>
    bool ReadEntityGroups(Take take);
    double ReadGroupValue(const Pair& pair) const;
    int ReadInteger(const Pair& pair) const;
    std::int32_t ReadLayerName(const Pair& pair);
    void ReadLine(bool point);
    void ReadPolyline();
    void ReadLwPolyline();
    void ReadArc();
    void ReadCircle();
    // The arc of a bulge from p1 to p2 into the point list: n + 1 points.
    void AddBulgeArc(const DPoint& p1, const DPoint& p2, double bulge);
    // The point list drained into segments of one layer.
    void QueuePoints(std::int32_t layer);
    void Queue(const DPoint& a, const DPoint& b, std::int32_t layer);
    void BuildChains();
    // The join tolerance: max(eps, eps * |c|) over every coordinate c of every segment.
    double SegmentTolerance() const { return segments_.Tolerance(eps_); }
    [[noreturn]] void Fail(const std::string& message, bool invalid_line) const;
    [[noreturn]] void FailAtLine(int line) const;

    // Writing.
    void WriteCode(int code);
    void WriteText(int code, std::string_view text);
    void WriteInteger(int code, int value);
    void WriteReal(int code, double value);
    void WriteZ(int code, double z);
    void WriteRaw(std::string_view text);

    CDxfLineStream stream_;
    int arc_segments_ = kDefaultArcSegments;
    double eps_ = kDefaultTolerance;

    // The reader's state: what it is in, the arc or polyline being drained
    // and the group pair read again next.
    ReadState state_ = ReadState::idle;
    CPointList point_list_;
    std::vector<CDxfSegment> queue_;
    std::size_t queue_position_ = 0;
    bool pushed_ = false;
    int pushed_code_ = 0;
    std::string pushed_value_;
    std::string layer_text_;
    std::int32_t default_layer_ = -1;

    // The chain store with its cursor.
    CDxfSegmentStore segments_;
    CDxfChainSet chains_;
    std::size_t cursor_ = 0;
    bool built_ = false;
    std::string read_error_;
    bool invalid_line_ = false;
    // The ENTITIES section's ENDSEC was read.
    bool entities_ended_ = false;
    double join_tolerance_ = 0.0;

    struct Axis {
        double origin = 0.0;
        double shift = 0.0;
        double scale = 1.0;
    };
    std::array<Axis, 3> axes_{};
    std::string line_;
};
