/*
    The editor's content component on the 1120 x 782 design grid: the faceplate is painted by
    the function the editor assigns, and every control of the face is its child.
*/
#pragma once

#include "controls/PainterComponent.h"

class PlateView : public PainterComponent
{
public:
    PlateView() = default;
};
