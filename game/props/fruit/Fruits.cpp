#include "game/props/fruit/Fruits.h"

// A passive prop: an empty dispatch table, every contact puts it back.
