/*
 * A metadata image whose empty body registers no types.
 */
#include "loading/module_api.h"

CORVANE_MODULE(Metadata, "Meta.Two", "1.0.0") {}
