// Calls a function that no library defines; the image must be refused at load.
#include "loading/module_api.h"

extern "C" int corvane_symbol_that_does_not_exist(int);

CORVANE_MODULE(Metadata, "Meta.Unresolved", "1.0.0") {}

extern "C" __attribute__((visibility("default"))) int unresolved_call(int x) {
    return corvane_symbol_that_does_not_exist(x);
}
