/*
 * Defines the SIMD build's pair constants; the scalar build gets nothing from here.
 */
#include "DoublePair.h"

#if defined(KV5R_SIMD)
namespace pairConstants
{
// Only sign bits are set: xor negates, andnot gives the absolute value.
const PairConstant negativeZero { { -0.0, -0.0 } };
const PairConstant three { { 3.0, 3.0 } };
const PairConstant minusThree { { -3.0, -3.0 } };
const PairConstant nine { { 9.0, 9.0 } };
const PairConstant twentySeven { { 27.0, 27.0 } };
} // namespace pairConstants
#endif
