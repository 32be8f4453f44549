// A matcher for a callable that must throw: the exception's exact type and
// its text are checked together, and for argument exceptions the parameter
// name too.
//
//   EXPECT_THAT([&] { list.Insert(-1, 0); }, ThrowsExactly<ArgumentOutOfRangeException>("Index was out of range.", "index"));
//   EXPECT_THAT([&] { Parse("x"); }, ThrowsExactly<FormatException>(testing::HasSubstr("column 3")));
#pragma once

#include <gmock/gmock.h>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/base/errors.h"

namespace Corvane::Testing {

namespace internal {

inline std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type.name();
}

template <class E>
class ThrowsMatcher {
public:
    ThrowsMatcher(::testing::Matcher<const std::string&> text, bool checkParam, std::string param)
        : m_text(std::move(text)), m_checkParam(checkParam), m_param(std::move(param)) {}

    template <class F>
    bool MatchAndExplain(const F& call, ::testing::MatchResultListener* listener) const {
        try {
            call();
        } catch (const std::exception& e) {
            if (typeid(e) != typeid(E)) {
                *listener << "throws " << TypeName(typeid(e)) << " (\"" << e.what() << "\")";
                return false;
            }
            const std::string text = e.what();
            if (!m_text.MatchAndExplain(text, listener)) {
                *listener << "; the text is \"" << text << "\"";
                return false;
            }
            if constexpr (std::is_base_of_v<Platform::ArgumentException, E>) {
                const auto& param = static_cast<const Platform::ArgumentException&>(e).ParamName();
                if (m_checkParam && param != m_param) {
                    *listener << "the parameter name is \"" << param << "\"";
                    return false;
                }
            }
            return true;
        } catch (...) {
            *listener << "throws something that is not a std::exception";
            return false;
        }
        *listener << "throws nothing";
        return false;
    }
    void DescribeTo(std::ostream* os) const {
        *os << "throws exactly " << TypeName(typeid(E)) << " whose text ";
        m_text.DescribeTo(os);
        if (m_checkParam) *os << " and whose parameter name is \"" << m_param << "\"";
    }
    void DescribeNegationTo(std::ostream* os) const {
        *os << "does not ";
        DescribeTo(os);
    }

private:
    ::testing::Matcher<const std::string&> m_text;
    bool m_checkParam;
    std::string m_param;
};

}  // namespace internal

// The callable throws an exception of exactly type E (not a subclass) whose
// what() is text (a string or a string matcher).
template <class E>
auto ThrowsExactly(::testing::Matcher<const std::string&> text) {
    return ::testing::MakePolymorphicMatcher(internal::ThrowsMatcher<E>(std::move(text), false, {}));
}

// The same, for an argument exception whose ParamName() is param.
template <class E>
auto ThrowsExactly(::testing::Matcher<const std::string&> text, std::string param) {
    static_assert(std::is_base_of_v<Platform::ArgumentException, E>, "only argument exceptions name a parameter");
    return ::testing::MakePolymorphicMatcher(internal::ThrowsMatcher<E>(std::move(text), true, std::move(param)));
}

}  // namespace Corvane::Testing
