#include "game/props/fire_tools/Wood_Half.h"

// A passive prop: an empty dispatch table, every contact puts it back.
