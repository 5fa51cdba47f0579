// The declaration macros. Every record, enumeration, list and service of the
// server API is written once, as a list, in its declaration group header; these
// macros turn that list into the C++ class or interface and, in the group's
// .cpp, into the run-time description that the SOAP machinery reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "api/soap/Remotable.h"
#include "api/soap/TypeInfo.h"
#include "api/soap/Variant.h"

// ---- preprocessor iteration -------------------------------------------------

#define PELVANE_PARENS ()
#define PELVANE_EXPAND(...) PELVANE_EXPAND3(PELVANE_EXPAND3(PELVANE_EXPAND3(__VA_ARGS__)))
#define PELVANE_EXPAND3(...) PELVANE_EXPAND2(PELVANE_EXPAND2(PELVANE_EXPAND2(__VA_ARGS__)))
#define PELVANE_EXPAND2(...) PELVANE_EXPAND1(PELVANE_EXPAND1(PELVANE_EXPAND1(__VA_ARGS__)))
#define PELVANE_EXPAND1(...) __VA_ARGS__

// PELVANE_EXPAND rescans 81 times, and each item of a PELVANE_FOR_EACH list
// takes two scans: the 42nd item of a list would stay unexpanded. The
// declaration macros refuse a parameter list or an owned-reference list that
// long with a static_assert that says so.
#define PELVANE_FOR_EACH_MAX 41
#define PELVANE_STRING(...) #__VA_ARGS__
#define PELVANE_STRING_VALUE(x) PELVANE_STRING(x)

// PELVANE_FOR_EACH(m, a, b, c) -> m(a) m(b) m(c)
#define PELVANE_FOR_EACH(m, ...) __VA_OPT__(PELVANE_EXPAND(PELVANE_FOR_EACH_H(m, __VA_ARGS__)))
#define PELVANE_FOR_EACH_H(m, a, ...) \
  m(a) __VA_OPT__(PELVANE_FOR_EACH_A PELVANE_PARENS(m, __VA_ARGS__))
#define PELVANE_FOR_EACH_A() PELVANE_FOR_EACH_H

// PELVANE_FOR_EACH_COMMA(m, a, b, c) -> m(a), m(b), m(c)
#define PELVANE_FOR_EACH_COMMA(m, ...) \
  __VA_OPT__(PELVANE_EXPAND(PELVANE_FOR_EACH_COMMA_H(m, __VA_ARGS__)))
#define PELVANE_FOR_EACH_COMMA_H(m, a, ...) \
  m(a) __VA_OPT__(, PELVANE_FOR_EACH_COMMA_A PELVANE_PARENS(m, __VA_ARGS__))
#define PELVANE_FOR_EACH_COMMA_A() PELVANE_FOR_EACH_COMMA_H

namespace pelvane {

namespace detail {
// The items of a list as the preprocessor spelled it ("(uint16_t, ID),
// (bool, Hidden)"): commas outside brackets separate them.
constexpr std::size_t listLength(std::string_view items) {
  std::size_t count = 0;
  int depth = 0;
  bool item = false;
  for (const char c : items) {
    if (c == '(' || c == '<') ++depth;
    if (c == ')' || c == '>') --depth;
    if (c == ',' && depth == 0) {
      ++count;
      item = false;
    } else if (c != ' ') {
      item = true;
    }
  }
  return count + (item ? 1 : 0);
}
}  // namespace detail

// `what` names the list in the message. The list is expanded first, so that
// a parenthesised one can be passed through PELVANE_UNPAREN.
#define PELVANE_CHECK_LIST_LENGTH(what, ...) PELVANE_CHECK_LIST_LENGTH_(what, __VA_ARGS__)
#define PELVANE_CHECK_LIST_LENGTH_(what, ...)                                                 \
  static_assert(::pelvane::detail::listLength(#__VA_ARGS__) <= PELVANE_FOR_EACH_MAX,          \
                what " has more items than PELVANE_FOR_EACH can take (" PELVANE_STRING_VALUE( \
                    PELVANE_FOR_EACH_MAX) "): add a level to PELVANE_EXPAND");

// ---- XML namespaces ---------------------------------------------------------

// The namespaces declared types travel in: the kernel's, and the modules'.
// A declaration names kModuleTypes where it needs it; every other type is
// the kernel's.
inline constexpr const char* kKernelTypes = "urn:UIPSTypes";
inline constexpr const char* kModuleTypes = "urn:UIPSModuleTypes";

// Specialised by each declaration.
template <class T>
constexpr const char* xmlNamespaceOf();

namespace detail {
constexpr const char* givenOr(const char* fallback) {
  return fallback;
}
constexpr const char* givenOr(const char*, const char* given) {
  return given;
}
}  // namespace detail

#define PELVANE_XML_NAMESPACE(Name, ...)                                                   \
  template <>                                                                              \
  constexpr const char* xmlNamespaceOf<Name>() {                                           \
    return ::pelvane::detail::givenOr(::pelvane::kKernelTypes __VA_OPT__(, ) __VA_ARGS__); \
  }

// ---- how a declared type is held in C++ -------------------------------------

// Marks an in-out parameter in a service declaration.
template <class T>
struct InOut;

template <class T>
inline constexpr bool isObject = std::is_base_of_v<TRemotable, T>;

template <class T>
struct Bare {
  using type = T;
  static constexpr bool inOut = false;
};
template <class T>
struct Bare<InOut<T>> {
  using type = T;
  static constexpr bool inOut = true;
};

// Storage of a field (and of a result): objects are owned references.
template <class T>
using FieldT = std::conditional_t<isObject<T>, std::unique_ptr<T>, T>;

template <class T>
using ResultT = std::conditional_t<std::is_void_v<T>, void,
                                   FieldT<std::conditional_t<std::is_void_v<T>, int, T>>>;

template <class T>
struct ParamType {
  // Inputs: numbers and enumerations by value, objects by pointer (they stay
  // the caller's), everything else by const reference.
  using type = std::conditional_t<isObject<T>, const T*,
                                  std::conditional_t<std::is_scalar_v<T>, T, const T&>>;
};
template <class T>
struct ParamType<InOut<T>> {
  using type = FieldT<T>&;
};
template <class T>
using ParamT = typename ParamType<T>::type;

// A list of objects owns its elements and frees them in index order.
template <class T>
struct ObjectList : std::vector<std::unique_ptr<T>> {
  using std::vector<std::unique_ptr<T>>::vector;
  ObjectList() = default;
  ObjectList(ObjectList&&) noexcept = default;
  ObjectList& operator=(ObjectList&&) noexcept = default;
  ~ObjectList() { release(); }
  void release() {
    for (auto& e : *this) e.reset();
    this->clear();
  }
};

// Frees what a record owns, in the order the record's declaration gives.
template <class T>
void releaseOwned(std::unique_ptr<T>& p) {
  p.reset();
}
template <class T>
void releaseOwned(ObjectList<T>& l) {
  l.release();
}

namespace detail {

template <class T>
std::unique_ptr<TRemotable> create() {
  return std::make_unique<T>();
}
template <class T>
bool isInstance(const TRemotable& r) {
  return dynamic_cast<const T*>(&r) != nullptr;
}
template <class T>
TRemotable* getObject(const void* slot) {
  return static_cast<const std::unique_ptr<T>*>(slot)->get();
}
template <class T>
void setObject(void* slot, std::unique_ptr<TRemotable> object) {
  static_cast<std::unique_ptr<T>*>(slot)->reset(static_cast<T*>(object.release()));
}
template <class L>
std::size_t listSize(const void* list) {
  return static_cast<const L*>(list)->size();
}
template <class L>
void listResize(void* list, std::size_t n) {
  static_cast<L*>(list)->resize(n);
}
template <class L>
void* listAt(void* list, std::size_t i) {
  return &(*static_cast<L*>(list))[i];
}
template <class S>
void* newSlot() {
  return new S();
}
template <class S>
void deleteSlot(void* slot) {
  delete static_cast<S*>(slot);
}

template <class T>
constexpr TypeInfo simpleType(Kind kind, const char* name) {
  return TypeInfo{.kind = kind,
                  .name = name,
                  .slotSize = sizeof(FieldT<T>),
                  .newSlot = &newSlot<FieldT<T>>,
                  .deleteSlot = &deleteSlot<FieldT<T>>};
}

template <class T>
constexpr TypeInfo enumType(const char* name, std::span<const char* const> members) {
  return TypeInfo{.kind = Kind::Enum,
                  .name = name,
                  .members = members,
                  .slotSize = sizeof(T),
                  .newSlot = &newSlot<T>,
                  .deleteSlot = &deleteSlot<T>};
}

template <class T>
constexpr TypeInfo recordType(const char* name, std::span<const PropertyInfo> properties) {
  return TypeInfo{.kind = Kind::Record,
                  .name = name,
                  .base = std::is_base_of_v<TSOAPHeader, T> ? &TSOAPHeaderType : nullptr,
                  .properties = properties,
                  .create = &create<T>,
                  .isInstance = &isInstance<T>,
                  .getObject = &getObject<T>,
                  .setObject = &setObject<T>,
                  .slotSize = sizeof(std::unique_ptr<T>),
                  .objectSize = sizeof(T),
                  .newSlot = &newSlot<std::unique_ptr<T>>,
                  .deleteSlot = &deleteSlot<std::unique_ptr<T>>};
}

template <class L, class E>
constexpr TypeInfo listType(const char* name) {
  return TypeInfo{.kind = Kind::List,
                  .name = name,
                  .element = &typeOf<E>(),
                  .size = &listSize<L>,
                  .resize = &listResize<L>,
                  .at = &listAt<L>,
                  .slotSize = sizeof(L),
                  .newSlot = &newSlot<L>,
                  .deleteSlot = &deleteSlot<L>};
}

}  // namespace detail

}  // namespace pelvane

// ---- enumerations -----------------------------------------------------------
//
// Members are given as a list macro:
//   #define PELVANE_TReqMethod(M) M(rmGET) M(rmPOST)
// The enumeration is unscoped (member names are unique across the API) and
// stored in one byte. Every declaration of a type may end in the namespace it
// travels in, kModuleTypes; without one it is kKernelTypes.

#define PELVANE_ENUMERATOR(x) x,
#define PELVANE_MEMBER_NAME(x) #x,

#define PELVANE_DECLARE_ENUM(Name, MEMBERS, ...)        \
  enum Name : uint8_t { MEMBERS(PELVANE_ENUMERATOR) };  \
  namespace detail {                                    \
  extern const ::pelvane::TypeInfo Name##_Type;         \
  }                                                     \
  template <>                                           \
  constexpr const ::pelvane::TypeInfo& typeOf<Name>() { \
    return detail::Name##_Type;                         \
  }                                                     \
  PELVANE_XML_NAMESPACE(Name, __VA_ARGS__)

#define PELVANE_DEFINE_ENUM(Name, MEMBERS)                                       \
  namespace detail {                                                             \
  constexpr const char* Name##_Members[] = {MEMBERS(PELVANE_MEMBER_NAME)};       \
  const ::pelvane::TypeInfo Name##_Type = enumType<Name>(#Name, Name##_Members); \
  }

// ---- lists ------------------------------------------------------------------

#define PELVANE_DECLARE_LIST_TYPE(Name, Base, E, ...)   \
  struct Name : Base {                                  \
    using Element = E;                                  \
    using BaseList = Base;                              \
    using BaseList::BaseList;                           \
  };                                                    \
  namespace detail {                                    \
  extern const ::pelvane::TypeInfo Name##_Type;         \
  }                                                     \
  template <>                                           \
  constexpr const ::pelvane::TypeInfo& typeOf<Name>() { \
    return detail::Name##_Type;                         \
  }                                                     \
  PELVANE_XML_NAMESPACE(Name, __VA_ARGS__)

// A list of numbers or texts.
#define PELVANE_DECLARE_LIST(Name, Element, ...) \
  PELVANE_DECLARE_LIST_TYPE(Name, std::vector<Element>, Element, __VA_ARGS__)
// A list of owned records.
#define PELVANE_DECLARE_OBJECT_LIST(Name, Element, ...) \
  PELVANE_DECLARE_LIST_TYPE(Name, ::pelvane::ObjectList<Element>, Element, __VA_ARGS__)

#define PELVANE_DEFINE_LIST(Name)                                               \
  namespace detail {                                                            \
  const ::pelvane::TypeInfo Name##_Type = listType<Name, Name::Element>(#Name); \
  }

// ---- records ----------------------------------------------------------------
//
// A record's properties are given as a list macro, each with the name it
// travels under after its own where the two differ:
//   #define PELVANE_TIPSTimer(P) P(uint16_t, TimerID) P(std::u16string, Name_, "Name") ...
// and the owned references its destructor frees, in order, as a parenthesised
// list: (LastRun, NextRun), or () when it owns nothing.

#define PELVANE_FIELD(T, N, ...) ::pelvane::FieldT<T> N{};
#define PELVANE_RELEASE_ONE(N) ::pelvane::releaseOwned(N);
#define PELVANE_RELEASE_LIST(...) PELVANE_FOR_EACH(PELVANE_RELEASE_ONE, __VA_ARGS__)

#define PELVANE_DECLARE_RECORD_AS(Name, Base, PROPS, RELEASE, ...)                          \
  class Name : public Base {                                                                \
   public:                                                                                  \
    PELVANE_CHECK_LIST_LENGTH(#Name "'s list of owned references", PELVANE_UNPAREN RELEASE) \
    Name() = default;                                                                       \
    ~Name() override { PELVANE_RELEASE_LIST RELEASE }                                       \
    const ::pelvane::TypeInfo& typeInfo() const override;                                   \
    PROPS(PELVANE_FIELD)                                                                    \
  };                                                                                        \
  namespace detail {                                                                        \
  extern const ::pelvane::TypeInfo Name##_Type;                                             \
  }                                                                                         \
  template <>                                                                               \
  constexpr const ::pelvane::TypeInfo& typeOf<Name>() {                                     \
    return detail::Name##_Type;                                                             \
  }                                                                                         \
  inline const ::pelvane::TypeInfo& Name::typeInfo() const {                                \
    return typeOf<Name>();                                                                  \
  }                                                                                         \
  PELVANE_XML_NAMESPACE(Name, __VA_ARGS__)

#define PELVANE_UNPAREN(...) __VA_ARGS__
#define PELVANE_DECLARE_RECORD(Name, PROPS, RELEASE, ...) \
  PELVANE_DECLARE_RECORD_AS(Name, ::pelvane::TRemotable, PROPS, RELEASE, __VA_ARGS__)
#define PELVANE_DECLARE_HEADER(Name, PROPS, RELEASE, ...) \
  PELVANE_DECLARE_RECORD_AS(Name, ::pelvane::TSOAPHeader, PROPS, RELEASE, __VA_ARGS__)

#define PELVANE_PROP_ENTRY(T, N, ...)                                                          \
  ::pelvane::PropertyInfo{#N, &::pelvane::typeOf<T>(), [](::pelvane::TRemotable& r) -> void* { \
                            return &static_cast<Self&>(r).N;                                   \
                          } __VA_OPT__(, ) __VA_ARGS__},

#define PELVANE_DEFINE_RECORD(Name, PROPS)                                                 \
  namespace detail {                                                                       \
  struct Name##_Props {                                                                    \
    using Self = Name;                                                                     \
    static constexpr ::pelvane::PropertyInfo list[] = {PROPS(PELVANE_PROP_ENTRY){}};       \
  };                                                                                       \
  const ::pelvane::TypeInfo Name##_Type =                                                  \
      recordType<Name>(#Name, std::span<const ::pelvane::PropertyInfo>(                    \
                                  Name##_Props::list, std::size(Name##_Props::list) - 1)); \
  }

// ---- services ---------------------------------------------------------------
//
// A service's operations are given as a list macro, one entry per operation
// with its result type (void for none) and its parameters in order, each with
// the name it travels under after its own where the two differ:
//   OP(uint16_t, GetKernelVersion)
//   OP(void, LogMessage, (int32_t, LType), (std::u16string, LSender))
//   OP(void, SetName, (uint16_t, ID), (std::u16string, Name_, "Name"))
// An in-out parameter's type is written InOut<T>. A service travels in the
// namespace "urn:UIPSTypes-" and its name unless its declaration ends in
// another.

namespace pelvane {
template <class R>
constexpr const TypeInfo* resultType() {
  if constexpr (std::is_void_v<R>)
    return nullptr;
  else
    return &typeOf<R>();
}
}  // namespace pelvane

#define PELVANE_PARAM_DECL(p) PELVANE_PARAM_DECL_ p
#define PELVANE_PARAM_DECL_(T, N, ...) ::pelvane::ParamT<T> N
#define PELVANE_PARAM_NAME(p) PELVANE_PARAM_NAME_ p
#define PELVANE_PARAM_NAME_(T, N, ...) N
#define PELVANE_PARAM_INFO(p) PELVANE_PARAM_INFO_ p
#define PELVANE_PARAM_INFO_(T, N, ...)                                              \
  ::pelvane::ParamInfo{#N, &::pelvane::typeOf<typename ::pelvane::Bare<T>::type>(), \
                       ::pelvane::Bare<T>::inOut __VA_OPT__(, ) __VA_ARGS__},

#define PELVANE_METHOD_DECL(R, NAME, ...)                               \
  PELVANE_CHECK_LIST_LENGTH(#NAME "'s list of parameters", __VA_ARGS__) \
  virtual ::pelvane::ResultT<R> NAME(PELVANE_FOR_EACH_COMMA(PELVANE_PARAM_DECL, __VA_ARGS__)) = 0;

// In a header: the service interface.
#define PELVANE_DECLARE_SERVICE(Name, Identity, OPS, ...)                              \
  class Name : public ::pelvane::IInvokable {                                          \
   public:                                                                             \
    static constexpr const char* Guid = Identity;                                      \
    static constexpr const char* Namespace =                                           \
        ::pelvane::detail::givenOr("urn:UIPSTypes-" #Name __VA_OPT__(, ) __VA_ARGS__); \
    static const ::pelvane::ServiceInfo& Service();                                    \
    OPS(PELVANE_METHOD_DECL)                                                           \
  };

#define PELVANE_OP_PARAMS(R, NAME, ...)            \
  static constexpr ::pelvane::ParamInfo NAME[] = { \
      PELVANE_FOR_EACH(PELVANE_PARAM_INFO, __VA_ARGS__){}};
#define PELVANE_OP_INDEX(R, NAME, ...) NAME,
#define PELVANE_OP_INFO(R, NAME, ...)                                                          \
  ::pelvane::OperationInfo{                                                                    \
      #NAME, std::span<const ::pelvane::ParamInfo>(Params::NAME, std::size(Params::NAME) - 1), \
      ::pelvane::resultType<R>()},
#define PELVANE_OP_FORWARD(R, NAME, ...)                                                         \
  ::pelvane::ResultT<R> NAME(PELVANE_FOR_EACH_COMMA(PELVANE_PARAM_DECL, __VA_ARGS__)) override { \
    return rio_->call<R>(Operations[Index::NAME] __VA_OPT__(, )                                  \
                             PELVANE_FOR_EACH_COMMA(PELVANE_PARAM_NAME, __VA_ARGS__));           \
  }

// In the group's .cpp (which includes UIPSRio.h): the operation table and the
// proxy class whose every method hands its operation to the generic call.
#define PELVANE_DEFINE_SERVICE(Name, OPS)                                                  \
  namespace detail::Name##_ops {                                                           \
    struct Params {                                                                        \
      OPS(PELVANE_OP_PARAMS)                                                               \
    };                                                                                     \
    enum Index : std::size_t { OPS(PELVANE_OP_INDEX) };                                    \
    constexpr ::pelvane::OperationInfo Operations[] = {OPS(PELVANE_OP_INFO)};              \
    class Proxy final : public Name, public ::pelvane::ProxyHolder {                       \
     public:                                                                               \
      using ProxyHolder::ProxyHolder;                                                      \
      OPS(PELVANE_OP_FORWARD)                                                              \
    };                                                                                     \
    std::shared_ptr<::pelvane::IInvokable> bind(std::shared_ptr<::pelvane::TIPSRio> rio) { \
      return std::make_shared<Proxy>(std::move(rio));                                      \
    }                                                                                      \
    constexpr ::pelvane::ServiceInfo Info{#Name, Name::Guid, Operations, &bind};           \
  }                                                                                        \
  const ::pelvane::ServiceInfo& Name::Service() {                                          \
    return detail::Name##_ops::Info;                                                       \
  }
