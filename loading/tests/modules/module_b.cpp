// Test assembly B: one type of its own and one whose name A also uses.
#include "loading/module_api.h"
#include "platform/base/object.h"

namespace TestB {
class Beta : public Corvane::Platform::Object {};
class Shared : public Corvane::Platform::Object {};
}  // namespace TestB

CORVANE_MODULE(Code, "Corvane.TestModuleB", "2.0.0") {
    registrar.Add<TestB::Beta>("Corvane.Test.Beta");
    registrar.Add<TestB::Shared>("Corvane.Test.Shared");
}
