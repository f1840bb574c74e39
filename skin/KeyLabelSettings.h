/*
    Two process-wide label settings that the controller's button-art export sets around one
    key drawing call (weight 700 and an arrow) and resets to 0 afterwards. Message thread only.
*/
#pragma once

namespace brovane
{
// Font weight for key labels; 0 means each painter's own default.
inline int keyLabelWeightOverride = 0;

// Arrow drawn with a key label: 0 none, 1 up, -1 down, 2 right, -2 left.
inline int keyLabelArrow = 0;
} // namespace brovane
