// softClip is inline; this unit keeps the header compiled on its own.
#include "SoftClip.h"
