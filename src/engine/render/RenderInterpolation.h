#pragma once

#include "engine/core/Transform3D.h"

class Node3D;

// Where to draw a node `fraction` of a tick after its last tick: between its previous
// and current global transforms. A node without a previous transform (made since the
// last tick) is drawn where it is. The fraction is clamped to [0, 1].
Transform3D interpolated_global_transform(const Node3D& node, float fraction);
