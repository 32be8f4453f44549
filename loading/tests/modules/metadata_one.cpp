// A supplementary image with nothing but its note and entry.
#include "loading/module_api.h"

CORVANE_MODULE(Metadata, "Meta.One", "1.0.0") {}
