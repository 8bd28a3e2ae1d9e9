#include "display/scroll.h"

ScrollStateRecord ScrollState;
