#include "platform/render/material.h"

#include <mutex>

namespace Corvane::Platform {

int Shader::PropertyToID(std::string_view name) {
    // Ids are never reset: materials made earlier keep their meaning.
    static std::mutex lock;
    static std::unordered_map<std::string, int> ids;
    std::lock_guard<std::mutex> g(lock);
    auto it = ids.find(std::string(name));
    if (it != ids.end()) return it->second;
    int id = static_cast<int>(ids.size()) + 1;
    ids.emplace(std::string(name), id);
    return id;
}

}  // namespace Corvane::Platform
