#include "api/soap/AnswerScan.h"

#include "api/soap/Errors.h"

namespace pelvane {

namespace {

// Stops at the first node that is refused; the parser's
// own traversal, without recursion and without a call per step.
class Checker : public pugi::xml_tree_walker {
 public:
  explicit Checker(std::size_t maxDepth) : maxDepth_(maxDepth) {}

  bool for_each(pugi::xml_node& node) override {
    switch (node.type()) {
      case pugi::node_element:
        // depth() counts the elements around this one.
        tooDeep = std::size_t(depth()) >= maxDepth_;
        return !tooDeep;
      case pugi::node_doctype:
        dtd = true;
        return false;
      default:
        return true;
    }
  }

  bool dtd = false;
  bool tooDeep = false;

 private:
  const std::size_t maxDepth_;
};

}  // namespace

void CheckAnswer(pugi::xml_document& doc, pugi::xml_parse_status status, std::size_t maxDepth) {
  Checker checker(maxDepth);
  doc.traverse(checker);
  // A declaration inside an element is a parse error.
  if (checker.dtd || status == pugi::status_bad_doctype)
    throw ESOAPDomConvertError("Ungültige SOAP-Antwort: DTD nicht erlaubt");
  if (checker.tooDeep)
    throw ESOAPDomConvertError("Ungültige SOAP-Antwort: Verschachtelung zu tief");
}

}  // namespace pelvane
