#include "game/props/liquids/Goldmine_After.h"

// A passive prop: an empty dispatch table, every contact puts it back.
