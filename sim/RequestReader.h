// Reads one SOAP request: checks the envelope, finds the operation element
// and the TIDHeader that names a module instance, and reads parameters by
// their XML names into slots.
#pragma once

#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

#include "api/soap/TypeInfo.h"
#include "sim/ValueReader.h"
#include "sim/WireNames.h"

namespace pelvane::sim {

class RequestReader {
 public:
  // Fails with a client fault when the text is no SOAP envelope with a body.
  explicit RequestReader(std::string_view text);
  RequestReader(const RequestReader&) = delete;
  RequestReader& operator=(const RequestReader&) = delete;

  // The operation element's name: its local name is the operation.
  const QName& operation() const { return operation_; }
  // The ID of the TIDHeader entry; empty when the request has none.
  std::optional<int32_t> instanceHeader() const { return instanceHeader_; }

  // Reads the parameter element named `xmlName` (a child of the operation
  // element, wherever it stands among them) into `slot`. Fails with a client
  // fault when it is missing or does not hold a value of `type`.
  void readParameter(std::string_view xmlName, const TypeInfo& type, void* slot);

 private:
  // The first child of the Body not marked SOAP-ENC:root="0".
  pugi::xml_node callElement(pugi::xml_node body) const;
  void readHeader(pugi::xml_node header);

  pugi::xml_document document_;
  WireNames names_;
  pugi::xml_node operationElement_;
  QName operation_;
  std::optional<int32_t> instanceHeader_;
  ValueReader::IdMap ids_;
  ValueReader values_;
};

}  // namespace pelvane::sim
