#pragma once

// Field lists for JSON records. A record names its fields once, in declaration order, at the
// end of its body:
//
//     struct GridData : SaveData {
//         std::vector<Vector2Int> destroyedBreakablePoses;
//         std::vector<BreakableObjectData> breakableObjects;
//         RECORD_FIELDS(GridData, destroyedBreakablePoses, breakableObjects)
//     };
//
// The macros add only a type alias and a static member function template, so the record stays an
// aggregate (designated initialisers keep working). engine/serialize/JsonRecord.h maps records to
// and from JSON.

#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace engine {

/// A struct that declared its own field list with RECORD_FIELDS or RECORD_FIELDS_WITH_BASE (a struct
/// that only inherits a base's list is not a record, so a forgotten list fails to compile).
template <class T>
concept JsonRecord = requires {
    typename T::EngineRecordType;
}
&&std::is_same_v<typename T::EngineRecordType, T>;

namespace detail {

/// True when no name in the list appears twice.
consteval bool RecordFieldNamesDistinct(std::initializer_list<std::string_view> names) {
    for (const auto* a = names.begin(); a != names.end(); ++a) {
        for (const auto* b = a + 1; b != names.end(); ++b) {
            if (*a == *b) {
                return false;
            }
        }
    }
    return true;
}

} // namespace detail
} // namespace engine

// FOR_EACH by deferred re-expansion: each scan of ENGINE_RECORD_EXPAND peels one argument, and the
// four nested levels give 256 scans, so a record can list up to 256 fields.
#define ENGINE_RECORD_PARENS ()
#define ENGINE_RECORD_EXPAND(...)                                                                            \
    ENGINE_RECORD_EXPAND4(ENGINE_RECORD_EXPAND4(ENGINE_RECORD_EXPAND4(ENGINE_RECORD_EXPAND4(__VA_ARGS__))))
#define ENGINE_RECORD_EXPAND4(...)                                                                           \
    ENGINE_RECORD_EXPAND3(ENGINE_RECORD_EXPAND3(ENGINE_RECORD_EXPAND3(ENGINE_RECORD_EXPAND3(__VA_ARGS__))))
#define ENGINE_RECORD_EXPAND3(...)                                                                           \
    ENGINE_RECORD_EXPAND2(ENGINE_RECORD_EXPAND2(ENGINE_RECORD_EXPAND2(ENGINE_RECORD_EXPAND2(__VA_ARGS__))))
#define ENGINE_RECORD_EXPAND2(...)                                                                           \
    ENGINE_RECORD_EXPAND1(ENGINE_RECORD_EXPAND1(ENGINE_RECORD_EXPAND1(ENGINE_RECORD_EXPAND1(__VA_ARGS__))))
#define ENGINE_RECORD_EXPAND1(...) __VA_ARGS__

#define ENGINE_RECORD_FOR_EACH(macro, ...)                                                                   \
    __VA_OPT__(ENGINE_RECORD_EXPAND(ENGINE_RECORD_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ENGINE_RECORD_FOR_EACH_STEP(macro, first, ...)                                                       \
    macro(first) __VA_OPT__(ENGINE_RECORD_FOR_EACH_AGAIN ENGINE_RECORD_PARENS(macro, __VA_ARGS__))
#define ENGINE_RECORD_FOR_EACH_AGAIN() ENGINE_RECORD_FOR_EACH_STEP

#define ENGINE_RECORD_FIELD_NAME(field) #field,
#define ENGINE_RECORD_VISIT_FIELD(field) engineVisit(#field, engineSelf.field);

#define ENGINE_RECORD_COMMON(Type, ...)                                                                      \
    using EngineRecordType = Type;                                                                           \
    static_assert(::engine::detail::RecordFieldNamesDistinct(                                                \
                      {ENGINE_RECORD_FOR_EACH(ENGINE_RECORD_FIELD_NAME, __VA_ARGS__)}),                      \
                  "the field list of " #Type " names a field twice");

/// Declares the record's fields in declaration order; call it inside the struct, after the fields.
#define RECORD_FIELDS(Type, ...)                                                                             \
    ENGINE_RECORD_COMMON(Type, __VA_ARGS__)                                                                  \
    template <class EngineSelf, class EngineVisitor>                                                         \
    static void EngineVisitRecordFields(EngineSelf& engineSelf, EngineVisitor&& engineVisit) {               \
        (void)engineSelf;                                                                                    \
        (void)engineVisit;                                                                                   \
        ENGINE_RECORD_FOR_EACH(ENGINE_RECORD_VISIT_FIELD, __VA_ARGS__)                                       \
    }

/// Declares the fields of a record derived from the record Base: Base's fields come first, then these.
#define RECORD_FIELDS_WITH_BASE(Type, Base, ...)                                                             \
    ENGINE_RECORD_COMMON(Type, __VA_ARGS__)                                                                  \
    template <class EngineSelf, class EngineVisitor>                                                         \
    static void EngineVisitRecordFields(EngineSelf& engineSelf, EngineVisitor&& engineVisit) {               \
        static_assert(std::is_base_of_v<Base, Type>, #Base " is not a base of " #Type);                      \
        static_assert(::engine::JsonRecord<Base>, #Base " declares no field list of its own");               \
        Base::EngineVisitRecordFields(engineSelf, engineVisit);                                              \
        ENGINE_RECORD_FOR_EACH(ENGINE_RECORD_VISIT_FIELD, __VA_ARGS__)                                       \
    }
