#pragma once

// Small dense linear systems and round axis ranges.

// An n x n matrix as n separately allocated rows, so that rows can be exchanged by
// exchanging pointers; element (i, j) is matrix[i][j]. All zeros. Null when
// memory runs out (nothing stays allocated) or n < 1.
double** AllocMatrix(int n);
void FreeMatrix(int n, double** matrix);
// n zeros; null when memory runs out or n < 1.
double* AllocVector(int n);
void FreeVector(int n, double* vector);

// Gauss-Jordan elimination with full pivoting. 1: b holds the solution and a the
// inverse. 0: the matrix is singular or numerically singular (a pivot below 1e-16
// or below the rounding error of its row and column), the input is not finite, or
// memory ran out; a and b are then overwritten with partial results. With
// threads > 1 a large system's rows are updated on up to that many threads;
// every value is the same as on one.
int SolveGaussJordan(int n, double** a, double* b, int threads = 1);

// Cramer's rule on m = (m00, m01, m02, m10, ..., m22). 1: b holds the solution.
// 0 when the determinant is zero or lost in rounding, or the input is not finite;
// b is then unchanged.
int Solve3x3(const double m[9], double b[3]);

// Widens [min, max] to n intervals of one step that is a multiple of half a power
// of ten. A zero-width range is widened around its value first. A range that is
// reversed or not finite stays as it is, with step (max - min) / n.
void NiceAxisRange(double& min, double& max, double& step, int n);

// Widens [min, max] to n intervals of a step of 1, 2, 2.5 or 5 times a power of
// ten, with the top strictly above max. When no such step fits, min and max stay
// and step is (max - min) / n.
void NiceAxisRangeWithStep(double& min, double& max, double& step, int n);
