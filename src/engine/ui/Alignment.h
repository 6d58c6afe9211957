#pragma once

// Where text sits in the box it is given.
enum class HorizontalAlignment { LEFT, CENTER, RIGHT };
enum class VerticalAlignment { TOP, CENTER, BOTTOM };
