#pragma once

#include <cstdint>
#include <vector>

// One change of the distributed load on a mesh edge: the load in force at a
// stage is the sum of the records of that stage and of the earlier ones.
struct CEdgeLoad {
    double qx_head = 0.0;
    double qx_tail = 0.0;
    double qy_head = 0.0;
    double qy_tail = 0.0;
    int stage = 0;
};

// The loads of one element side for the solver input: per listed stage the
// load increment at the side's start corner (1) and end corner (2), start and
// end taken counter-clockwise around the element.
struct CElementSideLoad {
    // In the compact element array.
    int element_number = -1;
    // 1 to 3 for a triangle (corners 0-1, 1-2, 2-0), 1 to 4 for a
    // quadrilateral (a-b, b-c, c-d, d-a); 0 when no side matches.
    int side = -1;
    std::uint8_t liner = 0;
    int liner_index = -1;
    std::uint8_t water = 0;
    // The values of a liner or joint load run against the side's direction.
    std::uint8_t reversed = 0;
    std::vector<double> qx1, qx2, qy1, qy2;
    // Each listed once.
    std::vector<int> stages;
};
