// The one-pole filter is fully inline; this unit keeps the header compiled on its own.
#include "OnePoleFilter.h"
