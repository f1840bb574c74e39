#pragma once

// Measured constants of circuit 4 ("KV-76B").

#include "FetModelTables.h"

inline constexpr FetModelTables vintageFetTables {
    FetVariant::vintage,
    4,
    { 0.84, 0.85, 0.84, 0.85, 0.84, 0.84 },                                   // setOutputTrimDb
    { 7.5, 8.0, 11.8, 10.3, 17.1, 16.0 },                                     // setCellGainDb
    { 84.0, 88.0, 56.0, 56.0, 225.0, 188.0 },                                 // setCellFreqHz
    { 0.00035155, 0.00036406, 0.00088549, 0.00044391, 0.0010576, 0.0025133 }, // setCellK
    { 0.511, 0.523, 0.333, 0.519, 0.499, 0.122 },                             // setCellP
    { -0.6, 1.3, 1.9, -1.4, 0.4, 1.1 },                                       // setCurveOffsetDb
    { 0.868, 0.928, 0.953, 0.9, 0.948, 0.957 },                               // setCurveSlope
    { 0.00022, 0.00046012, 0.00044752, 0.00060154 },                          // contCellK
    { 0.6, 0.35, 0.377, 0.282 },                                              // contCellP
    { 0.0, 3.3, 3.9, 5.5 },                                                   // curve offset at 4, 8, 12, 20
    { 0.828, 0.906, 0.94, 0.97 },                                             // curve slope at 4, 8, 12, 20
    { 100.0, 380.0, 1500.0, 5800.0, 15000.0 },                                // side-chain band corners
    5.52,                                                                     // side-chain stage gain
    -8.19,                                                                    // side-chain output gain
    { 4.0, 6.0, 1.0, 4.5, 0.3, 0.23, 0.2, 0.0, 0.1 }                          // detector voicing
};
