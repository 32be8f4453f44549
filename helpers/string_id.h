// A process-wide two-way registry that gives every distinct text a small
// integer id, from 1 upwards in order of first use.
//
//   int id = StringId::StringToHash("OnHit");   // the same id for the same text, from any thread
//   std::string name = StringId::HashToString(id);
//
// Safe from any thread. A null text throws ArgumentNullException.
#pragma once

#include <string>
#include <string_view>

namespace Corvane {

class StringId {
public:
    static int StringToHash(std::string_view val);
    static int StringToHash(const char* val);
    // The text of the id, or "" when no text has it.
    static std::string HashToString(int hash);
};

}  // namespace Corvane
