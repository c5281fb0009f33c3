#include "game/props/liquids/Goldmine_Before.h"

// A passive prop: an empty dispatch table, every contact puts it back.
