// DumpLogger: where the joints' dump operations write their lines. The default
// sink writes each line to the process console (stdout); tests and tools can
// install their own. Main thread only.
//
//   DumpLogger::Log("joint dump line");
//   DumpLogger::SetInstance(std::make_shared<MySink>());
#pragma once

#include <memory>
#include <string>

namespace Ostrel::Physics2D::Common {

class IDumpLogger {
public:
    virtual ~IDumpLogger() = default;
    virtual void Log(const std::string& message) = 0;
};

class InternalDumpLogger final : public IDumpLogger {
public:
    void Log(const std::string& message) override;
};

class DumpLogger {
public:
    static std::shared_ptr<IDumpLogger> Instance();
    static void SetInstance(std::shared_ptr<IDumpLogger> instance);
    static void Log(const std::string& message);
};

}  // namespace Ostrel::Physics2D::Common
