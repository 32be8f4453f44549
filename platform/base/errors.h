// The runtime's exception family. Every kind the interface names has a type
// here; what() is exactly the fixed sentence the thrower gives, and argument
// errors keep the parameter name apart.
//
//   throw Corvane::Platform::InvalidOperationException("FSM is invalid.");
//   catch (const Corvane::Platform::ArgumentException& e) { e.ParamName(); }
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Corvane::Platform {

// Owns its message, so the pointer from what() and the reference from Message() last only as long
// as the exception object. Catch by reference: catching a derived kind by value as Exception
// slices it, and KindName() then answers "Exception".
class Exception : public std::exception {
public:
    Exception() : m_message("Exception of type 'Exception' was thrown.") {}
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    // Overriding what() lets a handler for std::exception read the message without knowing this
    // family.
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const noexcept { return m_message; }
    // Short name of the exception kind, as a log line would show it.
    virtual const char* KindName() const noexcept { return "Exception"; }

private:
    std::string m_message;
};

// Each use defines a class with a default sentence and a constructor for the thrower's own. #Name
// turns the class name into the string KindName() returns, so the two cannot drift apart. Base
// must be constructible from a string, and the expansion brings its own semicolon.
#define CORVANE_DECLARE_EXCEPTION(Name, Base, DefaultText)                  \
    class Name : public Base {                                              \
    public:                                                                 \
        Name() : Base(DefaultText) {}                                       \
        explicit Name(std::string message) : Base(std::move(message)) {}    \
        const char* KindName() const noexcept override { return #Name; }    \
    };

// Written out because it carries a second string, which the macro above has no place for.
class ArgumentException : public Exception {
public:
    // This constructor and the next leave the parameter name empty, so an empty ParamName() means
    // the thrower gave none.
    ArgumentException() : Exception("Value does not fall within the expected range.") {}
    explicit ArgumentException(std::string message) : Exception(std::move(message)) {}
    // The message comes first and the parameter name second; both are strings, so swapped
    // arguments still compile.
    ArgumentException(std::string message, std::string paramName)
        : Exception(std::move(message)), m_paramName(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return m_paramName; }
    const char* KindName() const noexcept override { return "ArgumentException"; }

private:
    std::string m_paramName;
};

// Classes made here derive from ArgumentException, so one handler for that type catches them too
// and can read ParamName(). Constructors are not inherited, hence the repeated two-string form.
#define CORVANE_DECLARE_ARGUMENT_EXCEPTION(Name, DefaultText)                         \
    class Name : public ArgumentException {                                           \
    public:                                                                           \
        Name() : ArgumentException(DefaultText) {}                                    \
        explicit Name(std::string message) : ArgumentException(std::move(message)) {} \
        Name(std::string message, std::string paramName)                              \
            : ArgumentException(std::move(message), std::move(paramName)) {}          \
        const char* KindName() const noexcept override { return #Name; }              \
    };

// The two argument kinds share the ArgumentException base; the kinds declared after them derive
// directly from Exception, so a handler for ArgumentException does not catch those.
CORVANE_DECLARE_ARGUMENT_EXCEPTION(ArgumentNullException, "Value cannot be null.")
CORVANE_DECLARE_ARGUMENT_EXCEPTION(ArgumentOutOfRangeException, "Specified argument was out of the range of valid values.")

CORVANE_DECLARE_EXCEPTION(IndexOutOfRangeException, Exception, "Index was outside the bounds of the array.")
CORVANE_DECLARE_EXCEPTION(InvalidOperationException, Exception, "Operation is not valid due to the current state of the object.")
CORVANE_DECLARE_EXCEPTION(InvalidCastException, Exception, "Specified cast is not valid.")
CORVANE_DECLARE_EXCEPTION(NotSupportedException, Exception, "Specified method is not supported.")
CORVANE_DECLARE_EXCEPTION(NotImplementedException, Exception, "The method or operation is not implemented.")
CORVANE_DECLARE_EXCEPTION(NullReferenceException, Exception, "Object reference not set to an instance of an object.")
CORVANE_DECLARE_EXCEPTION(FormatException, Exception, "One of the identified items was in an invalid format.")
CORVANE_DECLARE_EXCEPTION(KeyNotFoundException, Exception, "The given key was not present in the dictionary.")
CORVANE_DECLARE_EXCEPTION(IOException, Exception, "I/O error occurred.")
CORVANE_DECLARE_EXCEPTION(OverflowException, Exception, "Arithmetic operation resulted in an overflow.")

#undef CORVANE_DECLARE_EXCEPTION
#undef CORVANE_DECLARE_ARGUMENT_EXCEPTION

// Throws NullReferenceException when p is null; returns p otherwise.
template <class P>
inline P& ThrowIfNull(P& p) {
    // Works for raw and smart pointers alike, since it needs only a test with !. The caller's own
    // variable comes back by reference, so a smart pointer is not copied.
    if (!p) throw NullReferenceException();
    return p;
}

}  // namespace Corvane::Platform
