/*
 * Turns a mangled type name into log text, keeping the mangled form when demangling fails.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string DemangledTypeName(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, so it must go back through free.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    std::string name = status == 0 && text ? text.get() : mangled;
    // Log lines read better without our namespaces.
    for (const char* prefix : {"engine::", "game::"}) {
        // Erases nested prefixes too: "engine::Ref<game::Grid>" ends as "Ref<Grid>".
        for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix)) {
            name.erase(at, std::char_traits<char>::length(prefix));
        }
    }
    return name;
}

} // namespace engine
