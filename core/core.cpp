// Framework core library.
#include "core/singleton.h"
