// Supplementary image "Corvane.Meta.Base" of the sample game: it only has to be present.
#include "loading/module_api.h"

CORVANE_MODULE(Metadata, "Corvane.Meta.Base", "1.0.0") {}
