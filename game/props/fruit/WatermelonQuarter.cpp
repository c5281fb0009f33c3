#include "game/props/fruit/WatermelonQuarter.h"

// A passive prop: an empty dispatch table, every contact puts it back.
