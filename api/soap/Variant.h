// The tagged value carried by variant fields and parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelvane {

class Variant {
 public:
  // The kinds a variant can hold on the wire.
  enum class Type : uint8_t {
    Empty,
    Null,
    Short,    // int16
    Int,      // int32
    Float,    // 32-bit float, kept as double
    Double,   // 64-bit float (also currency)
    Date,     // milliseconds since 1970-01-01 UTC
    String,   //
    Boolean,  //
    Byte,     // int8
    UByte,    // uint8
    UShort,   // uint16
    UInt,     // uint32
    Long,     // int64
    Bytes,    // array of unsigned bytes (base64 on the wire)
    Array,    // array of variants
  };

  Variant() = default;
  static Variant null() { return Variant(Type::Null); }
  static Variant integer(Type t, int64_t v) {
    Variant r(t);
    r.integer_ = v;
    return r;
  }
  static Variant real(Type t, double v) {
    Variant r(t);
    r.real_ = v;
    return r;
  }
  static Variant date(int64_t msSinceEpochUtc) { return integer(Type::Date, msSinceEpochUtc); }
  static Variant string(std::u16string v) {
    Variant r(Type::String);
    r.text_ = std::move(v);
    return r;
  }
  static Variant boolean(bool v) {
    Variant r(Type::Boolean);
    r.integer_ = v;
    return r;
  }
  static Variant bytes(std::vector<uint8_t> v) {
    Variant r(Type::Bytes);
    r.bytes_ = std::move(v);
    return r;
  }
  static Variant array(std::vector<Variant> v) {
    Variant r(Type::Array);
    r.items_ = std::move(v);
    return r;
  }

  Type type() const { return type_; }
  bool isEmpty() const { return type_ == Type::Empty || type_ == Type::Null; }
  // Integer kinds, Boolean and Date.
  int64_t asInteger() const { return integer_; }
  // Float and Double.
  double asReal() const { return real_; }
  const std::u16string& asString() const { return text_; }
  const std::vector<uint8_t>& asBytes() const { return bytes_; }
  const std::vector<Variant>& asArray() const { return items_; }

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  explicit Variant(Type t) : type_(t) {}

  Type type_ = Type::Empty;
  int64_t integer_ = 0;
  double real_ = 0;
  std::u16string text_;
  std::vector<uint8_t> bytes_;
  std::vector<Variant> items_;
};

}  // namespace pelvane
