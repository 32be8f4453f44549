// Test assembly A: one type of its own and one whose name B also uses.
#include "loading/module_api.h"
#include "platform/base/object.h"

namespace TestA {
class Alpha : public Corvane::Platform::Object {};
class Shared : public Corvane::Platform::Object {};
}  // namespace TestA

CORVANE_MODULE(Code, "Corvane.TestModuleA", "1.2.0") {
    registrar.Add<TestA::Alpha>("Corvane.Test.Alpha");
    registrar.Add<TestA::Shared>("Corvane.Test.Shared");
}

// The registry record of the runtime's own type, as this module sees it.
extern "C" __attribute__((visibility("default"))) const void* test_module_a_find(const char* name) {
    return Corvane::Platform::FindType(name);
}
