// The bases of every remote record: TRemotable, the header base TSOAPHeader
// and the date-time value object TXSDateTime.
#pragma once

#include <string>

#include "api/soap/TypeInfo.h"

namespace pelvane {

class TRemotable {
 public:
  TRemotable() = default;
  TRemotable(const TRemotable&) = delete;
  TRemotable& operator=(const TRemotable&) = delete;
  virtual ~TRemotable() = default;

  // The description of the object's own (most derived) class.
  virtual const TypeInfo& typeInfo() const = 0;
};

// Base of header records. The two fields are not declared properties: they
// travel as attributes of the header entry, never as elements.
class TSOAPHeader : public TRemotable {
 public:
  bool MustUnderstand = false;
  std::u16string Actor;
};

// Holds one xsd:dateTime value exactly as it was received or set.
class TXSDateTime : public TRemotable {
 public:
  TXSDateTime() = default;
  explicit TXSDateTime(std::string text) : Text(std::move(text)) {}
  const TypeInfo& typeInfo() const override { return typeOf<TXSDateTime>(); }

  std::string Text;
};

}  // namespace pelvane
