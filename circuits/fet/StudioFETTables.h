#pragma once

// Measured constants of circuit 3 ("KV-76").

#include "FetModelTables.h"

inline constexpr FetModelTables studioFetTables {
    FetVariant::studio,
    3,
    { 1.15, 1.2, 1.2, 1.15, 1.2, 1.2 },                                      // setOutputTrimDb
    { 10.0, 11.0, 14.3, 13.6, 20.7, 23.8 },                                  // setCellGainDb
    { 88.0, 84.0, 54.0, 92.0, 490.0, 820.0 },                                // setCellFreqHz
    { 0.00015721, 0.00031253, 0.0013992, 0.00046341, 0.0014633, 0.0032508 }, // setCellK
    { 0.871, 0.648, 0.208, 0.611, 0.502, 0.222 },                            // setCellP
    { -0.7, 0.3, 1.9, -0.35, 1.4, 2.1 },                                     // setCurveOffsetDb
    { 0.887, 0.938, 0.96, 0.92, 0.97, 0.962 },                               // setCurveSlope
    { 0.000008, 0.000080054, 0.00017317, 0.00042236 },                       // contCellK
    { 2.0, 0.987, 0.671, 0.286 },                                            // contCellP
    { 0.0, 2.4, 3.8, 5.7 },                                                  // curve offset at 4, 8, 12, 20
    { 0.825, 0.897, 0.93, 0.967 },                                           // curve slope at 4, 8, 12, 20
    { 80.0, 330.0, 1400.0, 5800.0, 15000.0 },                                // side-chain band corners
    5.9,                                                                     // side-chain stage gain
    -9.14,                                                                   // side-chain output gain
    { 1.0, 12.0, 7.0, 8.0, 0.4, 0.0, 0.0, 0.35, -0.25 }                      // detector voicing
};
