#include "game/props/liquids/RedWineGlass.h"

// A passive prop: an empty dispatch table, every contact puts it back.
