#pragma once

#include <cstdint>
#include <vector>

// A rock-mass strength criterion: a stress unit code, two tables of point
// pairs and the envelope a criterion evaluates (stresses in the criterion's
// unit, compression positive). The importers make one per conversion and
// drop it afterwards.
class CStrengthCriterion {
public:
    // The criterion's own stress unit codes (not the document's unit systems):
    // 0 MPa, 1 kPa, 2 tonnes/m2, 3 ksi, 4 ksf, 5 psi, 6 psf, 7 tons/ft2.
    static constexpr int kUnitCodeCount = 8;

    CStrengthCriterion();
    virtual ~CStrengthCriterion();
    CStrengthCriterion(const CStrengthCriterion&) = delete;
    CStrengthCriterion& operator=(const CStrengthCriterion&) = delete;

    // True when the code is 0 to 7 and differs from the current one, which it
    // then replaces; false otherwise.
    virtual bool SetUnitSystem(int code);
    virtual int GetUnitSystem() const;
    virtual void SetIntegerOption(int value) = 0;
    virtual void GetIntegerOption(int* out) const = 0;
    virtual double GetSigma3Max() const = 0;
    virtual double GetSigma1(double sigma3) = 0;
    // The largest double when no minor stress gives that normal stress.
    virtual double GetSigma3AtNormalStress(double sigman) = 0;
    virtual double GetNormalStress(double sigma3) = 0;
    virtual double GetShearStress(double sigma3) = 0;
    // False, tau untouched, when the strength cannot be found.
    virtual bool GetShearStrength(double sigman, double* tau) = 0;
    virtual double GetTensileStrength() const = 0;
    virtual bool IsLinear() const = 0;
    virtual void GetLinearShearStrength(double sigman, double* tau) const = 0;
    virtual double GetStoredValue() const = 0;
    virtual double SetStoredValue(double value) = 0;
    virtual double MapValue1(double value) const = 0;
    virtual double MapValue2(double value) const = 0;
    virtual double MapValue3(double value) const = 0;
    virtual double GetZeroValue() const = 0;
    virtual int GetZeroCount() const = 0;
    virtual double GetLinearSigma1(double sigma3) const = 0;

    // The first point table. Indices must lie below the count: they are not
    // checked. SetPoints does nothing for count >= 1 with either array null.
    virtual void SetPoints(int count, const double* x, const double* y);
    virtual int GetPoints(double* x, double* y) const;
    virtual void SetPointX(int i, double value);
    virtual double GetPointX(int i) const;
    virtual void SetPointY(int i, double value);
    virtual double GetPointY(int i) const;
    virtual void SetPointsTag(int tag);
    virtual int GetPointsTag() const;
    virtual int GetPointCount() const;
    // n zeros; n <= 0 leaves the table empty.
    virtual void ResizePoints(int n);
    virtual void CopyPointsFrom(const CStrengthCriterion& other);
    virtual void ClearPoints();
    virtual double GetAuxValue() const = 0;
    virtual void SetAuxValue(double value) = 0;

    // The second point table, the same way.
    virtual void SetPoints2(int count, const double* x, const double* y);
    virtual int GetPoints2(double* x, double* y) const;
    virtual void SetPoint2X(int i, double value);
    virtual double GetPoint2X(int i) const;
    virtual void SetPoint2Y(int i, double value);
    virtual double GetPoint2Y(int i) const;
    virtual void SetPoints2Tag(int tag);
    virtual int GetPoints2Tag() const;
    virtual int GetPoint2Count() const;
    virtual void ResizePoints2(int n);
    virtual void CopyPoints2From(const CStrengthCriterion& other);
    // Values from the other's second table with the other's first-table tag,
    // and the reverse.
    virtual void CopyPointsFromPoints2(const CStrengthCriterion& other);
    virtual void CopyPoints2FromPoints(const CStrengthCriterion& other);
    virtual void ClearPoints2();

    virtual void SetFlag(std::uint8_t flag);
    virtual std::uint8_t GetFlag() const;
    virtual void Reserved(std::int32_t first, std::int32_t second, std::int32_t third);

private:
    struct PointTable {
        int tag = 0;
        std::vector<double> x;
        std::vector<double> y;

        int count() const { return int(x.size()); }
        void resize(int n);
        void set(int n, const double* xs, const double* ys);
        int get(double* xs, double* ys) const;
    };

    int unit_code_ = 0;
    std::uint8_t flag_ = 1;
    PointTable points_;
    PointTable points2_;
};
