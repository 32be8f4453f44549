// Supplementary image "Corvane.Meta.Tasks" of the sample game: it only has to be present.
#include "loading/module_api.h"

CORVANE_MODULE(Metadata, "Corvane.Meta.Tasks", "1.0.0") {}
