#include "game/props/fire_tools/Plank.h"

// A passive prop: an empty dispatch table, every contact puts it back.
