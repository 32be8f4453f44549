/*
 * Turns a stored exception into text by rethrowing it, since an exception_ptr cannot be inspected
 * directly.
 */
#include "net/pack_msg.h"

namespace Wirefold::Tcp {

std::string ExceptionMessage(const std::exception_ptr& e) {
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace Wirefold::Tcp
