#include "game/props/liquids/ConcreteBlock.h"

// A passive prop: an empty dispatch table, every contact puts it back.
