// Writes answers as text, in the server's style: the four standard namespace
// declarations on the envelope, "NS1:<Op>Response" in the service namespace,
// the result as "return", records as multi-reference elements of the body,
// lists as SOAP arrays with "item" children, generated NSn prefixes for the
// type namespaces. Lines end in CR LF and nest by two spaces. Counts the text
// as it writes and stops with a server fault once it passes the size limit.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "api/soap/Remotable.h"
#include "api/soap/TypeInfo.h"
#include "api/soap/Variant.h"
#include "sim/AnswerSize.h"
#include "sim/SoapFault.h"

namespace pelvane::sim {

class AnswerWriter {
 public:
  AnswerWriter(std::string_view serviceNamespace, std::string_view operation,
               std::size_t limit = kMaxAnswerBytes);

  // One child of the answer element: the result (named "return") or an
  // in-out parameter (under its declared name).
  void add(std::string_view name, const TypeInfo& type, const void* slot);
  std::string finish() const;

  static std::string fault(const SoapFault& fault);

 private:
  // Where a value is written: the multi-reference element of a record held
  // by a property is named after the property. Accessors themselves are
  // unqualified everywhere.
  enum class Context { Element, Property };

  const std::string& prefixOf(std::string_view ns);
  // "prefix:name" of the type's XML type; made once per type and answer.
  const std::string& typeName(const TypeInfo& type);
  void value(std::string& out, int depth, std::string_view name, const TypeInfo& type,
             const void* slot, Context context);
  void record(std::string& out, int depth, std::string_view name, const TRemotable* object,
              Context context);
  void list(std::string& out, int depth, std::string_view name, const TypeInfo& type,
            const void* slot);
  void variant(std::string& out, int depth, std::string_view name, const Variant& v);
  // Writes the elements of the records referred to so far.
  void writePending();
  // A server fault once the text written passes the limit.
  void checkSize() const;

  std::string operationNamespace_;
  std::string operation_;
  // A record referred to whose element is still to be written.
  struct Pending {
    int id;
    const TRemotable* object;
    std::string element;
  };

  std::string content_;  // the children of the answer element
  std::deque<Pending> pending_;
  std::string multiRefs_;  // the record elements after it
  AnswerSize size_;
  // Namespaces declared on the body, with their prefixes, in order of need.
  std::vector<std::pair<std::string, std::string>> bodyPrefixes_;
  std::unordered_map<const TypeInfo*, std::string> typeNames_;
  int prefixCounter_ = 1;  // NS1 is the operation's own
  int nextId_ = 1;
};

}  // namespace pelvane::sim
