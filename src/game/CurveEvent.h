#pragma once

// What shapes the heading of the segments being laid.
enum class CurveEvent { STRAIGHT, TURN, DROP, CLIMB };
