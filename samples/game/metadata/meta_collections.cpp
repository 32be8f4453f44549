// Supplementary image "Corvane.Meta.Collections" of the sample game: it only has to be present.
#include "loading/module_api.h"

CORVANE_MODULE(Metadata, "Corvane.Meta.Collections", "1.0.0") {}
